// A WebDriver client of the few commands the page's tests need, over plain HTTP with node's fetch:
// Debian's WebKitWebDriver driving the MiniBrowser of Debian's WebKitGTK, under a virtual X
// server of its own (xvfb-run) where there is no display. The driver holds one session at a time.

import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';

export const WEBKIT_DRIVER = process.env.TIRVO_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
const LIBRARY_DIR = '/usr/lib/x86_64-linux-gnu';

// The keys that WebDriver names by code points of its own.
export const KEYS = {
  release: '\uE000', // lets go of every modifier held so far
  backspace: '\uE003',
  tab: '\uE004',
  enter: '\uE007',
  control: '\uE009',
};

// The key of an element's reference in WebDriver's JSON.
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

// Starting the driver, or a wait for the page, can take a while on a machine shared with builds.
const START_TIMEOUT = 30000;
const WAIT_TIMEOUT = 30000;

// The MiniBrowser that Debian's WebKitGTK installs in its library folder (webkit2gtk-4.0 or 4.1,
// whichever is there, the newer first), or null.
export function findMiniBrowser() {
  if (process.env.TIRVO_MINIBROWSER) return process.env.TIRVO_MINIBROWSER;
  let folders;
  try {
    folders = fs.readdirSync(LIBRARY_DIR).filter((name) => /^webkit2gtk-4\.\d+$/.test(name));
  } catch {
    return null;
  }
  const found = folders
    .sort((a, b) => Number(b.split('.')[1]) - Number(a.split('.')[1]))
    .map((folder) => path.join(LIBRARY_DIR, folder, 'MiniBrowser'))
    .filter((file) => fs.existsSync(file));
  return found[0] || null;
}

// A TCP port that nothing on 127.0.0.1 listens on just now.
function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The ids of the processes whose parent is `parent`, as /proc lists them.
function childrenOf(parent) {
  const children = [];
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      // The command's name is in parentheses and may hold blanks: the fields follow the last ")".
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'latin1');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(fields[1]) === parent) children.push(Number(name));
    } catch {
      // The process ended while the folder was read.
    }
  }
  return children;
}

// A command the driver refused: WebDriver's error code and message.
export class WebDriverError extends Error {
  constructor(command, status, value) {
    super(`${command}: ${status} ${value.error}: ${value.message}`);
    this.error = value.error;
  }
}

