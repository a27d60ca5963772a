// Drives the built page in Debian's Chromium, headless, served from a sub-folder of a static
// server on 127.0.0.1, as a rider takes it to the garage: Chromium finds it installable, a
// service worker keeps it and it starts with the network gone; a link with answers replays them,
// its text exactly what the console program shows for them with each answer echoed where it was
// typed; tirvo.link() and the "Condividi" button give the link of the chart's passes; and the
// printed page, on A4, holds the whole session's text with every table row on one line.
//
// Each test opens its pages in a browser context of its own, so no service worker, cache or
// permission of another test reaches it.
//
// Usage: node [--test-name-pattern=PATTERN] garage_test.js PAGE_DIR CONSOLE_PROGRAM VERSION [ENGINE]
// VERSION is project(VERSION), which names the service worker's cache. ENGINE is chromium (the
// default) or firefox: a check that needs what the engine lacks is skipped there, by name. Exits
// 77 (skipped) when the browser, pdftotext or puppeteer-core is missing, except in CI (CI set),
// where that is a failure.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import zlib from 'node:zlib';

import { LINK_COPIED } from '../page/texts.js';
import {
  WAIT_TIMEOUT,
  engineNamed,
  fileUrl,
  launch,
  needs,
  openPage as open,
  requirePuppeteer,
  serve,
  unavailable,
  waitForWaits,
} from './browser.js';
import { speedTables } from './tables.js';

if (process.argv.length < 5)
  throw new Error('usage: node garage_test.js PAGE_DIR CONSOLE_PROGRAM VERSION');
const [pageDir, consoleProgram] = process.argv.slice(2, 4).map((p) => path.resolve(p));
const version = process.argv[4];
const engine = engineNamed(process.argv[5]);
const FOLDER = '/garage/tirvo/'; // the page's folder on the server: not the root
const PAGE_LIMIT = 120 * 1024; // the whole page, gzip -9, file by file
// Two passes for the chart: the go-on answer "s" between them.
const TWO_PASSES = ['14', '65', 'i', '0', 's', '16', '62', 'c', '5'];

const REMEDY = `bash tools/setup.sh ${engine.package} poppler-utils`;
const puppeteer = requirePuppeteer(REMEDY, engine);
try {
  execFileSync('pdftotext', ['-v'], { stdio: 'ignore' });
} catch {
  unavailable('no pdftotext', REMEDY);
}

let browser;
let site; // the page's folder served, and a page of the same origin outside it
let url;
before(async () => {
  browser = await launch(puppeteer, engine);
  site = await serve(pageDir, {
    folder: FOLDER,
    pages: { '/blank': '<!DOCTYPE html><title>-</title>' },
  });
  url = site.url;
});
after(async () => {
  await browser?.close();
  await site?.close();
});

// A test with a browser context of its own, closed after it; `options` are node:test's.
function contextTest(name, body, options = {}) {
  test(name, options, async () => {
    const context = await browser.createBrowserContext();
    try {
      await body(context);
    } finally {
      await context.close();
    }
  });
}

// --- what the console shows

// The console program's output for these lines of input, as text (ISO 8859-1, one byte each).
function consoleOutput(lines) {
  assert.ok(
    fs.existsSync(consoleProgram),
    `no console program at ${consoleProgram}: build it first`,
  );
  const input = Buffer.from(lines.map((line) => line + '\n').join(''), 'latin1');
  return execFileSync(consoleProgram, [], { input }).toString('latin1');
}

// The console's text when `answers` are typed one at a time at the program's waits: `output`
// with each answer's echo at the wait it answered, `atWaits` holding the length of the page's
// text at each wait, echoes included. Up to the last wait, where the program waits again.
function typedText(output, answers, atWaits) {
  assert.equal(atWaits.length, answers.length + 1, 'one wait per answer, and one for the next');
  let text = '';
  let from = 0; // how much of the output is in `text`
  atWaits.forEach((length, index) => {
    const to = from + (length - text.length);
    assert.ok(
      to >= from && to <= output.length,
      `wait ${index + 1} at ${length} is not in the output`,
    );
    text += output.slice(from, to);
    from = to;
    if (index < answers.length) text += answers[index] + '\n';
  });
  return text;
}

// --- the page

// Records, before the page's scripts run, the length of the console's text at each wait, ahead
// of anything that answers it.
function recordWaits() {
  window.textAtWaits = [];
  window.addEventListener('tirvo-wait', () => window.textAtWaits.push(window.tirvo.text().length));
}

