// What the page's browser tests share: a browser started headless the one way this machine's
// closed network allows, the built page served from 127.0.0.1, and the page opened and waited on
// until the program asks.

import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import path from 'node:path';

// ctest's SKIP_RETURN_CODE.
const SKIPPED = 77;
export const WAIT_TIMEOUT = 30000;

// The browsers a test can drive: where each is installed, and how puppeteer-core starts it
// with nothing that reaches for the network by itself. Each launch has a fresh profile, which
// puppeteer removes when the browser closes. puppeteer-core drives Chromium over CDP; Firefox
// (Debian's firefox-esr) it drives over WebDriver BiDi, started with `browser: 'firefox'` and
// preferences of its own.
const ENGINES = {
  chromium: {
    executable: process.env.TIRVO_CHROMIUM || '/usr/bin/chromium',
    start: (puppeteer, executable) =>
      puppeteer.launch({
        executablePath: executable,
        headless: true,
        args: [
          // Chromium's sandbox cannot start as root; for anyone else it stays.
          ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
          '--disable-gpu',
          '--disable-quic',
          '--no-first-run',
          '--disable-background-networking',
          '--disable-component-update',
          '--disable-sync',
        ],
      }),
  },
};

// Ends a test that cannot run: skipped on a developer's machine, a failure in CI (CI set).
export function unavailable(what, remedy) {
  if (process.env.CI) {
    console.error(`${what}: the browser test cannot run, and in CI it must`);
    process.exit(1);
  }
  console.log(`SKIPPED: ${what} (${remedy})`);
  process.exit(SKIPPED);
}

// puppeteer-core, found as CommonJS finds it (NODE_PATH, which ES modules' imports ignore), and
// the engine's browser; a test that lacks either is unavailable.
export function requirePuppeteer(remedy, engine = 'chromium') {
  const { executable } = ENGINES[engine];
  if (!fs.existsSync(executable)) unavailable(`no ${engine} at ${executable}`, remedy);
  try {
    return createRequire(import.meta.url)('puppeteer-core');
  } catch (error) {
    unavailable(`puppeteer-core is not installed (${error.message.split('\n')[0]})`, remedy);
  }
}

// The engine's browser, headless.
export function launch(puppeteer, { engine = 'chromium' } = {}) {
  const { executable, start } = ENGINES[engine];
  return start(puppeteer, executable);
}

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// The page's folder `root` served at `folder` on 127.0.0.1, and `pages`, other paths of the same
// origin, each with its HTML. Each file goes with its Last-Modified, as a static server sends it,
// and `headers`. Gives the server, the page's URL, `served`: the page's files asked for, by name,
// in order, and `replaced`: contents served in place of the files so named, as a new release.
export async function serve(root, { folder = '/', pages = {}, headers = {} } = {}) {
  const served = [];
  const replaced = {};
  const server = http.createServer((request, response) => {
    const pathname = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    if (pathname in pages) {
      response.writeHead(200, { 'Content-Type': TYPES['.html'] }).end(pages[pathname]);
      return;
    }
    const name = pathname.startsWith(folder) ? pathname.slice(folder.length) || 'index.html' : null;
    const file = name && path.join(root, path.normalize(name));
    if (!file || !file.startsWith(root + path.sep) || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    served.push(name);
    response.writeHead(200, {
      'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      'Last-Modified': fs.statSync(file).mtime.toUTCString(),
      ...headers,
    });
    response.end(name in replaced ? replaced[name] : fs.readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  return { server, origin, url: origin + folder, served, replaced };
}

// The page opened from disk.
export const fileUrl = (pageDir) => 'file://' + path.join(pageDir, 'index.html');

// Opens `url` in a new tab of `browser` (or of a browser context) at `viewport`, with `beforeLoad`
// run in the page before its scripts, and waits until the program waits for the `waits`th time,
// and with `focused` until the field has the focus, as it has from the first question on.
// `problems` gathers the console's errors and warnings, the page's errors, failed requests and
// violations of the page's policy.
export async function openPage(
  browser,
  url,
  { viewport = { width: 1400, height: 900 }, beforeLoad, waits = 1, focused = false } = {},
) {
  const page = await browser.newPage();
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warn')
      problems.push(`console: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
  await page.evaluateOnNewDocument(() => {
    document.addEventListener('securitypolicyviolation', (event) =>
      console.error(`policy: ${event.violatedDirective} ${event.blockedURI}`),
    );
  });
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  await page.setViewport(viewport);
  await page.goto(url, { waitUntil: 'load' });
  await waitForWaits(page, waits);
  if (focused) {
    await page.waitForFunction(() => document.activeElement.id === 'line', {
      timeout: WAIT_TIMEOUT,
    });
  }
  return { page, problems };
}

// Until the program waits for the `count`th time since the page opened.
export async function waitForWaits(page, count) {
  try {
    await page.waitForFunction(
      (n) => window.tirvo && tirvo.waiting && tirvo.waits >= n,
      { timeout: WAIT_TIMEOUT },
      count,
    );
  } catch (error) {
    const seen = await page.evaluate(
      () =>
        window.tirvo && { waits: tirvo.waits, ended: tirvo.ended, end: tirvo.text().slice(-160) },
    );
    throw new Error(`no wait number ${count}: ${JSON.stringify(seen)}`);
  }
}