// Starts WebKitWebDriver on a free port, under xvfb-run when there is no DISPLAY. `locale` names
// the locale the browser runs in: WebKitGTK takes navigator.language from it, and "C.UTF-8" would
// make that "C". The driver's own messages are kept for the error that says why it failed.
export async function startDriver({ locale = 'en_US.UTF-8', screen = '1600x1200x24' } = {}) {
  const port = await freePort();
  const driver = [WEBKIT_DRIVER, `--port=${port}`];
  const command = process.env.DISPLAY
    ? driver
    : ['xvfb-run', '--auto-servernum', `--server-args=-screen 0 ${screen}`, ...driver];
  const env = { ...process.env, LANG: locale, LC_ALL: locale };
  delete env.LANGUAGE;
  // A process group of its own, so that nothing it started outlives it.
  const child = spawn(command[0], command.slice(1), {
    env,
    detached: true,
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let messages = '';
  const keep = (chunk) => {
    messages = (messages + chunk.toString()).slice(-4000);
  };
  child.stdout.on('data', keep);
  child.stderr.on('data', keep);
  let exited = null;
  const ended = new Promise((resolve) => {
    child.on('exit', (code, signal) => {
      exited = signal || code;
      resolve();
    });
    child.on('error', (error) => {
      exited = error.message;
      resolve();
    });
  });
  const base = `http://127.0.0.1:${port}`;
  const deadline = Date.now() + START_TIMEOUT;
  for (;;) {
    if (exited !== null) throw new Error(`${command.join(' ')} ended (${exited}):\n${messages}`);
    try {
      const status = await (await fetch(`${base}/status`)).json();
      if (status.value && status.value.ready) break;
    } catch {
      // Not listening yet.
    }
    if (Date.now() > deadline) {
      process.kill(-child.pid, 'SIGKILL');
      throw new Error(`${command.join(' ')} did not start:\n${messages}`);
    }
    await pause(100);
  }
  return new Driver(base, child, ended, () => messages);
}

class Driver {
  constructor(base, child, ended, messages) {
    this.base = base;
    this.child = child;
    this.ended = ended;
    this.messages = messages;
    this.session = null;
  }

  async request(method, where, body) {
    const response = await fetch(this.base + where, {
      method,
      headers: body === undefined ? {} : { 'Content-Type': 'application/json; charset=utf-8' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await response.text();
    let answer;
    try {
      answer = JSON.parse(text);
    } catch {
      throw new Error(`${method} ${where}: ${response.status} ${text.slice(0, 200)}`);
    }
    if (!response.ok || (answer.value && answer.value.error)) {
      throw new WebDriverError(`${method} ${where}`, response.status, answer.value || {});
    }
    return answer.value;
  }

  // A new session of MiniBrowser, the driver's only one; `args` go to MiniBrowser after
  // --automation.
  async newSession({ binary = findMiniBrowser(), args = [] } = {}) {
    if (this.session) throw new Error('the driver holds one session at a time');
    const value = await this.request('POST', '/session', {
      capabilities: {
        alwaysMatch: {
          'webkitgtk:browserOptions': { binary, args: ['--automation', ...args] },
        },
      },
    });
    this.session = new Session(this, value.sessionId, value.capabilities);
    return this.session;
  }

  // Ends the session, if any, then the driver and the X server it runs on.
  async stop() {
    if (this.session) await this.session.delete().catch(() => {});
    if (this.child.exitCode !== null || this.child.signalCode !== null) return;
    // xvfb-run stops its X server once the driver has ended, unless it is killed itself.
    const drivers = process.env.DISPLAY ? [this.child.pid] : childrenOf(this.child.pid);
    for (const pid of drivers) {
      try {
        process.kill(pid, 'SIGTERM');
      } catch {
        // Already gone.
      }
    }
    const stopped = await Promise.race([this.ended.then(() => true), pause(5000)]);
    if (!stopped) process.kill(-this.child.pid, 'SIGKILL');
  }
}

class Session {
  constructor(driver, id, capabilities) {
    this.driver = driver;
    this.id = id;
    this.capabilities = capabilities;
    this.scriptTimeout = capabilities.timeouts ? capabilities.timeouts.script : 0;
  }

  command(method, where, body) {
    return this.driver.request(method, `/session/${this.id}${where}`, body);
  }

  // Loads `url` and waits for its load event.
  navigate(url) {
    return this.command('POST', '/url', { url });
  }

  url() {
    return this.command('GET', '/url');
  }

  // Reloads the page and waits for its load event.
  refresh() {
    return this.command('POST', '/refresh', {});
  }

  // Runs `script` (a function's body, or a function whose body is taken) with `args`; gives
  // what it returns.
  execute(script, ...args) {
    return this.command('POST', '/execute/sync', { script: body(script), args });
  }

  // Runs `script` with `args` and a last argument, the function that gives the result.
  executeAsync(script, ...args) {
    return this.command('POST', '/execute/async', { script: body(script), args });
  }

  // Sets the script timeout (for executeAsync and waits), in milliseconds.
  async timeouts(values) {
    await this.command('POST', '/timeouts', values);
    if (values.script !== undefined) this.scriptTimeout = values.script;
  }

  // Until `predicate(...args)` in the page is true, or `timeout` ms have gone: then an error
  // that names `what`. The page polls it itself, which spares a round trip per look.
  async waitFor(predicate, { timeout = WAIT_TIMEOUT, what = String(predicate) } = {}, ...args) {
    if (this.scriptTimeout < timeout + 5000) await this.timeouts({ script: timeout + 5000 });
    const met = await this.executeAsync(
      `const done = arguments[arguments.length - 1];
      const args = [...arguments].slice(1, -1);
      const deadline = Date.now() + arguments[0];
      const predicate = (${predicate});
      (function look() {
        let met = false;
        try {
          met = Boolean(predicate(...args));
        } catch (error) {
          // Not yet there to be looked at.
        }
        if (met || Date.now() > deadline) done(met);
        else setTimeout(look, 10);
      })();`,
      timeout,
      ...args,
    );
    if (!met) throw new Error(`timed out after ${timeout} ms waiting for ${what}`);
  }

  async find(selector) {
    const value = await this.command('POST', '/element', {
      using: 'css selector',
      value: selector,
    });
    return new Element(this, value[ELEMENT]);
  }

  windowRect() {
    return this.command('GET', '/window/rect');
  }

  setWindowRect(rect) {
    return this.command('POST', '/window/rect', rect);
  }

  // The viewport's picture, a PNG.
  async screenshot() {
    return Buffer.from(await this.command('GET', '/screenshot'), 'base64');
  }

  async delete() {
    if (this.driver.session !== this) return;
    this.driver.session = null;
    await this.command('DELETE', '');
  }
}

class Element {
  constructor(session, id) {
    this.session = session;
    this.id = id;
  }

  // Types `text` into the element, which takes the focus: KEYS name the keys that no character
  // types.
  sendKeys(text) {
    return this.session.command('POST', `/element/${this.id}/value`, { text });
  }

  click() {
    return this.session.command('POST', `/element/${this.id}/click`, {});
  }

  // The element as an argument of execute.
  toJSON() {
    return { [ELEMENT]: this.id };
  }
}

// A script's body for execute: a function's source becomes a call of it with the arguments.
function body(script) {
  return typeof script === 'function' ? `return (${script}).apply(null, arguments);` : script;
}