// The page opened in `context`, the waits recorded, until the program waits for the `waits`th
// time.
const openPage = (context, address, { waits = 1 } = {}) =>
  open(context, address, { beforeLoad: recordWaits, waits });

// What the page shows at its first question, opened with no setup.
async function firstScreen(context) {
  const { page } = await openPage(context, url);
  const text = await page.evaluate(() => tirvo.text());
  await page.close();
  return text;
}

// A short while in which the page would go on if it were to, the time of a few answers.
const settle = (page) => page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 300)));

// What the chart shows, without the numbers the program works out from them.
const setups = (passes) =>
  passes.map(({ pinion, bell, layout, tyre }) => ({ pinion, bell, layout, tyre }));

async function typeAnswers(page, answers) {
  for (const answer of answers) {
    const waits = await page.evaluate(() => tirvo.waits);
    await page.evaluate(() => tirvo.focus());
    await page.keyboard.type(answer);
    await page.keyboard.press('Enter');
    await waitForWaits(page, waits + 1);
  }
}

// --- the checks

// The PNG's width and height, from its header.
function pngSize(file) {
  const bytes = fs.readFileSync(file);
  assert.equal(bytes.toString('latin1', 1, 4), 'PNG', `${file} is not a PNG`);
  return `${bytes.readUInt32BE(16)}x${bytes.readUInt32BE(20)}`;
}

// Chromium installs nothing from a context of its own (an incognito one): this test, the only
// one that uses the browser's default context, opens its page there.
test(
  'served: Chromium finds the page installable, its icons PNGs of their sizes',
  needs(engine, 'installability'),
  async () => {
    const { page, problems } = await openPage(browser, url);
    try {
      // The page offers installing once its first question is on screen.
      await page.waitForFunction(() => document.querySelector('link[rel="manifest"]') !== null, {
        timeout: WAIT_TIMEOUT,
      });
      const session = await page.createCDPSession();
      const manifest = await session.send('Page.getAppManifest');
      assert.deepEqual(manifest.errors, [], 'the manifest reads without errors');
      assert.equal(manifest.url, url + 'manifest.webmanifest');
      const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, []);
      const { icons, lang } = JSON.parse(manifest.data);
      assert.equal(lang, 'it');
      assert.deepEqual(icons.map((icon) => icon.sizes).sort(), ['192x192', '512x512']);
      for (const icon of icons)
        assert.equal(pngSize(path.join(pageDir, icon.src)), icon.sizes, icon.src);
      assert.deepEqual(problems, []);
    } finally {
      await page.close();
    }
  },
);

contextTest(
  "served: a service worker keeps every file of the page, the other releases' caches go",
  async (context) => {
    // Caches the worker finds when it first activates: an older release of the page in this
    // folder, which goes, and what other pages of the host keep, which stay.
    const older = `tirvo-0.9 ${url}`;
    const others = ['tirvo-0.9 ' + site.origin + '/elsewhere/', 'some-other-page'];
    const blank = await context.newPage();
    await blank.goto(site.origin + '/blank');
    await blank.evaluate(
      async (names) => {
        for (const name of names) await (await caches.open(name)).put('/blank', new Response('x'));
      },
      [older, ...others],
    );
    await blank.close();

    const { page, problems } = await openPage(context, url);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {
      timeout: WAIT_TIMEOUT,
    });
    const kept = await page.evaluate(async () => {
      const names = await caches.keys();
      const contents = {};
      for (const name of names) {
        contents[name] = (await (await caches.open(name)).keys())
          .map((request) => request.url)
          .sort();
      }
      return contents;
    });
    const current = `tirvo-${version} ${url}`;
    assert.deepEqual(
      Object.keys(kept).sort(),
      [current, ...others].sort(),
      'the caches after the worker activated',
    );
    const files = fs.readdirSync(pageDir).filter((name) => name !== 'sw.js');
    assert.deepEqual(
      kept[current],
      files.map((name) => url + name).sort(),
      'the cache holds every file of the page',
    );
    assert.deepEqual(problems, []);
  },
);

// How many times each file of the page was asked of the server.
const countsOf = (names) =>
  Object.fromEntries(
    [...new Set(names)].sort().map((n) => [n, names.filter((m) => m === n).length]),
  );

contextTest('served: the first visit asks the server for each file once', async (context) => {
  site.served.length = 0;
  const { page, problems } = await openPage(context, url);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {
    timeout: WAIT_TIMEOUT,
  });
  assert.deepEqual(
    countsOf(site.served),
    countsOf(fs.readdirSync(pageDir)),
    'the page loaded, and its worker installed',
  );
  assert.deepEqual(problems, []);
});

