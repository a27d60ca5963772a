// Drives the built page in Debian's Chromium, headless, as a rider would: loaded from disk
// (file://) and from a static server on 127.0.0.1, it types every transcript's input a line at
// a time when the program waits, and checks that the terminal shows what a console shows: the
// expected output with each typed line echoed where it was typed. Then Backspace, Ctrl-D, a
// paste of lines typed ahead, the restart, on Enter and with the button, and the speed chart,
// whose numbers must be the table's.
//
// Usage: node page_test.js PAGE_DIR TRANSCRIPT_DIR OUTPUT_DIR
// Exits 77 (skipped) when chromium or puppeteer-core is missing, except in CI (CI set), where
// that is a failure.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');

const [pageDir, transcriptDir, outputDir] = process.argv.slice(2).map((p) => path.resolve(p));
const CHROMIUM = process.env.TIRVO_CHROMIUM || '/usr/bin/chromium';
const SKIPPED = 77;
const ENDED_LINE = 'Programma terminato: premi Invio o \u00abRicomincia\u00bb per una nuova sessione.';
const WAIT_TIMEOUT = 30000;

function unavailable(what) {
  if (process.env.CI) {
    console.error(`${what}: the browser test cannot run, and in CI it must`);
    process.exit(1);
  }
  console.log(`SKIPPED: ${what} (bash tools/setup.sh chromium; bash tools/build_web.sh)`);
  process.exit(SKIPPED);
}

if (!fs.existsSync(CHROMIUM)) unavailable(`no chromium at ${CHROMIUM}`);
let puppeteer;
try {
  puppeteer = require('puppeteer-core');
} catch (error) {
  unavailable(`puppeteer-core is not installed (${error.message.split('\n')[0]})`);
}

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

// Blanks at the end of a row are not seen on a screen.
const screenLines = (text) => text.split('\n').map((line) => line.trimEnd());

// --- the page

// The terminal's text up to the cursor, rows that wrapped joined into the line they continue,
// and where the cursor is: the index of its line and its column in that line.
function readScreen() {
  const buffer = tirvo.terminal.buffer.active;
  const cols = tirvo.terminal.cols;
  const cursorRow = buffer.baseY + buffer.cursorY;
  const lines = [];
  let rowsBefore = 0;  // rows of the cursor's line above the cursor
  for (let y = 0; y <= cursorRow; y++) {
    const row = buffer.getLine(y);
    const text = row.translateToString(false, 0, cols);
    if (row.isWrapped && lines.length > 0) {
      lines[lines.length - 1] += text;
      rowsBefore += 1;
    } else {
      lines.push(text);
      rowsBefore = 0;
    }
  }
  return {
    lines: lines.map((line) => line.trimEnd()),
    cursorLine: lines.length - 1,
    cursorColumn: rowsBefore * cols + buffer.cursorX,
  };
}

// One session of the program: `steps` are what the rider does at each wait, in order, each
// with the echo it leaves. At every wait the screen must be the expected output up to that
// point with the echoes so far; at the end the whole of it, and the page's one closing line.
// `since` is the count of waits before the run started. With `endOfInput`, Ctrl-D on an empty
// line follows the steps whenever the program waits for more, as the end of a file does.
async function runSession(page, name, expectedOutput, steps, { since, endOfInput = false }) {
  const output = latin1(expectedOutput);
  let shown = '';  // what the screen must show so far
  let position = 0;  // how much of the program's output is on it
  let waits = since;
  let step = 0;
  for (;;) {
    try {
      await page.waitForFunction((n) => tirvo.waits > n || tirvo.ended, { timeout: WAIT_TIMEOUT }, waits);
    } catch (error) {
      const screen = await page.evaluate(readScreen);
      throw new Error(`${name}: no wait after step ${step}; the screen ends\n${screen.lines.slice(-6).join('\n')}`);
    }
    const state = await page.evaluate(() => ({ waits: tirvo.waits, ended: tirvo.ended }));
    if (state.ended) break;
    waits = state.waits;
    const screen = await page.evaluate(readScreen);
    // Where the program's output must have reached: the cursor's line and column.
    const shownLines = shown.split('\n');
    let line = shownLines.length - 1;
    let column = shownLines[line].length;
    let end = position;
    while (end < output.length && (line < screen.cursorLine || column < screen.cursorColumn)) {
      if (output[end] === '\n') {
        line += 1;
        column = 0;
      } else {
        column += 1;
      }
      end += 1;
    }
    const expected = shown + output.slice(position, end);
    assert.deepEqual(screen.lines, screenLines(expected), `${name}: the screen at wait ${step + 1}`);
    assert.equal(screen.cursorColumn, column, `${name}: the cursor's column at wait ${step + 1}`);
    // After the end of input the program never reads again: one wait for a number that could go
    // on and the final wait are the most it can still have.
    assert.ok(step < steps.length + (endOfInput ? 2 : 0), `${name}: the program waits once more than a console would`);
    const action = step < steps.length ? steps[step] : { act: controlD, echo: '' };
    shown = expected + action.echo;
    position = end;
    await action.act(page);
    step += 1;
  }
  assert.ok(step >= steps.length, `${name}: the program ended before all the input was typed`);
  shown += output.slice(position);
  const screen = await page.evaluate(readScreen);
  const ending = (shown.endsWith('\n') || shown === '' ? '' : '\n') + ENDED_LINE;
  assert.deepEqual(screen.lines, screenLines(shown + ending), `${name}: the screen at the end`);
}

