// WebKitGTK behind the few calls of puppeteer's Browser, BrowserContext and Page that the page's
// browser tests make, so that their fixtures drive MiniBrowser as they drive Chromium and Firefox.
// Each browser context is a session of MiniBrowser of its own (the driver's only one at a time),
// whose website data lives and dies with it; each page is a window of that session.
//
// What WebDriver cannot do, the calls here do not pretend to: no script runs in a page before its
// own (evaluateOnNewDocument), and the console's errors and warnings, the page's errors, the
// failed loads of its elements and violations of its policy are gathered from the first call into
// the page after it has loaded, where the other engines report them from its start. A viewport
// must fit MiniBrowser's window, which is no narrower than its toolbar, with one device pixel a
// pixel and no touch.

import fs from 'node:fs';

import { startWebKit } from './webkit.js';

// How long a script the page is given may take to settle, and a wait that names no limit (a
// window's resize, too).
const SCRIPT_TIMEOUT = 120000;
const WAIT_TIMEOUT = 30000;

// puppeteer's names of keys that type no character, and the WebDriver key of each.
const KEY_NAMES = {
  Enter: 'ENTER',
  Tab: 'TAB',
  Backspace: 'BACK_SPACE',
  Delete: 'DELETE',
  Escape: 'ESCAPE',
  Control: 'CONTROL',
  Shift: 'SHIFT',
  Alt: 'ALT',
  Meta: 'META',
  ArrowLeft: 'ARROW_LEFT',
  ArrowRight: 'ARROW_RIGHT',
  ArrowUp: 'ARROW_UP',
  ArrowDown: 'ARROW_DOWN',
  Home: 'HOME',
  End: 'END',
  PageUp: 'PAGE_UP',
  PageDown: 'PAGE_DOWN',
};

// The WebDriver key of a key puppeteer names: a character, a code (KeyD, Digit4, Space) or a name.
function keyOf(Key, name) {
  if (name === '\n' || name === '\r') return Key.ENTER;
  if (name.length === 1) return name;
  if (name === 'Space') return ' ';
  const code = /^(?:Key([A-Z])|Digit(\d))$/.exec(name);
  if (code) return code[1] ? code[1].toLowerCase() : code[2];
  if (name in KEY_NAMES) return Key[KEY_NAMES[name]];
  throw new Error(`no WebDriver key for "${name}"`);
}

// Run in the page before each script of a test: the hooks that gather what went wrong in it, put
// in once per document; gives the list of what they have gathered since the last look.
function gatherProblems() {
  if (window.__tirvoProblems) return window.__tirvoProblems;
  const seen = (window.__tirvoProblems = []);
  for (const type of ['error', 'warn']) {
    const own = console[type];
    console[type] = (...args) => {
      seen.push({ kind: 'console', type, text: args.map(String).join(' ') });
      own.apply(console, args);
    };
  }
  window.addEventListener(
    'error',
    (event) => {
      const element = event.target;
      if (element === window) seen.push({ kind: 'pageerror', text: event.message });
      else {
        const text = element.currentSrc || element.src || element.href;
        seen.push({ kind: 'requestfailed', text });
      }
    },
    true,
  );
  window.addEventListener('unhandledrejection', (event) => {
    const reason = event.reason;
    seen.push({ kind: 'pageerror', text: String((reason && reason.message) || reason) });
  });
  document.addEventListener('securitypolicyviolation', (event) => {
    const text = `policy: ${event.violatedDirective} ${event.blockedURI}`;
    seen.push({ kind: 'console', type: 'error', text });
  });
  return seen;
}

// What a page's listeners get, as puppeteer gives it.
const EVENTS = {
  console: ({ type, text }) => ({ type: () => type, text: () => text }),
  pageerror: ({ text }) => new Error(text),
  requestfailed: ({ text }) => ({ url: () => text }),
};

class Keyboard {
  constructor(page) {
    this.page = page;
  }

  async act(build) {
    const { session, Key } = await this.page.window();
    await build(session.actions(), (name) => keyOf(Key, name)).perform();
  }

  // Each character typed, as a key; a line end as Enter.
  type(text) {
    return this.act((actions, key) => actions.sendKeys(...[...text].map(key)));
  }