// A new release, with its worker, on a server whose files the browser's HTTP cache may keep for
// an hour: the new worker keeps the new files, not the HTTP cache's of the release before.
contextTest("served: a new release's worker keeps the release's files", async (context) => {
  const release = await serve(pageDir, {
    folder: FOLDER,
    headers: { 'Cache-Control': 'max-age=3600' },
  });
  try {
    const { page, problems } = await open(context, release.url);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {
      timeout: WAIT_TIMEOUT,
    });
    const next = `${version}.next`;
    const worker = fs.readFileSync(path.join(pageDir, 'sw.js'), 'latin1');
    assert.ok(worker.includes(`'${version}'`), 'the worker names its release');
    release.replaced['sw.js'] = worker.replace(`'${version}'`, `'${next}'`);
    const marker = `// release ${next}`;
    release.replaced['page.js'] = fs.readFileSync(path.join(pageDir, 'page.js'), 'latin1') + marker;
    const kept = await page.evaluate(async (cache) => {
      const registration = await navigator.serviceWorker.getRegistration();
      await registration.update();
      const installing = registration.installing;
      if (installing && installing.state !== 'installed') {
        await new Promise((resolve) =>
          installing.addEventListener('statechange', () => {
            if (installing.state === 'installed' || installing.state === 'redundant') resolve();
          }),
        );
      }
      const kept = await (await caches.open(cache)).match('page.js');
      return kept ? kept.text() : null;
    }, `tirvo-${next} ${release.url}`);
    assert.ok(kept !== null, "the new release's cache holds page.js");
    assert.ok(kept.endsWith(marker), "the new release's page.js, not the one before");
    assert.deepEqual(problems, []);
  } finally {
    release.server.close();
  }
});

contextTest('served: with the network gone, a reload shows the first question', async (context) => {
  const { page } = await openPage(context, url);
  const first = await page.evaluate(() => tirvo.text());
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {
    timeout: WAIT_TIMEOUT,
  });
  // Nothing may be asked of the server either.
  site.served.length = 0;
  await page.setOfflineMode(true);
  await page.reload({ waitUntil: 'load' });
  await waitForWaits(page, 1);
  const seen = await page.evaluate(() => ({ text: tirvo.text(), question: tirvo.question }));
  assert.equal(seen.text, first, 'the text at the first question');
  assert.ok(seen.question, 'a question waits');
  // Firefox asks for the service worker's script, offline too, to look for a new release.
  const asked = site.served.filter((name) => engine.name !== 'firefox' || name !== 'sw.js');
  assert.deepEqual(asked, [], 'files read from the server while offline');
});

const link = (answers) => url + '#a=' + answers.map(encodeURIComponent).join(',');

contextTest(
  'a link with two passes shows what the console shows for them typed, and waits',
  async (context) => {
    const { page, problems } = await openPage(context, link(TWO_PASSES), {
      waits: TWO_PASSES.length + 1,
    });
    await settle(page);
    const seen = await page.evaluate(() => ({
      text: tirvo.text(),
      atWaits: window.textAtWaits,
      waits: tirvo.waits,
      waiting: tirvo.waiting,
      passes: tirvo.passes,
      shareHidden: document.getElementById('share').hidden,
    }));
    assert.equal(
      seen.waits,
      TWO_PASSES.length + 1,
      "a wait for each answer, and one for the rider's",
    );
    assert.ok(seen.waiting);
    assert.equal(seen.text, typedText(consoleOutput(TWO_PASSES), TWO_PASSES, seen.atWaits));
    assert.deepEqual(setups(seen.passes), [
      { pinion: 14, bell: 65, layout: 'i', tyre: '0' },
      { pinion: 16, bell: 62, layout: 'c', tyre: '5' },
    ]);
    assert.equal(seen.shareHidden, false, 'after a pass "Condividi" is offered');
    assert.equal(await page.evaluate(() => tirvo.link()), link(TWO_PASSES));
    assert.deepEqual(problems, []);
  },
);

contextTest("a link's answers are typed text, never markup", async (context) => {
  // Two wrong pinions, with the go-on answer after the first.
  const answers = ['<img src=x onerror="window.injected=1">', 's', '<b>14</b>'];
  const { page, problems } = await openPage(context, link(answers), {
    waits: answers.length + 1,
  });
  const seen = await page.evaluate(() => ({
    text: tirvo.text(),
    atWaits: window.textAtWaits,
    markup: document.querySelectorAll('#console img, #console b').length,
    injected: window.injected,
  }));
  assert.equal(seen.text, typedText(consoleOutput(answers), answers, seen.atWaits));
  assert.equal(seen.markup, 0);
  assert.equal(seen.injected, undefined);
  assert.deepEqual(problems, []);
});