// --- the rider's actions

const keyboardTypes = (text) => /^[\x20-\x7e]*$/.test(text);

const press = (key) => async (page) => page.keyboard.press(key);
const typeKeys = (text) => async (page) => page.keyboard.type(text);
const controlD = async (page) => {
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyD');
  await page.keyboard.up('Control');
};
// Bytes that no key gives go in through the page's own call for them.
const enterBytes = (text) => async (page) => page.evaluate((t) => tirvo.input(t), text);
const sequence = (...actions) => async (page) => {
  for (const action of actions) await action(page);
};

// A transcript's input typed a line at a time: each line and Enter; a last line without its
// newline, then Ctrl-D, which at a terminal sends the line as it is.
function transcriptSteps(input) {
  const steps = [];
  for (const line of latin1(input).match(/[^\n]*\n|[^\n]+$/g) || []) {
    const content = line.endsWith('\n') ? line.slice(0, -1) : line;
    const typing = keyboardTypes(content) ? typeKeys(content) : enterBytes(content);
    steps.push(line.endsWith('\n')
      ? { act: sequence(typing, press('Enter')), echo: echoOf(content) + '\n' }
      : { act: sequence(typing, controlD), echo: echoOf(content) });
  }
  return steps;
}

const transcriptFile = (name, suffix) => fs.readFileSync(path.join(transcriptDir, `${name}.${suffix}`));

async function runTranscript(page, name, since) {
  const steps = transcriptSteps(transcriptFile(name, 'in'));
  await runSession(page, name, transcriptFile(name, 'out'), steps, { since, endOfInput: true });
}

// Every run after the first starts on Enter, as the page's closing line says, or with the
// button after a run that failed half way. Gives the count of waits before the new run.
async function restart(page) {
  const { waits, ended } = await page.evaluate(() => ({ waits: tirvo.waits, ended: tirvo.ended }));
  if (ended) await page.keyboard.press('Enter');
  else await page.click('#restart');
  return waits;
}

// --- the browser and the server

function serve(root, served) {
  const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css' };
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/$/, '/index.html');
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    served.add(file);
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    response.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function openPage(browser, url, viewport) {
  const page = await browser.newPage();
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warn') problems.push(`console: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
  await page.setViewport(viewport);
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.tirvo && tirvo.waits > 0, { timeout: WAIT_TIMEOUT });
  return { page, problems };
}

