// A page for the modules that need one, made by jsdom: its window, with `body` in it.
import { JSDOM, VirtualConsole } from 'jsdom';

export const PAGE_URL = 'http://127.0.0.1/garage/index.html';

// What a page's script threw, as the browser would report it on its console, is in the window's
// `errors`. A window takes long to make: the tests of modules that listen on no window, nor change
// it, share one, its document emptied for each (`own` gives a window of its own).
let shared = null;

export function makePage(body = '', { url = PAGE_URL, own = false } = {}) {
  const window = own || url !== PAGE_URL ? newWindow(url) : (shared ??= newWindow(url));
  if (window === shared) {
    window.document.head.innerHTML = '';
    window.document.body.innerHTML = '';
    window.document.title = '';
    window.errors.length = 0;
    window.innerHeight = 768;
  }
  window.document.body.innerHTML = body;
  // The modules call these as the page's globals.
  globalThis.requestAnimationFrame = (callback) => window.requestAnimationFrame(callback);
  globalThis.ResizeObserver = RecordingObserver;
  return window;
}

function newWindow(url) {
  const virtualConsole = new VirtualConsole();
  const errors = [];
  virtualConsole.on('jsdomError', (error) => errors.push(error));
  const dom = new JSDOM('<!doctype html><html lang="it"><body></body></html>', {
    url,
    virtualConsole,
    pretendToBeVisual: true, // requestAnimationFrame
  });
  dom.window.errors = errors;
  return dom.window;
}

// Bytes the program was sent, as text.
export const textOf = (bytes) => (bytes === null ? null : String.fromCharCode(...bytes));

// A console text that records what it is told to show.
export function recordingConsole() {
  const shown = [];
  return { shown, show: (text) => shown.push(text), text: () => shown.join('') };
}

// Resolves once the tasks queued so far have run.
export const nextTask = (window = globalThis) => new Promise((done) => window.setTimeout(done));

// Records the options of each focus() on `element`, which then takes the focus.
export function recordFocus(element) {
  const options = [];
  const focus = element.focus.bind(element);
  element.focus = (given) => {
    options.push(given);
    focus(given);
  };
  return options;
}

// The ResizeObserver of a page, which jsdom has not: what each observes, and the last one made,
// whose callback a test calls as the browser would.
export class RecordingObserver {
  static last = null;
  constructor(callback) {
    this.callback = callback;
    this.observed = new Set();
    RecordingObserver.last = this;
  }
  observe(element) {
    RecordingObserver.#element(element);
    this.observed.add(element);
    this.element = element;
  }
  unobserve(element) {
    RecordingObserver.#element(element);
    this.observed.delete(element);
  }
  // As a browser's, it takes elements only.
  static #element(element) {
    if (!element || element.nodeType !== 1) throw new TypeError(`${element} is not an Element`);
  }
}
