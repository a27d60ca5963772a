// WebKitGTK, the engine of every browser on an iPhone, as the page's tests drive it: Debian's
// WebKitWebDriver driving the MiniBrowser of Debian's WebKitGTK, on a virtual X server of its own
// (Xvfb) where there is no display, the session through selenium-webdriver. This module starts
// and stops the X server and the driver itself, each in a process group of its own, so that
// nothing they started outlives a test. The driver holds one session at a time.

import { spawn } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import net from 'node:net';
import path from 'node:path';

import { unavailable } from './skip.js';

export const WEBKIT_DRIVER = process.env.TIRVO_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
const XVFB = '/usr/bin/Xvfb';
const LIBRARY_DIR = '/usr/lib/x86_64-linux-gnu';

// Starting the X server and the driver can take a while on a machine shared with builds; a
// process asked to end has this long before it is killed.
const START_TIMEOUT = 30000;
const STOP_TIMEOUT = 5000;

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

// selenium-webdriver, found as CommonJS finds it (NODE_PATH, which ES modules' imports ignore),
// with the driver, MiniBrowser and, with no DISPLAY, Xvfb; a test that lacks any is unavailable,
// and `remedy` installs them.
export function requireSelenium(
  remedy = 'bash tools/setup.sh webkit2gtk-driver xvfb; bash tools/build_web.sh',
) {
  if (!fs.existsSync(WEBKIT_DRIVER)) unavailable(`no WebKitWebDriver at ${WEBKIT_DRIVER}`, remedy);
  if (!findMiniBrowser()) unavailable('no MiniBrowser of webkit2gtk-4.*', remedy);
  if (!process.env.DISPLAY && !fs.existsSync(XVFB))
    unavailable(`no DISPLAY and no ${XVFB}`, remedy);
  try {
    return createRequire(import.meta.url)('selenium-webdriver');
  } catch (error) {
    unavailable(`selenium-webdriver is not installed (${error.message.split('\n')[0]})`, remedy);
  }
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

// `command` started in a process group of its own, its messages kept (the last 4000 characters)
// for the error that says why it failed. `ended` settles when it has ended; stop() ends it and
// what it started: asked first, then killed. A test that exits without stop() kills the group.
function startProcess(command, { env = process.env, stdio = ['ignore', 'pipe', 'pipe'] } = {}) {
  const child = spawn(command[0], command.slice(1), { env, detached: true, stdio });
  const run = { child, messages: '', exit: null };
  const keep = (chunk) => {
    run.messages = (run.messages + chunk.toString()).slice(-4000);
  };
  child.stdout?.on('data', keep);
  child.stderr?.on('data', keep);
  run.ended = new Promise((resolve) => {
    child.on('exit', (code, signal) => resolve((run.exit = signal || String(code))));
    child.on('error', (error) => resolve((run.exit = error.message)));
  });
  run.failure = (what) => new Error(`${command.join(' ')} ${what}:\n${run.messages}`);
  const group = (signal) => {
    try {
      process.kill(-child.pid, signal);
    } catch {
      // The group is gone.
    }
  };
  const atExit = () => group('SIGKILL');
  process.on('exit', atExit);
  run.stop = async () => {
    if (run.exit === null) {
      group('SIGTERM');
      let timer;
      await Promise.race([run.ended, new Promise((r) => (timer = setTimeout(r, STOP_TIMEOUT)))]);
      clearTimeout(timer);
    }
    // What the process started and left behind goes with it.
    group('SIGKILL');
    await run.ended;
    process.off('exit', atExit);
  };
  return run;
}

// Until `promise` settles, or `run` ends first, or START_TIMEOUT has gone: then an error that says
// which, with the process's messages.
async function whileRunning(run, promise, what) {
  let timer;
  const timeout = new Promise((resolve) => (timer = setTimeout(resolve, START_TIMEOUT, 'timeout')));
  try {
    const first = await Promise.race([
      promise.then((value) => ({ value })),
      run.ended.then(() => 'ended'),
      timeout,
    ]);
    if (first === 'ended') throw run.failure(`ended (${run.exit}) before ${what}`);
    if (first === 'timeout') throw run.failure(`did not ${what} in ${START_TIMEOUT} ms`);
    return first.value;
  } finally {
    clearTimeout(timer);
  }
}

// An X server of its own on the first free display, which it names itself once it listens.
async function startXvfb(screen) {
  const run = startProcess(
    [XVFB, '-displayfd', '3', '-screen', '0', screen, '-nolisten', 'tcp', '-noreset'],
    { stdio: ['ignore', 'pipe', 'pipe', 'pipe'] },
  );
  const display = new Promise((resolve) => {
    let written = '';
    run.child.stdio[3].on('data', (chunk) => {
      written += chunk.toString();
      if (written.includes('\n')) resolve(':' + written.trim());
    });
  });
  try {
    run.display = await whileRunning(run, display, 'name its display');
  } catch (error) {
    await run.stop();
    throw error;
  }
  return run;
}

// WebKitGTK started: the X server (with no DISPLAY) and the driver on a free port, for
// selenium-webdriver (`selenium`, its module). `locale` names the locale the browser runs in:
// WebKitGTK takes navigator.language from it, and "C.UTF-8" would make that "C". Gives
// newSession(), a session of MiniBrowser (selenium's WebDriver, the driver's only one at a time),
// and stop(), which ends the driver, what it started and the X server.
export async function startWebKit(
  selenium,
  { locale = 'en_US.UTF-8', screen = '1600x1200x24' } = {},
) {
  const runs = [];
  const stop = async () => {
    for (const run of runs.reverse()) await run.stop();
  };
  try {
    const env = { ...process.env, LANG: locale, LC_ALL: locale };
    delete env.LANGUAGE;
    if (!process.env.DISPLAY) {
      const xvfb = await startXvfb(screen);
      runs.push(xvfb);
      env.DISPLAY = xvfb.display;
    }
    const port = await freePort();
    const server = startProcess([WEBKIT_DRIVER, `--port=${port}`], { env });
    runs.push(server);
    const url = `http://127.0.0.1:${port}`;
    const { waitForServer } = createRequire(import.meta.url)('selenium-webdriver/http/util');
    await whileRunning(server, waitForServer(url, START_TIMEOUT, server.ended), 'listen');
    const newSession = () =>
      whileRunning(
        server,
        new selenium.Builder()
          .disableEnvironmentOverrides()
          .usingServer(url)
          .withCapabilities({
            browserName: 'MiniBrowser',
            'webkitgtk:browserOptions': { binary: findMiniBrowser(), args: ['--automation'] },
          })
          .build(),
        'start MiniBrowser',
      );
    return { newSession, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}