  press(name) {
    return this.act((actions, key) => actions.keyDown(key(name)).keyUp(key(name)));
  }

  down(name) {
    return this.act((actions, key) => actions.keyDown(key(name)));
  }

  up(name) {
    return this.act((actions, key) => actions.keyUp(key(name)));
  }
}

// The pointer, moved and clicked as a mouse moves and clicks it, at a point of the viewport.
class Mouse {
  constructor(page) {
    this.page = page;
  }

  async act(x, y, then = (actions) => actions) {
    const { session } = await this.page.window();
    const moved = session.actions().move({ x: Math.round(x), y: Math.round(y) });
    await then(moved).perform();
  }

  move(x, y) {
    return this.act(x, y);
  }

  click(x, y) {
    return this.act(x, y, (actions) => actions.press().release());
  }
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Whether `source` is an expression (else it is statements, a script's).
function isExpression(source) {
  try {
    new Function(`return (${source}\n);`);
    return true;
  } catch {
    return false;
  }
}

class WebKitPage {
  constructor(context, handle) {
    this.context = context;
    this.handle = handle;
    this.listeners = { console: [], pageerror: [], requestfailed: [] };
    this.keyboard = new Keyboard(this);
    this.mouse = new Mouse(this);
    this.closed = false;
    // Violations of the page's policy go to the console's listeners as errors.
    this.gathersViolations = true;
  }

  // The session, with this page's window the current one.
  async window() {
    if (this.closed) throw new Error('the page is closed');
    const context = this.context;
    if (context.current !== this.handle) {
      await context.session.switchTo().window(this.handle);
      context.current = this.handle;
    }
    return { session: context.session, Key: context.selenium.Key };
  }

  on(event, listener) {
    if (!(event in this.listeners)) throw new Error(`WebKit's page reports no "${event}"`);
    this.listeners[event].push(listener);
    return this;
  }

  // Runs `fn(...args)` in the page (`fn` a function, or an expression's source) and gives what it
  // gives (or its promise gives); what went wrong in the page since the last look goes to the
  // listeners.
  evaluate(fn, ...args) {
    if (typeof fn === 'function') return this.run(`(${fn}).apply(null, arguments)`, args);
    return isExpression(fn) ? this.run(`(${fn})`, args) : this.run(`(() => {${fn}\n})()`, args);
  }

  // Until `fn(...args)` in the page is true, looked at every few milliseconds, or `timeout` has
  // gone. A function that throws is not true yet.
  async waitForFunction(fn, { timeout = WAIT_TIMEOUT } = {}, ...args) {
    const deadline = Date.now() + timeout;
    const look = `(function () {
      try {
        return Boolean((${fn}).apply(null, arguments));
      } catch {
        return false;
      }
    }).apply(null, arguments)`;
    while (!(await this.run(look, args))) {
      if (Date.now() > deadline)
        throw new Error(`waiting for ${fn} failed: ${timeout} ms exceeded`);
      await pause(10);
    }
  }

  // Runs the expression `call` in the page, with `args` its arguments.
  async run(call, args) {
    const { session } = await this.window();
    const { value, problems } = await session.executeScript(
      `const problems = (${gatherProblems})();
      return Promise.resolve(${call}).then((value) => ({ value, problems: problems.splice(0) }));`,
      ...args,
    );
    for (const problem of problems) {
      for (const listener of this.listeners[problem.kind]) listener(EVENTS[problem.kind](problem));
    }
    return value;
  }

  evaluateOnNewDocument() {
    throw new Error('WebDriver runs no script in a page before its own');
  }

  // Sizes the window so that the page's viewport is `width` by `height`.
  async setViewport({ width, height, deviceScaleFactor = 1, isMobile = false, hasTouch = false }) {
    if (deviceScaleFactor !== 1 || isMobile || hasTouch) {
      throw new Error("MiniBrowser's window has one device pixel a pixel and no touch");
    }
    const { session } = await this.window();
    const inner = () => this.evaluate(() => [innerWidth, innerHeight, outerWidth, outerHeight]);
    // A window just opened may not take its size at once: asked again until it has, for a while.
    const deadline = Date.now() + WAIT_TIMEOUT;
    let seen = await inner();
    while ((seen[0] !== width || seen[1] !== height) && Date.now() < deadline) {
      const [innerWidth, innerHeight, outerWidth, outerHeight] = seen;
      await session
        .manage()
        .window()
        .setRect({
          width: width + outerWidth - innerWidth,
          height: height + outerHeight - innerHeight,
        });
      seen = await inner();
      if (seen[0] !== width || seen[1] !== height) await pause(100);
    }
    if (seen[0] !== width || seen[1] !== height) {
      throw new Error(`a viewport of ${width}x${height} in MiniBrowser is ${seen[0]}x${seen[1]}`);
    }
  }

  // Opens `url` and waits for its load event.
  async goto(url) {
    const { session } = await this.window();
    await session.get(url);
  }

  async reload() {
    const { session } = await this.window();
    await session.navigate().refresh();
  }

  async url() {
    const { session } = await this.window();
    return session.getCurrentUrl();
  }

  click(selector) {
    return this.element(selector, (element) => element.click());
  }

  focus(selector) {
    return this.evaluate((s) => document.querySelector(s).focus(), selector);
  }

  async element(selector, act) {
    const { session } = await this.window();
    const { By } = this.context.selenium;
    return act(await session.findElement(By.css(selector)));
  }

  // The viewport's picture, a PNG, written to `path` where given.
  async screenshot({ path } = {}) {
    const { session } = await this.window();
    const png = Buffer.from(await session.takeScreenshot(), 'base64');
    if (path) fs.writeFileSync(path, png);
    return png;
  }

  async close() {
    if (this.closed) return;
    await this.context.closePage(this);
  }
}

class WebKitContext {
  constructor(browser) {
    this.browser = browser;
    this.selenium = browser.selenium;
    this.session = null;
    this.pages = [];
    this.current = null;
    this.spare = null;
  }

  // A page in a window of its own: the session's first, one whose page was closed, or a new one.
  async newPage() {
    if (!this.session) {
      this.session = await this.browser.webkit.newSession();
      await this.session.manage().setTimeouts({ script: SCRIPT_TIMEOUT });
      this.spare = await this.session.getWindowHandle();
    }
    if (this.spare) {
      await this.session.switchTo().window(this.spare);
      this.current = this.spare;
      this.spare = null;
    } else {
      await this.session.switchTo().newWindow('window');
      this.current = await this.session.getWindowHandle();
    }
    const page = new WebKitPage(this, this.current);
    this.pages.push(page);
    return page;
  }

  // The session ends with its last window: the last page's is kept, blank, for the next page.
  async closePage(page) {
    page.closed = true;
    this.pages = this.pages.filter((p) => p !== page);
    await this.session.switchTo().window(page.handle);
    this.current = page.handle;
    if (this.pages.length > 0) {
      await this.session.close();
      this.current = null;
    } else {
      await this.session.get('about:blank');
      this.spare = page.handle;
    }
  }

  // Ends the session, and with it its windows and website data.
  async close() {
    for (const page of this.pages) page.closed = true;
    this.pages = [];
    const session = this.session;
    this.session = null;
    if (session) await session.quit();
    this.browser.contexts.delete(this);
  }
}

class WebKitBrowser {
  constructor(selenium, webkit) {
    this.selenium = selenium;
    this.webkit = webkit;
    this.contexts = new Set();
  }

  // A context of its own; the driver holds one session at a time, so one context at a time.
  async createBrowserContext() {
    if (this.contexts.size > 0) throw new Error('WebKitWebDriver holds one session at a time');
    const context = new WebKitContext(this);
    this.contexts.add(context);
    return context;
  }

  // A page in the browser's one context.
  async newPage() {
    const context = [...this.contexts][0] || (await this.createBrowserContext());
    return context.newPage();
  }

  async close() {
    for (const context of [...this.contexts]) await context.close().catch(() => {});
    await this.webkit.stop();
  }
}

// WebKitGTK started (see webkit.js) through `selenium` (selenium-webdriver's module), as a
// puppeteer-like browser.
export async function launchWebKit(selenium) {
  return new WebKitBrowser(selenium, await startWebKit(selenium));
}
