// A page for the modules that need one, made by jsdom: its window, with `body` in it.
import { JSDOM, VirtualConsole } from 'jsdom';

export const PAGE_URL = 'http://127.0.0.1/garage/index.html';

// What a page's script threw, as the browser would report it on its console, is in the window's
// `errors`.
export function makePage(body = '', { url = PAGE_URL } = {}) {
  const virtualConsole = new VirtualConsole();
  const errors = [];
  virtualConsole.on('jsdomError', (error) => errors.push(error));
  const dom = new JSDOM(`<!doctype html><html lang="it"><body>${body}</body></html>`, {
    url,
    virtualConsole,
    pretendToBeVisual: true, // requestAnimationFrame
  });
  dom.window.errors = errors;
  // The modules call these as the page's globals.
  globalThis.requestAnimationFrame = (callback) => dom.window.requestAnimationFrame(callback);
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
