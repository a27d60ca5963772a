// Install and offline: the page served from a sub-folder of a static server on 127.0.0.1, as a
// rider takes it to the garage: Chromium finds it installable, a service worker keeps every file
// of it (and of a new release, which an open tab shows at its second reload, whole, as it does
// after the site's data were cleared), a first visit downloads each file once, and it starts with
// the network gone, by a URL with a query too; from disk it has no worker and no manifest; the whole
// page is within its size. Usage: see feature.js (with CONSOLE_PROGRAM and VERSION).

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import zlib from 'node:zlib';

import { NEW_RELEASE } from '../page/texts.js';
import { WAIT_TIMEOUT, fileUrl, needs, waitForWaits } from './browser.js';
import { browser, contextTest, engine, pageDir, version } from './feature.js';
import {
  FOLDER,
  controlled,
  openRecorded as openPage,
  serveGarage,
  servedGarage,
} from './garage.js';
import { waitFor } from './rider.js';
import { serve } from './server.js';

const PAGE_LIMIT = 64 * 1024; // the whole page, gzip -9, file by file

// The file's server, for the tests that count no request; a test that does has one of its own.
const garage = servedGarage();

// `body` with a server of its own, closed after it.
async function withServer(body) {
  const own = await serveGarage();
  try {
    await body(own);
  } finally {
    await own.close();
  }
}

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
    const { page, problems } = await openPage(browser, garage.url);
    try {
      // The page offers installing once its first question is on screen.
      await waitFor(page, () => document.querySelector('link[rel="manifest"]') !== null);
      const session = await page.createCDPSession();
      const manifest = await session.send('Page.getAppManifest');
      assert.deepEqual(manifest.errors, [], 'the manifest reads without errors');
      assert.equal(manifest.url, garage.url + 'manifest.webmanifest');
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
    const older = `tirvo-0.9 ${garage.url}`;
    const others = ['tirvo-0.9 ' + garage.site.origin + '/elsewhere/', 'some-other-page'];
    const blank = await context.newPage();
    await blank.goto(garage.site.origin + '/blank');
    await blank.evaluate(
      async (names) => {
        for (const name of names) await (await caches.open(name)).put('/blank', new Response('x'));
      },
      [older, ...others],
    );
    await blank.close();

    const { page, problems } = await openPage(context, garage.url);
    await controlled(page);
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
    const current = `tirvo-${version()} ${garage.url}`;
    assert.deepEqual(
      Object.keys(kept).sort(),
      [current, ...others].sort(),
      'the caches after the worker activated',
    );
    const files = fs.readdirSync(pageDir).filter((name) => name !== 'sw.js');
    assert.deepEqual(
      kept[current],
      files.map((name) => garage.url + name).sort(),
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

// The worker asks the server for every file, with what the HTTP cache holds of it: a file the
// page has just loaded is not sent again.
contextTest(
  'served: the first visit downloads each file once',
  (context) =>
    withServer(async (own) => {
      const { page, problems } = await openPage(context, own.url);
      await controlled(page);
      const files = fs.readdirSync(pageDir);
      assert.deepEqual(
        countsOf(own.sent),
        countsOf(files),
        'the page loaded, and its worker installed',
      );
      assert.ok(
        Object.values(countsOf(own.served)).every((count) => count <= 2),
        `each file asked at most twice: ${JSON.stringify(countsOf(own.served))}`,
      );
      assert.deepEqual(problems, []);
    }),
  { feature: 'workerHttpCache' },
);

// A new release published on `site`: its worker names it, and its page.js and chart.js end with
// what tells them from the release before's (page.js's sets window.tirvoRelease). Gives its name.
function publishNext(site) {
  const next = `${version()}.next`;
  const read = (name) => fs.readFileSync(path.join(pageDir, name), 'latin1');
  // The built worker names it as a string of its own, in double quotes.
  const [named, renamed] = [version(), next].map((name) => JSON.stringify(name));
  const worker = read('sw.js');
  assert.ok(worker.includes(named), 'the worker names its release');
  site.replaced['sw.js'] = worker.replace(named, renamed);
  site.replaced['page.js'] = read('page.js') + `\nwindow.tirvoRelease = '${next}';\n`;
  site.replaced['chart.js'] = read('chart.js') + `\n// release ${next}\n`;
  return next;
}

// Until `predicate(argument)` holds in `page`, whose document may be replaced meanwhile (a page
// the worker has loaded again): polled from here, through every document the page shows.
async function untilShown(page, predicate, argument) {
  const limit = Date.now() + WAIT_TIMEOUT;
  let failed; // why the page last could not be asked
  for (;;) {
    try {
      if (await page.evaluate(predicate, argument)) return;
      failed = undefined;
    } catch (error) {
      // A document replaced as it was asked.
      failed = error;
    }
    if (Date.now() > limit) throw new Error(`not shown: ${predicate}`, { cause: failed });
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// The page at its first question, running the release `next`; every file in the worker's one
// cache is that release's, as the server serves it.
async function runsRelease(page, site, next) {
  await untilShown(
    page,
    (n) =>
      window.tirvoRelease === n &&
      window.tirvo?.waiting === true &&
      navigator.serviceWorker.controller !== null,
    next,
  );
  const seen = await page.evaluate(async () => {
    const names = (await caches.keys()).filter((name) => name.startsWith('tirvo-'));
    const files = {};
    for (const name of names) {
      for (const request of await (await caches.open(name)).keys()) {
        files[new URL(request.url).pathname.split('/').pop()] = await (
          await (await caches.open(name)).match(request)
        ).text();
      }
    }
    return { names, files, note: document.getElementById('release-note') !== null };
  });
  assert.deepEqual(seen.names, [`tirvo-${next} ${site.url}`], "the worker's caches");
  const shipped = fs.readdirSync(pageDir).filter((name) => name !== 'sw.js');
  assert.deepEqual(Object.keys(seen.files).sort(), shipped.sort(), 'every file kept');
  // The release's own (page.js and chart.js are ASCII, as esbuild writes them).
  for (const name of shipped.filter((file) => /\.(js|html|css|webmanifest)$/.test(file))) {
    const served = site.replaced[name] ?? fs.readFileSync(path.join(pageDir, name), 'utf8');
    assert.ok(seen.files[name] === served, `${name} is the new release's`);
  }
  assert.equal(seen.note, false, 'no note of a release to come');
}

// A new release, with its worker, on a server whose files the browser's HTTP cache may keep for
// an hour: the new worker keeps the new files, not the HTTP cache's of the release before.
contextTest("served: a new release's worker keeps the release's files", async (context) => {
  const release = await serve(pageDir, {
    folder: FOLDER,
    headers: { 'Cache-Control': 'max-age=3600' },
  });
  try {
    const { page, problems } = await openPage(context, release.url);
    await controlled(page);
    const next = publishNext(release);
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
    assert.equal(
      kept,
      release.replaced['page.js'],
      "the new release's page.js, not the one before",
    );
    assert.deepEqual(problems, []);
  } finally {
    await release.close();
  }
});

// A rider who keeps the page open in one tab and reloads it: the first reload finds the new
// release and says it is ready, the second shows it, every file of it the new release's.
contextTest(
  'served: a new release shows at the second reload of the open page, whole, and offline too',
  (context) =>
    withServer(async (own) => {
      const { page, problems } = await openPage(context, own.url);
      await controlled(page);
      const next = publishNext(own);
      await page.reload({ waitUntil: 'load' });
      await waitForWaits(page, 1);
      await waitFor(
        page,
        (text) => document.getElementById('release-note')?.textContent === text,
        NEW_RELEASE,
      );
      assert.ok(
        await page.evaluate(() => !('tirvoRelease' in window)),
        'the page of the release before, until it is reloaded',
      );
      await page.reload({ waitUntil: 'load' });
      await runsRelease(page, own, next);
      // And the new release starts with the network gone.
      if (engine.features.includes('offlineMode')) await page.setOfflineMode(true);
      own.refusing = true;
      await page.reload({ waitUntil: 'load' });
      await untilShown(
        page,
        (n) => window.tirvoRelease === n && window.tirvo?.waiting === true,
        next,
      );
      assert.deepEqual(problems, []);
    }),
);

// The site's data cleared (its worker and its caches), the browser's HTTP cache kept, which
// holds the files of the release before, the chart's script too: the next release's worker keeps
// its own, and a reload runs it whole.
contextTest(
  "served: with the site's data cleared and the HTTP cache kept, a new release runs with its own files",
  (context) =>
    withServer(async (own) => {
      const { page, problems } = await openPage(context, own.url);
      await controlled(page);
      await page.evaluate(() => tirvo.input('14\n'));
      await waitFor(page, () => tirvo.chart !== null);
      const cdp = await page.createCDPSession();
      await cdp.send('Storage.clearDataForOrigin', {
        origin: own.origin,
        storageTypes: 'service_workers,cache_storage',
      });
      await cdp.detach();
      const next = publishNext(own);
      await page.goto(own.url, { waitUntil: 'load' });
      await controlled(page);
      await page.reload({ waitUntil: 'load' });
      await runsRelease(page, own, next);
      assert.deepEqual(problems, []);
    }),
  { feature: 'cdp' },
);

contextTest('served: with the network gone, a reload shows the first question', (context) =>
  withServer(async (own) => {
    const { page } = await openPage(context, own.url);
    const first = await page.evaluate(() => tirvo.text());
    await controlled(page);
    // Nothing may be asked of the server either; where the browser's network cannot be turned
    // off, the server refuses every request.
    own.served.length = 0;
    if (engine.features.includes('offlineMode')) await page.setOfflineMode(true);
    else own.refusing = true;
    await page.reload({ waitUntil: 'load' });
    await waitForWaits(page, 1);
    const seen = await page.evaluate(() => ({ text: tirvo.text(), question: tirvo.question }));
    assert.equal(seen.text, first, 'the text at the first question');
    assert.ok(seen.question, 'a question waits');
    // After a navigation a browser asks for the service worker's script, offline too, to look
    // for a new release: Firefox every time, WebKit at times. The page itself needs nothing.
    const asked = own.served.filter((name) => name !== 'sw.js');
    assert.deepEqual(asked, [], 'files read from the server while offline');
  }),
);

// A link shared from a social site comes back with a query, which the worker serves all the same.
for (const address of ['index.html?fbclid=x', '?fbclid=x']) {
  contextTest(`served: with the network gone, ${address} shows the first question`, (context) =>
    withServer(async (own) => {
      const { page } = await openPage(context, own.url);
      const first = await page.evaluate(() => tirvo.text());
      await controlled(page);
      if (engine.features.includes('offlineMode')) await page.setOfflineMode(true);
      own.refusing = true;
      await page.goto(own.url + address, { waitUntil: 'load' });
      await waitForWaits(page, 1);
      const seen = await page.evaluate(() => ({ text: tirvo.text(), question: tirvo.question }));
      assert.equal(seen.text, first, 'the text at the first question');
      assert.ok(seen.question, 'a question waits');
    }),
  );
}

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
test('the page, every file together, is within 64 KiB gzip -9', (t) => {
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