// Fragments that carry no setup the field could have been given.
const NOT_SETUPS = {
  'a line end': '#a=14%0A65,i',
  'a character beyond U+00FF': '#a=14,65,%E2%82%AC',
  'a control character': '#a=14,%09',
  'no percent-encoding': '#a=14,%ZZ',
  'something else': '#b=14,65',
  'no answers': '#a=',
};
for (const [what, fragment] of Object.entries(NOT_SETUPS)) {
  contextTest(
    `a fragment that is not a typable setup (${what}) is ignored: the page starts as usual`,
    async (context) => {
      const first = await firstScreen(context);
      const { page, problems } = await openPage(context, url + fragment);
      await settle(page);
      const seen = await page.evaluate(() => ({ text: tirvo.text(), waits: tirvo.waits }));
      assert.equal(seen.waits, 1, 'the program was answered');
      assert.equal(seen.text, first, 'the text at the first question');
      assert.deepEqual(problems, []);
    },
  );
}

contextTest(
  'tirvo.link() after a typed session gives the chart\'s passes, and "Condividi" copies it',
  async (context) => {
    const typed = [
      ['14.5', '64', 'i', '5'],
      // The table's numbers need not be round; the link's must read back as the same double.
      ['12.000000000000002', '70.25', '3', '0'],
      ['16', '62', 'c', '5'],
    ];
    const readable = engine.features.includes('clipboardPermission');
    if (readable) {
      await context.overridePermissions(site.origin, [
        'clipboard-read',
        'clipboard-write',
        'clipboard-sanitized-write',
      ]);
    }
    const { page, problems } = await openPage(context, url);
    // Where the browser has no share sheet; a phone's is checked below.
    await page.evaluate(() => delete Navigator.prototype.share);
    assert.equal(
      await page.evaluate(() => document.getElementById('share').hidden),
      true,
      '"Condividi" before any pass',
    );
    await typeAnswers(
      page,
      typed.flatMap((pass, index) => (index > 0 ? ['s', ...pass] : pass)),
    );
    const session = await page.evaluate(() => ({ passes: tirvo.passes, link: tirvo.link() }));
    // What the chart shows: the last two passes.
    const expected = typed
      .slice(-2)
      .map(([pinion, bell, layout, tyre]) => [
        String(Number(pinion)),
        String(Number(bell)),
        layout,
        tyre,
      ]);
    assert.equal(session.link, link([...expected[0], 's', ...expected[1]]));
    assert.deepEqual(
      setups(session.passes),
      typed.slice(-2).map(([pinion, bell, layout, tyre]) => ({
        pinion: Number(pinion),
        bell: Number(bell),
        layout,
        tyre,
      })),
    );

    await page.click('#share');
    await page.waitForFunction(() => document.getElementById('share-status').textContent !== '', {
      timeout: WAIT_TIMEOUT,
    });
    assert.equal(
      await page.evaluate(() => document.getElementById('share-status').textContent),
      LINK_COPIED,
    );
    assert.equal(await clipboardText(page, readable), session.link);
    assert.deepEqual(problems, []);

    // Opened, the link gives the same passes, numbers and all.
    const opened = await openPage(context, session.link, { waits: 10 });
    assert.deepEqual(await opened.page.evaluate(() => tirvo.passes), session.passes);
    assert.deepEqual(opened.problems, []);
  },
);

// What the clipboard holds: read by the page where the engine grants that, else pasted with
// Ctrl+V into a scratch text area, as a rider would.
async function clipboardText(page, readable) {
  if (readable) return page.evaluate(() => navigator.clipboard.readText());
  await page.evaluate(() => {
    const scratch = document.createElement('textarea');
    scratch.id = 'scratch-paste';
    document.body.append(scratch);
    scratch.focus();
  });
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyV');
  await page.keyboard.up('Control');
  return page.evaluate(() => {
    const scratch = document.getElementById('scratch-paste');
    scratch.remove();
    return scratch.value;
  });
}

contextTest('"Condividi" uses the browser\'s share sheet where there is one', async (context) => {
  const { page, problems } = await openPage(context, link(['16', '62', 'c', '5']), { waits: 5 });
  const shared = await page.evaluate(async () => {
    let given = null;
    navigator.share = async (data) => {
      given = data;
    };
    document.getElementById('share').click();
    await new Promise((resolve) => setTimeout(resolve, 100));
    return {
      given,
      link: tirvo.link(),
      status: document.getElementById('share-status').textContent,
    };
  });
  assert.equal(shared.given && shared.given.url, shared.link);
  assert.equal(shared.status, '', 'the share sheet says what happened');
  assert.deepEqual(problems, []);
});

