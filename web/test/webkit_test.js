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
import http from 'node:http';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { KEYS, WEBKIT_DRIVER, findMiniBrowser, startDriver } from './webdriver.js';

const SKIPPED = 77;
const [pageDir, transcriptDir] = process.argv.slice(2, 4).map((p) => path.resolve(p));
const version = process.argv[4] || '';
const ENDED_LINE =
  'Programma terminato: premi Invio o \u00abRicomincia\u00bb per una nuova sessione.';
const FIRST_QUESTION = 'Inserisci il numero dei denti del pignoncino: ';
const WAIT_TIMEOUT = 30000;
// Two passes for the chart and the link: the go-on answer "s" between them.
const TWO_PASSES = ['14', '65', 'i', '0', 's', '16', '62', 'c', '5'];

// Ends a test that cannot run: skipped (77) on a developer's machine, a failure in CI (CI set).
function unavailable(what) {
  const remedy = 'apt-get install webkit2gtk-driver xvfb';
  if (process.env.CI) {
    console.error(`${what}: the WebKit test cannot run, and in CI it must`);
    process.exit(1);
  }
  console.log(`SKIPPED: ${what} (${remedy})`);
  process.exit(SKIPPED);
}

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

// --- what a console shows

const latin1 = (buffer) => buffer.toString('latin1');

// A typed byte's echo: its ISO 8859-1 character, control bytes as cat -v shows them.
function echoOf(text) {
  let echo = '';
  for (const character of text) {
    const code = character.charCodeAt(0);
    if (code < 0x20 || code === 0x7f) echo += '^' + String.fromCharCode(code ^ 0x40);
    else if (code >= 0x80 && code < 0xa0) echo += 'M-^' + String.fromCharCode((code - 0x80) ^ 0x40);
    else echo += character;
  }
  return echo;
}

const transcriptFile = (name, suffix) => {
  const text = latin1(fs.readFileSync(path.join(transcriptDir, `${name}.${suffix}`)));
  return suffix === 'out' && version ? text.replaceAll('@TIRVO_VERSION@', version) : text;
};

const transcripts = fs
  .readdirSync(transcriptDir)
  .filter((f) => f.endsWith('.in'))
  .map((f) => f.slice(0, -3))
  .sort();
assert.ok(transcripts.length > 0, `no transcripts in ${transcriptDir}`);
assert.ok(
  !transcriptFile(transcripts[0], 'out').includes('@TIRVO_VERSION@'),
  'the expected outputs name no version: give VERSION',
);

// --- the page

// What the page shows and asks at a wait.
function pageState() {
  return {
    waits: tirvo.waits,
    ended: tirvo.ended,
    question: tirvo.question,
    text: tirvo.text(),
    label: document.getElementById('line').getAttribute('aria-label'),
    answers: [...document.querySelectorAll('#answers button')].map((b) => b.dataset.answer),
  };
}

// One session of the program: `steps` are what the rider does at each wait, in order, each with
// the echo it leaves. At every wait the console must show the expected output up to that point
// with the echoes so far; at the end the whole of it, and the page's one closing line. `since` is
// the count of waits before the run started. Ctrl-D on an empty line follows the steps whenever
// the program waits for more, as the end of a file does.
async function runSession(session, name, output, steps, since) {
  let shown = ''; // what the console must show so far
  let position = 0; // how much of the program's output is in it
  let waits = since;
  let step = 0;
  for (;;) {
    await session.waitFor(
      (n) => tirvo.waits > n || tirvo.ended,
      {
        timeout: WAIT_TIMEOUT,
        what: `${name}: a wait after step ${step}`,
      },
      waits,
    );
    const state = await session.execute(pageState);
    if (state.ended) break;
    waits = state.waits;
    const at = `${name}: wait ${step + 1}`;
    assert.equal(state.text.slice(0, shown.length), shown, `${at}: the text so far`);
    const written = state.text.slice(shown.length);
    assert.equal(written, output.slice(position, position + written.length), `${at}: the output`);
    assert.ok(state.question, `${at}: a question waits`);
    if (written !== '') {
      assert.ok(state.text.trimEnd().endsWith(state.label), `${at}: labelled "${state.label}"`);
    }
    // After the end of input the program never reads again: one wait for a number that could go
    // on and the final wait are the most it can still have.
    assert.ok(step < steps.length + 2, `${name}: the program waits once more than a console would`);
    const action = step < steps.length ? steps[step] : { act: controlD, echo: '' };
    shown = state.text + action.echo;
    position += written.length;
    await action.act(session, state);
    step += 1;
  }
  assert.ok(step >= steps.length, `${name}: the program ended before all the input was typed`);
  shown += output.slice(position);
  const ending = (shown.endsWith('\n') || shown === '' ? '' : '\n') + ENDED_LINE;
  assert.equal(await session.execute(() => tirvo.text()), shown + ending, `${name}: at the end`);
}

