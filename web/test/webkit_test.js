// Drives the built page in WebKitGTK, the engine of every browser on an iPhone, through Debian's
// WebKitWebDriver and MiniBrowser: loaded from disk (file://) and from a static server on
// 127.0.0.1, it types every transcript's input a line at a time when the program waits and
// checks that the console shows what a console shows, the expected output with each typed line
// echoed where it was typed. Then the answers' buttons, the chart's drawing, a link that carries
// two passes, and, served, the service worker that serves a reload with the server gone.
//
// Usage: node webkit_test.js PAGE_DIR TRANSCRIPT_DIR [VERSION]
// VERSION replaces @TIRVO_VERSION@ in the expected outputs. Exits 77 (skipped) when
// WebKitWebDriver, MiniBrowser or xvfb-run (with no DISPLAY) is missing, except in CI (CI set),
// where that is a failure.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { RPM } from '../page/texts.js';
import { serve } from './server.js';
import {
  keyboardTypes,
  pageState,
  runSession as runSessionIn,
  transcriptSteps as stepsOf,
  transcriptsIn,
} from './session.js';
import { unavailable as skipped } from './skip.js';
import { KEYS, WEBKIT_DRIVER, findMiniBrowser, startDriver } from './webdriver.js';

const [pageDir, transcriptDir] = process.argv.slice(2, 4).map((p) => path.resolve(p));
const version = process.argv[4] || '';
const WAIT_TIMEOUT = 30000;
// Two passes for the chart and the link: the go-on answer "s" between them.
const TWO_PASSES = ['14', '65', 'i', '0', 's', '16', '62', 'c', '5'];

const unavailable = (what) => skipped(what, 'bash tools/setup.sh webkit2gtk-driver xvfb');