const words = (text) => text.trim().split(/\s+/).join(' ');

// The page of two passes, opened from their link.
async function openTwoPasses(context) {
  const answers = TWO_PASSES;
  const opened = await openPage(context, url + '#a=' + answers.join(','), {
    waits: answers.length + 1,
  });
  return opened;
}

contextTest(
  'printed: dark on white, no field or button, the chart under the text',
  async (context) => {
    const { page, problems } = await openTwoPasses(context);
    await page.emulateMediaType('print');
    const print = await page.evaluate(() => {
      const style = (selector) => getComputedStyle(document.querySelector(selector));
      const controls = [...document.querySelectorAll('button, input, select, textarea')];
      const console_ = document.getElementById('console').getBoundingClientRect();
      const chart = document.getElementById('chart').getBoundingClientRect();
      return {
        colour: style('#console').color,
        background: style('body').backgroundColor,
        shown: controls
          .filter((element) => element.checkVisibility())
          .map((element) => element.outerHTML.slice(0, 60)),
        chartUnder: chart.top >= console_.bottom,
      };
    });
    assert.equal(print.colour, 'rgb(0, 0, 0)');
    assert.equal(print.background, 'rgb(255, 255, 255)');
    assert.deepEqual(print.shown, [], 'fields and buttons on paper');
    assert.ok(print.chartUnder, 'the chart is under the text');
    assert.deepEqual(problems, []);
  },
  needs(engine, 'printMedia'),
);

contextTest(
  'printed on A4: the whole text, every table row on one line, no button',
  async (context) => {
    const { page, problems } = await openTwoPasses(context);
    const { text, passes, share } = await page.evaluate(() => ({
      text: tirvo.text(),
      passes: tirvo.passes,
      share: document.getElementById('share').textContent,
    }));
    const pdf = path.join(os.tmpdir(), `tirvo-print-${process.pid}.pdf`);
    try {
      await page.pdf({ path: pdf, format: 'A4' });
      const paper = execFileSync('pdftotext', ['-layout', pdf, '-']).toString('utf8');
      // Every row and header of the speed tables, as often as the text has them, a line of its own.
      const lines = paper.split('\n').map(words);
      const tables = speedTables(text, passes[0].rpms);
      assert.equal(tables.length, 2, 'a table for each pass');
      for (const table of tables) assert.equal(table.rows.length, passes[0].rpms.length);
      const missing = tables.flatMap((table) => [table.header, ...table.rows]);
      for (const line of lines) {
        const at = missing.findIndex((row) => words(row) === line);
        if (at >= 0) missing.splice(at, 1);
      }
      assert.deepEqual(missing, [], 'rows not on a line of their own');
      // The whole text, nothing cut off: every word, in order.
      assert.ok(
        words(paper).includes(words(text.replace(/\xa0/g, ' '))),
        'the text is on paper whole',
      );
      assert.ok(!paper.includes(words(share)), 'a button is on paper');
    } finally {
      fs.rmSync(pdf, { force: true });
    }
    assert.deepEqual(problems, []);
  },
);

contextTest(
  'from disk: no service worker, no manifest, no error, and a link still works',
  async (context) => {
    const { page, problems } = await openPage(context, fileUrl(pageDir) + '#a=16,62,c,5', {
      waits: 5,
    });
    const seen = await page.evaluate(() => ({
      controlled: Boolean(navigator.serviceWorker && navigator.serviceWorker.controller),
      manifest: document.querySelectorAll('link[rel=manifest]').length,
      passes: tirvo.passes.length,
    }));
    assert.deepEqual(seen, { controlled: false, manifest: 0, passes: 1 });
    assert.deepEqual(problems, []);
  },
);

// Every file the page ships, each compressed as a server would send it.
test('the page, every file together, is within 120 KiB gzip -9', (t) => {
  const sizes = fs
    .readdirSync(pageDir)
    .map((name) => [
      name,
      zlib.gzipSync(fs.readFileSync(path.join(pageDir, name)), { level: 9 }).length,
    ]);
  const total = sizes.reduce((sum, [, size]) => sum + size, 0);
  t.diagnostic(
    `the page: ${(total / 1024).toFixed(1)} KiB gzip-compressed; ` +
      sizes.map(([name, size]) => `${name} ${size}`).join(', '),
  );
  assert.ok(total <= PAGE_LIMIT, `${total} bytes`);
});