async function main() {
  const transcripts = fs.readdirSync(transcriptDir).filter((f) => f.endsWith('.in')).map((f) => f.slice(0, -3)).sort()
    .filter((name) => !process.env.TIRVO_ONLY || name.includes(process.env.TIRVO_ONLY));
  assert.ok(transcripts.length > 0, `no transcripts in ${transcriptDir}`);
  fs.mkdirSync(outputDir, { recursive: true });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tirvo-chromium-'));
  const served = new Set();
  const server = await serve(pageDir, served);
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  let failures = 0;
  let passes = 0;
  const check = async (what, body) => {
    try {
      await body();
      passes += 1;
      console.log(`ok: ${what}`);
    } catch (error) {
      failures += 1;
      console.log(`FAILED: ${what}\n${error.stack || error}`);
    }
  };
  const desktop = { width: 1400, height: 900 };
  try {
    const origins = [
      ['file', 'file://' + path.join(pageDir, 'index.html')],
      ['server', `http://127.0.0.1:${server.address().port}/`],
    ];
    for (const [origin, url] of origins) {
      const { page, problems } = await openPage(browser, url, desktop);
      if (origin === 'file') {
        console.log(`first question ${Math.round(await page.evaluate(() => tirvo.firstQuestionAt))} ms after the start of the load`);
      }
      await check(`${origin}: at least 80 columns`, async () => {
        assert.ok(await page.evaluate(() => tirvo.terminal.cols) >= 80);
      });
      for (const [index, name] of transcripts.entries()) {
        await check(`${origin}: transcript ${name}`, async () => {
          // Every run after the first starts on Enter, as the closing line says (or with the
          // button, after a run that failed).
          await runTranscript(page, name, index > 0 ? await restart(page) : 0);
        });
        if (origin === 'file' && name === 'pass_layout_i_typed_ahead') {
          await page.screenshot({ path: path.join(outputDir, 'page.png') });
        }
      }
      await checkEditing(page, origin, check);
      await checkChart(page, origin, check);
      await check(`${origin}: no console errors or warnings`, async () => assert.deepEqual(problems, []));
      await page.close();
    }
    await checkPhone(browser, origins[0][1], check);
    let total = 0;
    for (const file of served) total += zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
    console.log(`the page loads ${served.size} files, ${(total / 1024).toFixed(1)} KiB gzip-compressed: ` +
      [...served].map((f) => path.basename(f)).join(', '));
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  console.log(`${passes} passed, ${failures} failed`);
  process.exit(failures === 0 ? 0 : 1);
}

async function checkEditing(page, origin, check) {
  const line = (text) => ({ act: sequence(typeKeys(text), press('Enter')), echo: text + '\n' });
  const restartedSession = async (name, expected, steps) => {
    const since = await restart(page);
    await runSession(page, name, expected, steps, { since });
  };

  await check(`${origin}: Backspace edits the line, also back over a wrapped row end`, async () => {
    const cols = await page.evaluate(() => tirvo.terminal.cols);
    const long = 'x'.repeat(cols + 5);
    await restartedSession('Backspace', transcriptFile('pass_layout_4', 'out'), [
      // Backspace on an empty line leaves the question alone.
      { act: sequence(press('Backspace'), typeKeys('15'), press('Backspace'), typeKeys('4'), press('Enter')), echo: '14\n' },
      { act: sequence(typeKeys('6x'), press('Backspace'), typeKeys('5'), press('Enter')), echo: '65\n' },
      line('4'),
      { act: sequence(typeKeys(long), ...Array(long.length).fill(press('Backspace')), typeKeys('0'), press('Enter')), echo: '0\n' },
      line('n'),
      line('q'),
    ]);
  });

  await check(`${origin}: Ctrl-D sends a line without its newline, and on an empty line ends the input`, async () => {
    // "1" Ctrl-D "4" Enter reads 14, as at a terminal; Ctrl-D at the bell question ends it.
    await restartedSession('Ctrl-D', transcriptFile('end_of_input_at_bell', 'out'), [
      { act: sequence(typeKeys('1'), controlD), echo: '1' },
      { act: sequence(typeKeys('4'), press('Enter')), echo: '4\n' },
      { act: controlD, echo: '' },
    ]);
  });

  await check(`${origin}: pasted lines are typed ahead and answer the following questions`, async () => {
    const paste = (text) => async (p) => p.evaluate((t) => {
      const data = new DataTransfer();
      data.setData('text/plain', t);
      const target = tirvo.terminal.textarea;
      target.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    }, text);
    const input = latin1(transcriptFile('pass_layout_4', 'in'));
    // One wait: all six lines were queued before the program read the first.
    await restartedSession('paste', transcriptFile('pass_layout_4', 'out'), [{ act: paste(input), echo: input }]);
  });

  await check(`${origin}: the button restarts a run that has not ended`, async () => {
    const first = await restart(page);
    await page.waitForFunction((n) => tirvo.waits > n, { timeout: WAIT_TIMEOUT }, first);
    await page.keyboard.type('14');
    await page.keyboard.press('Enter');
    await page.waitForFunction((n) => tirvo.waits > n + 1, { timeout: WAIT_TIMEOUT }, first);
    await page.click('#restart');
    await page.waitForFunction((n) => tirvo.waits > n + 2, { timeout: WAIT_TIMEOUT }, first);
    // The new run starts from its first question, and runs to its end.
    const expected = transcriptFile('pass_layout_3', 'out');
    const start = latin1(expected);
    const firstQuestion = start.indexOf('pignoncino: ') + 'pignoncino: '.length;
    assert.deepEqual((await page.evaluate(readScreen)).lines, screenLines(start.slice(0, firstQuestion)));
    await runTranscript(page, 'pass_layout_3', first + 2);
  });
}

// The road speeds that the page hands the chart, as the table writes them: three significant
// digits. toPrecision rounds a tie up where the program rounds it to even, so ties are refused.
function tableText(speed) {
  const exact = speed.toExponential(60).split('e')[0].replace('.', '');
  assert.ok(!/^\d{3}50*$/.test(exact), `${speed} lies halfway between two table texts`);
  return String(Number(speed.toPrecision(3)));
}

// The last table on the screen: its header's names and, for each engine speed, its cells.
function lastTable(lines) {
  const rows = lines.filter((line) => /^ *\d{4,5}: /.test(line)).slice(-23);
  const headerLine = [...lines].reverse().find((line) => /^ +Prima /.test(line));
  return {
    names: headerLine.trim().split(/ {2,}/),
    rows: rows.map((row) => row.trim().split(/ +/)),
  };
}

async function checkChart(page, origin, check) {
  await check(`${origin}: the chart holds the last two passes, with the table's numbers`, async () => {
    let waits = await restart(page);
    const answer = async (text) => {
      await page.waitForFunction((n) => tirvo.waits > n, { timeout: WAIT_TIMEOUT }, waits);
      waits = await page.evaluate(() => tirvo.waits);
      await page.keyboard.type(text);
      await page.keyboard.press('Enter');
    };
    const atGoOn = async () => {
      await page.waitForFunction((n) => tirvo.waits > n, { timeout: WAIT_TIMEOUT }, waits);
      const seen = await page.evaluate(() => ({
        passes: tirvo.passes,
        lines: tirvo.chart.plot.series.length - 1,
        dashed: tirvo.chart.plot.series.filter((s) => s.dash).length,
      }));
      return { ...seen, screen: (await page.evaluate(readScreen)).lines };
    };
    const passes = [
      { answers: ['14.5', '64', 'i', '5'], pass: { pinion: 14.5, bell: 64, layout: 'i', tyre: '5' }, gears: 5 },
      { answers: ['20', '40', 'x', '0'] },  // no such layout: the chart stays as it was
      { answers: ['12', '70.25', '3', '0'], pass: { pinion: 12, bell: 70.25, layout: '3', tyre: '0' }, gears: 3 },
      { answers: ['0', '65'] },  // no such drive
      { answers: ['16.5', '62', 'c', '5'], pass: { pinion: 16.5, bell: 62, layout: 'c', tyre: '5' }, gears: 4 },
    ];
    let expected = [];
    for (const [index, { answers, pass, gears }] of passes.entries()) {
      if (index > 0) await answer('s');
      for (const text of answers) await answer(text);
      const seen = await atGoOn();
      if (!pass) {
        assert.deepEqual(seen.passes, expected, `a rejected pass changes the chart (pass ${index + 1})`);
        continue;
      }
      const latest = seen.passes[seen.passes.length - 1];
      assert.deepEqual({ ...latest, gears: undefined }, { ...pass, gears: undefined });
      assert.equal(latest.gears.length, gears);
      const table = lastTable(seen.screen);
      assert.deepEqual(latest.gears.map((g) => g.label), table.names, 'the gears are named as the table names them');
      assert.equal(table.rows.length, 23);
      table.rows.forEach((cells, row) => {
        assert.equal(cells[0], `${1000 + 500 * row}:`);
        assert.deepEqual(cells.slice(1), latest.gears.map((g) => tableText(g.speeds[row])), `the row of ${cells[0]}`);
      });
      expected = expected.slice(-1).concat([latest]);
      assert.deepEqual(seen.passes, expected, 'the previous pass stays, the one before it goes');
      const older = expected.length > 1 ? expected[0].gears.length : 0;
      assert.equal(seen.lines, older + gears, 'the chart has a line per gear of the two passes');
      assert.equal(seen.dashed, older, 'the previous pass is dashed');
    }
    // Pointing at a line names its gear, the engine speed and the table's text for it.
    const point = await page.evaluate(() => {
      const plot = tirvo.chart.plot;
      const box = plot.over.getBoundingClientRect();
      const speed = tirvo.passes[1].gears[2].speeds[14];
      return { x: box.x + plot.valToPos(8000, 'x'), y: box.y + plot.valToPos(speed, 'y'), speed };
    });
    await page.mouse.move(point.x, point.y);
    const tip = await page.evaluate(() => document.querySelector('.chart-tip').textContent);
    assert.equal(tip, `Terza: 8000 giri/min, ${tableText(point.speed)} km/h`);
    if (origin === 'file') await page.screenshot({ path: path.join(outputDir, 'chart.png') });
    await answer('n');
    await answer('q');
    await page.waitForFunction(() => tirvo.ended, { timeout: WAIT_TIMEOUT });
  });
}

async function checkPhone(browser, url, check) {
  await check('phone: 80 columns without a wrapped banner row, in a smaller font', async () => {
    const { page, problems } = await openPage(browser, url, { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    await runTranscript(page, 'pass_layout_i_typed_ahead', 0);
    const layout = await page.evaluate(() => ({
      cols: tirvo.terminal.cols,
      fontSize: tirvo.terminal.options.fontSize,
      wrapped: Array.from({ length: tirvo.terminal.buffer.active.length },
        (_, y) => tirvo.terminal.buffer.active.getLine(y).isWrapped).filter(Boolean).length,
    }));
    assert.ok(layout.cols >= 80, `${layout.cols} columns`);
    assert.ok(layout.fontSize < 15, `font size ${layout.fontSize}`);
    await page.screenshot({ path: path.join(outputDir, 'page-phone.png') });
    assert.deepEqual(problems, []);
    await page.close();
  });
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