function onPath(program) {
  try {
    execFileSync('sh', ['-c', `command -v ${program}`], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

if (!fs.existsSync(WEBKIT_DRIVER)) unavailable(`no WebKitWebDriver at ${WEBKIT_DRIVER}`);
const miniBrowser = findMiniBrowser();
if (!miniBrowser) unavailable('no MiniBrowser of webkit2gtk-4.*');
if (!process.env.DISPLAY && !onPath('xvfb-run')) unavailable('no DISPLAY and no xvfb-run');
assert.ok(fs.existsSync(path.join(pageDir, 'index.html')), `no page in ${pageDir}`);

const { names: transcripts, file: transcriptFile } = transcriptsIn(transcriptDir, version);

// --- the rider's actions

// Keys typed into the field.
const typeKeys = (keys) => async (session) => (await session.find('#line')).sendKeys(keys);
const controlD = typeKeys(KEYS.control + 'd' + KEYS.release);
// Bytes that no key gives go in through the page's own call for them.
const enterBytes = (text) => async (session) => session.execute((t) => tirvo.input(t), text);
// A line answered with its button where the question offers one, else typed.
const tapOrType = (line) => async (session, state) => {
  if (state.answers.includes(line)) {
    await (await session.find(`#answers button[data-answer="${line}"]`)).click();
  } else {
    await typeKeys(line + KEYS.enter)(session);
  }
};

const ACTIONS = {
  line: (text) => typeKeys(text + KEYS.enter),
  // A line typed and Ctrl-D in one go, where the keys type it.
  type: (text) => (keyboardTypes(text) ? typeKeys(text) : enterBytes(text)),
  controlD,
  bytes: enterBytes,
};

// One session in `session` (see session.js's runSession), with Ctrl-D at the end of the input.
const runTranscript = (session, name, since, answer) =>
  runSessionIn(
    {
      driver: session,
      until: (predicate, argument, what) =>
        session.waitFor(predicate, { timeout: WAIT_TIMEOUT, what: `${name}: ${what}` }, argument),
      state: () => session.execute(pageState),
      text: () => session.execute(() => tirvo.text()),
    },
    name,
    transcriptFile(name, 'out'),
    stepsOf(transcriptFile(name, 'in'), ACTIONS, answer),
    { since, endOfInput: true, controlD },
  );

// A run after the first starts on Enter, as the page's closing line says, or with the button
// after a run that failed half way, confirmed where the page asks first. Gives the count of waits
// before the new run.
async function restart(session) {
  const { waits, ended } = await session.execute(() => ({
    waits: tirvo.waits,
    ended: tirvo.ended,
  }));
  if (ended) {
    await typeKeys(KEYS.enter)(session);
  } else {
    await (await session.find('#restart')).click();
    const asked = await session.execute(() =>
      Boolean(document.getElementById('restart-confirm')?.open),
    );
    if (asked) await (await session.find('#restart-confirm button[value="restart"]')).click();
  }
  return waits;
}

// Opens `url` in the session and waits for the first question, or the `waits`th wait; the page's
// HTML must have held the program's start screen.
async function open(session, url, waits = 1) {
  await session.navigate(url);
  await session.waitFor(
    (n) => window.tirvo && tirvo.waiting && tirvo.waits >= n,
    {
      timeout: WAIT_TIMEOUT,
      what: `wait ${waits} at ${url}`,
    },
    waits,
  );
  assert.equal(
    await session.execute(() => tirvo.prerendered),
    true,
    "the page's HTML held the program's start screen",
  );
}

// --- the chart

// Where each gear's line of the latest pass should be drawn, by the pass's own numbers, at a few
// engine speeds, and what the canvas holds there: the colour nearest the line's within 3 device
// pixels.
function chartPixels() {
  const plot = tirvo.chart.plot;
  const context = plot.ctx;
  const pass = tirvo.passes[tirvo.passes.length - 1];
  const parse = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
  const series = plot.series.slice(1);
  const first = series.length - pass.gears.length;
  const seen = [];
  pass.gears.forEach((gear, g) => {
    const line = series[first + g];
    const stroke = parse(line._stroke || line.stroke);
    for (const index of [4, 11, 18]) {
      const x = Math.round(plot.valToPos(pass.rpms[index], 'x', true));
      const y = Math.round(plot.valToPos(gear.speeds[index], 'y', true));
      const pixels = context.getImageData(x - 3, y - 3, 7, 7).data;
      let nearest = Infinity;
      for (let p = 0; p < pixels.length; p += 4) {
        const d = Math.max(...stroke.map((c, i) => Math.abs(c - pixels[p + i])));
        if (pixels[p + 3] > 200) nearest = Math.min(nearest, d);
      }
      seen.push({ gear: gear.name, rpm: pass.rpms[index], nearest });
    }
  });
  // Drawn pixels on the whole canvas, of any colour.
  const all = context.getImageData(0, 0, context.canvas.width, context.canvas.height).data;
  let drawn = 0;
  for (let p = 3; p < all.length; p += 4) if (all[p] > 0) drawn += 1;
  return { seen, drawn, series: series.length };
}

// --- the checks

let driver;
let session;
let server;
const started = Date.now();

before(async () => {
  server = await serve(pageDir);
  driver = await startDriver();
  session = await driver.newSession({ binary: miniBrowser });
  await session.setWindowRect({ width: 1400, height: 900 });
});

after(async () => {
  if (driver) await driver.stop();
  if (server) await server.close();
  console.log(`the WebKit test took ${((Date.now() - started) / 1000).toFixed(1)} s`);
});

const origins = () => [
  ['file', 'file://' + path.join(pageDir, 'index.html')],
  ['server', server.url],
];

for (const origin of ['file', 'server']) {
  describe(`${origin}: every transcript typed into the field`, () => {
    before(async () => {
      const url = origins().find(([name]) => name === origin)[1];
      await open(session, url);
      assert.equal(
        await session.execute(() => navigator.language),
        'en-US',
        'the browser runs in a real locale',
      );
    });
    for (const [index, name] of transcripts.entries()) {
      test(name, async () => {
        await runTranscript(session, name, index > 0 ? await restart(session) : 0);
      });
    }
  });
}

// What the page's HTML alone lays out in the console, with no script: the wrapper's text as a
// console text (the figure's its rows, not its drawing too), its last line, and whether that line
// is in view.
function staticConsole() {
  const box = document.getElementById('console');
  const wrapper = box.firstElementChild;
  const last = wrapper && wrapper.lastElementChild;
  const line = last && last.getBoundingClientRect();
  const outer = box.getBoundingClientRect();
  return {
    text: wrapper
      ? [...wrapper.children]
          .map(
            (block, i, all) =>
              (block.classList.contains('figure') ? block.firstElementChild : block).textContent +
              (i < all.length - 1 && block.className === 'w' ? '\n' : ''),
          )
          .join('')
      : '',
    inView:
      Boolean(last) &&
      line.top >= outer.top &&
      line.bottom <= outer.bottom &&
      line.bottom <= window.innerHeight,
  };
}

test("the page's HTML alone shows the program's first question, in view", async () => {
  // The page's HTML without its scripts, as the first paint has it before any script runs.
  const html = fs.readFileSync(path.join(pageDir, 'index.html'), 'utf8');
  const bare = html.replace(/<script\b[^>]*>[^<]*<\/script>/g, '');
  assert.notEqual(bare, html, 'no script in the page');
  const scratch = await serve(pageDir, { pages: { '/bare.html': bare } });
  try {
    await session.navigate(scratch.origin + '/bare.html');
    const seen = await session.execute(staticConsole);
    await open(session, server.url);
    const first = await session.execute(() => tirvo.text());
    assert.equal(seen.text, first, "the program's first text");
    assert.ok(seen.inView, 'the question is in view at the end of the console');
  } finally {
    await scratch.close();
  }
});

test("the answers' buttons answer the options and the go-on question, echo and all", async () => {
  await open(session, origins()[0][1]);
  for (const name of ['pass_layout_4', 'tooth_errors', 'option_errors']) {
    await runTranscript(session, name, await restart(session), tapOrType);
  }
});

test("the chart draws the last pass's lines where its numbers put them", async () => {
  const answers = TWO_PASSES.map((answer) => answer + '\n').join('');
  await open(session, origins()[0][1]);
  await session.execute((a) => tirvo.input(a), answers);
  await session.waitFor(
    () => tirvo.question === 'go_on' && tirvo.passes.length === 2 && !tirvo.chart.pending,
    { timeout: WAIT_TIMEOUT, what: 'two passes on the chart' },
  );
  // A frame for the drawing.
  await session.executeAsync((done) => requestAnimationFrame(() => setTimeout(done)));
  const { seen, drawn, series } = await session.execute(chartPixels);
  assert.equal(series, 5 + 4, 'a line per gear of both passes');
  assert.ok(drawn > 1000, `${drawn} pixels drawn`);
  for (const { gear, rpm, nearest } of seen) {
    assert.ok(nearest <= 40, `no pixel of the colour of ${gear} at ${rpm} ${RPM}: ${nearest}`);
  }
  const png = await session.screenshot();
  assert.equal(png.toString('latin1', 1, 4), 'PNG');
});

test('a link with two passes reproduces the passes typed', async () => {
  await open(session, origins()[1][1]);
  for (const [index, answer] of TWO_PASSES.entries()) {
    await typeKeys(answer + KEYS.enter)(session);
    await session.waitFor((n) => tirvo.waits > n, { timeout: WAIT_TIMEOUT }, index + 1);
  }
  const typed = await session.execute(() => ({
    passes: tirvo.passes,
    text: tirvo.text(),
    link: tirvo.link(),
  }));
  assert.equal(typed.passes.length, 2);
  const link = origins()[1][1] + '#a=' + TWO_PASSES.join(',');
  assert.equal(typed.link, link);
  for (const [, url] of origins()) {
    const address = url + '#a=' + TWO_PASSES.join(',');
    await open(session, address, TWO_PASSES.length + 1);
    const opened = await session.execute(() => ({ passes: tirvo.passes, text: tirvo.text() }));
    assert.deepEqual(opened.passes, typed.passes, `the passes of ${address}`);
    assert.equal(opened.text, typed.text, `the text of ${address}`);
  }
});

test('served: the service worker serves a reload with the server gone', async () => {
  await open(session, server.url);
  const first = await session.execute(() => tirvo.text());
  await session.waitFor(() => navigator.serviceWorker.controller !== null, {
    timeout: WAIT_TIMEOUT,
    what: 'the service worker to take over the page',
  });
  server.served.length = 0;
  server.refusing = true;
  try {
    await session.refresh();
    await session.waitFor(() => window.tirvo && tirvo.waits >= 1, {
      timeout: WAIT_TIMEOUT,
      what: 'the first question after the reload',
    });
    const seen = await session.execute(() => ({
      text: tirvo.text(),
      controlled: navigator.serviceWorker.controller !== null,
    }));
    assert.equal(seen.text, first, 'the text at the first question');
    assert.ok(seen.controlled, "the reloaded page is the worker's");
    assert.deepEqual(
      server.served.filter((name) => name !== 'sw.js'),
      [],
      'files asked of the server',
    );
  } finally {
    server.refusing = false;
  }
});
