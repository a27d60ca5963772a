// What the page's browser tests share: a browser started headless the one way this machine's
// closed network allows, the built page served from 127.0.0.1, and the page opened and waited on
// until the program asks.

import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

import { FIREFOX, launchFirefox } from './firefox.js';
import { unavailable } from './skip.js';
import { DESKTOP } from './views.js';
import { WEBKIT_DRIVER, requireSelenium } from './webkit.js';
import { launchWebKit } from './webkit_page.js';

export { serve } from './server.js';
export { unavailable };
// How long a test waits for what it polls: long enough for a busy two-core machine.
export const WAIT_TIMEOUT = 60000;

// What some checks need that not every engine has: each engine lists those it has, and a check
// that needs another is skipped there, with this reason in the test's output.
export const FEATURES = {
  cdp: "needs the Chrome DevTools Protocol (a phone keyboard's composition, touch events)",
  installability: "needs Chromium's own installability check (CDP)",
  printMedia: 'needs the print media emulated, through CDP',
  clipboardPermission: 'needs the clipboard-read permission, which only Chromium grants',
  accessibilityTree: 'needs the accessibility tree, which puppeteer reads through CDP',
  preloadScript: "needs a script run in the page before the page's own, which WebDriver has not",
  phoneView:
    "needs a phone's view: narrower than MiniBrowser's window, 2 device pixels a pixel, touch",
  offlineMode: "turns the browser's network off (where it cannot, the server refuses instead)",
  printPdf: 'needs the page printed to a PDF, a command WebKitWebDriver has not',
  fontSizes:
    "needs the browser's default font sizes set (CDP's Page.setFontSizes, Firefox's preferences)",
  workerHttpCache:
    "needs a service worker that finds the page's files in the HTTP cache (in MiniBrowser's " +
    'automation session it asks the server for them again)',
};

// The browsers a test can drive: where each is installed, how puppeteer-core starts it with
// nothing that reaches for the network by itself, and the features above it has. Each launch has
// a fresh profile, which puppeteer removes when the browser closes. puppeteer-core drives Chromium
// over CDP and Firefox (Debian's firefox-esr) over WebDriver BiDi; WebKitGTK's MiniBrowser is
// driven by selenium-webdriver over WebDriver, behind puppeteer's calls (webkit_page.js), with
// `library` the module its `start` takes in place of puppeteer-core's.
export const ENGINES = {
  chromium: {
    executable: process.env.TIRVO_CHROMIUM || '/usr/bin/chromium',
    package: 'chromium',
    features: Object.keys(FEATURES),
    start: (puppeteer, executable) =>
      puppeteer.launch({
        executablePath: executable,
        headless: true,
        args: CHROMIUM_FLAGS,
      }),
  },
  firefox: {
    executable: FIREFOX,
    package: 'firefox-esr',
    features: [
      'preloadScript',
      'phoneView',
      'offlineMode',
      'printPdf',
      'fontSizes',
      'workerHttpCache',
    ],
    start: (puppeteer) => launchFirefox({ puppeteer }),
  },
  webkit: {
    executable: WEBKIT_DRIVER,
    package: 'webkit2gtk-driver xvfb',
    features: [],
    library: requireSelenium,
    start: (selenium) => launchWebKit(selenium),
  },
};

// Chromium's flags for this closed network; Lighthouse starts it with them too.
export const CHROMIUM_FLAGS = [
  // Chromium's sandbox cannot start as root; for anyone else it stays.
  ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

// The engine a test drives, named on its command line: chromium, firefox or webkit.
export function engineNamed(name = 'chromium') {
  if (!(name in ENGINES)) throw new Error(`no engine ${name}: ${Object.keys(ENGINES).join(', ')}`);
  return { name, ...ENGINES[name] };
}

// A test's options where it needs `features`: skipped, with the reason, in an engine without one.
export function needs(engine, ...features) {
  const missing = features.find((feature) => !engine.features.includes(feature));
  return missing ? { skip: `${engine.name} ${FEATURES[missing]}` } : {};
}

// puppeteer-core (or the engine's own `library`), found as CommonJS finds it (NODE_PATH, which ES
// modules' imports ignore), and the engine's browser; a test that lacks either is unavailable.
export function requirePuppeteer(remedy, engine = ENGINES.chromium) {
  if (engine.library) return engine.library(remedy);
  const { executable } = engine;
  if (!fs.existsSync(executable)) unavailable(`no browser at ${executable}`, remedy);
  try {
    return createRequire(import.meta.url)('puppeteer-core');
  } catch (error) {
    unavailable(`puppeteer-core is not installed (${error.message.split('\n')[0]})`, remedy);
  }
}

// The engine's browser, headless.
export function launch(puppeteer, engine = ENGINES.chromium) {
  return engine.start(puppeteer, engine.executable);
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
  { viewport = DESKTOP, beforeLoad, waits = 1, focused = false } = {},
) {
  const page = await browser.newPage();
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warn')
      problems.push(`console: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
  // WebKit's page gathers violations itself (webkit_page.js).
  if (!page.gathersViolations) {
    await page.evaluateOnNewDocument(() => {
      document.addEventListener('securitypolicyviolation', (event) =>
        console.error(`policy: ${event.violatedDirective} ${event.blockedURI}`),
      );
    });
  }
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
    throw new Error(`no wait number ${count}: ${JSON.stringify(seen)}`, { cause: error });
  }
}
