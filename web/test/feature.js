// What every feature's browser test file shares: its command line, the engine it drives and that
// engine's browser, the built page served from 127.0.0.1, the transcripts, and a test on a page
// (or a browser context) of its own. The browser and the server are the file's; each test opens
// its pages in a browser context of its own, so no page, service worker, cache or permission of
// another test reaches it, and any one test runs alone.
//
// Usage of every feature file:
//   node --test-reporter=tap [--test-name-pattern=PATTERN] web/test/FEATURE_test.js \
//     PAGE_DIR TRANSCRIPT_DIR OUTPUT_DIR [ENGINE [CONSOLE_PROGRAM VERSION]]
// TRANSCRIPT_DIR holds each transcript's NAME.in and its NAME.out with the version in place;
// screenshots go to OUTPUT_DIR. ENGINE is chromium (the default), firefox or webkit: a check that
// needs what the engine lacks is skipped there, by name. CONSOLE_PROGRAM (the console program built
// for this machine) and VERSION (project(VERSION), which names the service worker's cache) are for
// the files that need them. Exits 77 (skipped) when the browser or its driving library
// (puppeteer-core, selenium-webdriver for WebKit) is missing, except in CI (CI set), where that is
// a failure.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import {
  engineNamed,
  fileUrl,
  launch,
  needs,
  openPage,
  requirePuppeteer,
  serve,
} from './browser.js';
import { KEYS, controlD, paste as pasteIn, waitFor } from './rider.js';
import {
  runSession as runSessionIn,
  pageState,
  transcriptSteps,
  transcriptsIn,
} from './session.js';
import { DESKTOP } from './views.js';

const args = process.argv.slice(2);
if (args.length < 3) {
  throw new Error(
    `usage: node ${path.basename(process.argv[1])} PAGE_DIR TRANSCRIPT_DIR OUTPUT_DIR ` +
      '[ENGINE [CONSOLE_PROGRAM VERSION]]',
  );
}
export const pageDir = path.resolve(args[0]);
const transcriptDir = path.resolve(args[1]);
export const outputDir = path.resolve(args[2]);
export const engine = engineNamed(args[3]);
assert.ok(fs.existsSync(path.join(pageDir, 'index.html')), `no page in ${pageDir}`);
fs.mkdirSync(outputDir, { recursive: true });

// The console program and the release's version, for the files that need them.
export function consoleProgram() {
  assert.ok(args[4], 'no CONSOLE_PROGRAM on the command line');
  const program = path.resolve(args[4]);
  assert.ok(fs.existsSync(program), `no console program at ${program}: build it first`);
  return program;
}
export function version() {
  assert.ok(args[5], 'no VERSION on the command line');
  return args[5];
}

const REMEDY = `bash tools/setup.sh ${engine.package}; bash tools/build_web.sh`;
const puppeteer = requirePuppeteer(REMEDY, engine);

export const { names: transcripts, file: transcriptFile } = transcriptsIn(transcriptDir);

// The file's browser, and the page's folder served at the root; live once the tests start.
export let browser;
let site;
before(async () => {
  browser = await launch(puppeteer, engine);
  site = await serve(pageDir);
});
after(async () => {
  await browser?.close();
  await site?.close();
});

// Where the page is opened: from disk, and served.
export const ORIGINS = [
  ['file', () => fileUrl(pageDir)],
  ['server', () => site.url],
];
export const fromDisk = ORIGINS[0][1];

// A test with a browser context of its own, closed after it; `feature` names what the test needs
// of the engine (browser.js's FEATURES), or `features` all it needs.
export function contextTest(name, body, { feature, features = [feature].filter(Boolean) } = {}) {
  test(name, needs(engine, ...features), async (t) => {
    const context = await browser.createBrowserContext();
    try {
      await body(context, t);
    } finally {
      await context.close();
    }
  });
}

// A test on a page of its own, opened at `url()` (the field with the focus, the first question
// waiting, the start screen of the page's HTML kept) and closed after it, with `beforeLoad` run in
// the page before its scripts. `body` gets the page and the test's context; the page must end it
// with no console error or warning, no page error, no failed request and no violation of the
// page's policy. A phone's view (touch) and `beforeLoad` are features an engine may lack.
export function pageTest(name, url, body, { viewport = DESKTOP, beforeLoad, feature } = {}) {
  contextTest(
    name,
    async (context, t) => {
      const { page, problems } = await openPage(context, url(), {
        viewport,
        beforeLoad,
        focused: true,
      });
      assert.equal(
        await page.evaluate(() => tirvo.prerendered),
        true,
        "the page's HTML held the program's start screen",
      );
      await body(page, t);
      assert.deepEqual(problems, [], 'console errors or warnings');
    },
    {
      features: [feature, viewport.hasTouch && 'phoneView', beforeLoad && 'preloadScript'].filter(
        Boolean,
      ),
    },
  );
}

// A paste into the field, the engine's way (rider.js's paste).
export const paste = (text) => pasteIn(text, { event: engine.features.includes('cdp') });

// One session of the program in `page` (see session.js's runSession); Ctrl-D ends the input.
export const runSession = (page, name, output, steps, options = {}) =>
  runSessionIn(
    {
      driver: page,
      until: (predicate, argument) => waitFor(page, predicate, argument),
      state: () => page.evaluate(pageState),
      text: () => page.evaluate(() => tirvo.text()),
    },
    name,
    output,
    steps,
    { controlD, ...options },
  );

// A transcript's input typed a line at a time when the program waits, checked at every wait;
// `answer` types a line (by default, its keys and Enter).
export async function runTranscript(page, name, options = {}) {
  const steps = transcriptSteps(transcriptFile(name, 'in'), KEYS, options.answer);
  await runSession(page, name, transcriptFile(name, 'out'), steps, {
    endOfInput: true,
    ...options,
  });
}