// --- the rider's actions

const keyboardTypes = (text) => /^[\x20-\x7e]*$/.test(text);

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

// A transcript's input typed a line at a time: each line and Enter; a last line without its
// newline, then Ctrl-D, which at a console sends the line as it is. `answer` gives a line.
function transcriptSteps(input, answer = (line) => typeKeys(line + KEYS.enter)) {
  const steps = [];
  for (const line of input.match(/[^\n]*\n|[^\n]+$/g) || []) {
    const content = line.endsWith('\n') ? line.slice(0, -1) : line;
    if (line.endsWith('\n') && keyboardTypes(content)) {
      steps.push({ act: answer(content), echo: content + '\n' });
    } else if (line.endsWith('\n')) {
      steps.push({ act: enterBytes(line), echo: echoOf(content) + '\n' });
    } else if (keyboardTypes(content)) {
      steps.push({ act: typeKeys(content + KEYS.control + 'd' + KEYS.release), echo: content });
    } else {
      const typing = enterBytes(content);
      steps.push({
        act: async (session) => {
          await typing(session);
          await controlD(session);
        },
        echo: echoOf(content),
      });
    }
  }
  return steps;
}

const runTranscript = (session, name, since, answer) =>
  runSession(
    session,
    name,
    transcriptFile(name, 'out'),
    transcriptSteps(transcriptFile(name, 'in'), answer),
    since,
  );

// A run after the first starts on Enter, as the page's closing line says, or with the button
// after a run that failed half way. Gives the count of waits before the new run.
async function restart(session) {
  const { waits, ended } = await session.execute(() => ({
    waits: tirvo.waits,
    ended: tirvo.ended,
  }));
  if (ended) await typeKeys(KEYS.enter)(session);
  else await (await session.find('#restart')).click();
  return waits;
}

// Opens `url` in the session and waits for the first question, or the `waits`th wait.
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

// --- the server

// The page's folder over http, as a static host serves it; `log` holds what was asked, and
// with `refusing` set the server answers nothing, as when the network is gone.
async function serve(root) {
  const types = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript',
    '.css': 'text/css',
    '.png': 'image/png',
    '.webmanifest': 'application/manifest+json',
  };
  const state = { log: [], refusing: false };
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(
      /^\/$/,
      '/index.html',
    );
    state.log.push(name);
    if (state.refusing) {
      request.socket.destroy();
      return;
    }
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
    });
    response.end(fs.readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  state.url = `http://127.0.0.1:${server.address().port}/`;
  state.close = () => new Promise((resolve) => server.close(resolve));
  return state;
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
    assert.ok(nearest <= 40, `no pixel of the colour of ${gear} at ${rpm} giri/min: ${nearest}`);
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
  await session.waitFor(() => navigator.serviceWorker.controller !== null, {
    timeout: WAIT_TIMEOUT,
    what: 'the service worker to take over the page',
  });
  server.log.length = 0;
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
    assert.ok(seen.text.endsWith(FIRST_QUESTION), `the text ends ${seen.text.slice(-60)}`);
    assert.ok(seen.controlled, "the reloaded page is the worker's");
    assert.deepEqual(
      server.log.filter((name) => name !== '/sw.js'),
      [],
      'files asked of the server',
    );
  } finally {
    server.refusing = false;
  }
});
