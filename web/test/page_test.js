// Drives the built page in Debian's Chromium, headless, as a rider would: loaded from disk
// (file://) and from a static server on 127.0.0.1, it types every transcript's input a line at
// a time when the program waits, and checks that the console shows what a console shows: the
// expected output with each typed line echoed where it was typed. Then editing, Ctrl-D, a paste
// of lines typed ahead, the restart, on Enter and with the button, and the speed chart, whose
// numbers must be the table's. In three phone views it answers through a phone keyboard's
// composition and the answer buttons, and checks what a rider needs there: the font, unbroken
// lines, the field on screen, the number pad, scrolling by touch. Then the live region, Tab, the
// contrast of every text and chart line, and a paste of 300 passes that must not freeze the page.
//
// Usage: node page_test.js PAGE_DIR TRANSCRIPT_DIR OUTPUT_DIR VERSION
// VERSION replaces @TIRVO_VERSION@ in the expected outputs. Exits 77 (skipped) when chromium or
// puppeteer-core is missing, except in CI (CI set), where that is a failure.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');

const { launch, checks, requirePuppeteer } = require('./browser.js');

const [pageDir, transcriptDir, outputDir] = process.argv.slice(2, 5).map((p) => path.resolve(p));
const version = process.argv[5] || '';
const ENDED_LINE =
  'Programma terminato: premi Invio o \u00abRicomincia\u00bb per una nuova sessione.';
const WAIT_TIMEOUT = 30000;
const COLUMNS = 80;
const MAX_PAGE_BYTES = 120 * 1024;
// The page's policy is at least this strict.
const POLICY = {
  'default-src': ["'self'"],
  'script-src': ["'self'", "'wasm-unsafe-eval'"],
  'style-src': ["'self'", "'unsafe-inline'"],
  'connect-src': ["'self'", 'data:'],
};

const REMEDY = 'bash tools/setup.sh chromium; bash tools/build_web.sh';
const puppeteer = requirePuppeteer(REMEDY);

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
  const bytes = fs.readFileSync(path.join(transcriptDir, `${name}.${suffix}`));
  return suffix === 'out' ? latin1(bytes).replaceAll('@TIRVO_VERSION@', version) : latin1(bytes);
};

// --- the page

// What the page shows and asks at a wait.
function pageState() {
  const field = document.getElementById('line');
  return {
    waits: tirvo.waits,
    ended: tirvo.ended,
    question: tirvo.question,
    text: tirvo.text(),
    label: field.getAttribute('aria-label'),
    inputMode: field.inputMode,
    enterKeyHint: field.enterKeyHint,
    answers: [...document.querySelectorAll('#answers button')].map((b) => b.dataset.answer),
  };
}

// One session of the program: `steps` are what the rider does at each wait, in order, each
// with the echo it leaves. At every wait the console must show the expected output up to that
// point with the echoes so far, and the field be labelled by the question then on screen; at the
// end the whole of it, and the page's one closing line. `since` is the count of waits before the
// run started. With `endOfInput`, Ctrl-D on an empty line follows the steps whenever the program
// waits for more, as the end of a file does. `atWait` checks the page at each wait.
async function runSession(page, name, output, steps, { since, endOfInput = false, atWait }) {
  let shown = ''; // what the console must show so far
  let position = 0; // how much of the program's output is in it
  let waits = since;
  let step = 0;
  for (;;) {
    try {
      await page.waitForFunction(
        (n) => tirvo.waits > n || tirvo.ended,
        { timeout: WAIT_TIMEOUT },
        waits,
      );
    } catch (error) {
      const text = await page.evaluate(() => tirvo.text());
      throw new Error(`${name}: no wait after step ${step}; the text ends\n${text.slice(-400)}`);
    }
    const state = await page.evaluate(pageState);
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
    if (atWait) await atWait(state, at);
    // After the end of input the program never reads again: one wait for a number that could go
    // on and the final wait are the most it can still have.
    assert.ok(
      step < steps.length + (endOfInput ? 2 : 0),
      `${name}: the program waits once more than a console would`,
    );
    const action = step < steps.length ? steps[step] : { act: controlD, echo: '' };
    shown = state.text + action.echo;
    position += written.length;
    await action.act(page, state);
    step += 1;
  }
  assert.ok(step >= steps.length, `${name}: the program ended before all the input was typed`);
  shown += output.slice(position);
  const ending = (shown.endsWith('\n') || shown === '' ? '' : '\n') + ENDED_LINE;
  assert.equal(
    await page.evaluate(() => tirvo.text()),
    shown + ending,
    `${name}: the text at the end`,
  );
}

// --- the rider's actions

const keyboardTypes = (text) => /^[\x20-\x7e]*$/.test(text);

const press = (key) => async (page) => page.keyboard.press(key);
// Typed keys go to the field, which has kept the focus since the first question.
const typeKeys = (text) => async (page) => {
  assert.ok(await page.evaluate(() => document.activeElement.id === 'line'), 'the field has focus');
  await page.keyboard.type(text);
};
// A paste into the field, as the clipboard gives it, line ends and all.
const paste = (text) => async (page) =>
  page.evaluate((t) => {
    const data = new DataTransfer();
    data.setData('text/plain', t);
    document
      .getElementById('line')
      .dispatchEvent(
        new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }),
      );
  }, text);
const controlD = async (page) => {
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyD');
  await page.keyboard.up('Control');
};
// Bytes that no key gives go in through the page's own call for them.
const enterBytes = (text) => async (page) => page.evaluate((t) => tirvo.input(t), text);
const sequence =
  (...actions) =>
  async (page, state) => {
    for (const action of actions) await action(page, state);
  };

// A transcript's input typed a line at a time: each line and Enter; a last line without its
// newline, then Ctrl-D, which at a console sends the line as it is. `answer` types a line.
function transcriptSteps(input, answer = (line) => sequence(typeKeys(line), press('Enter'))) {
  const steps = [];
  for (const line of input.match(/[^\n]*\n|[^\n]+$/g) || []) {
    const content = line.endsWith('\n') ? line.slice(0, -1) : line;
    if (line.endsWith('\n') && keyboardTypes(content)) {
      steps.push({ act: answer(content), echo: content + '\n' });
    } else if (line.endsWith('\n')) {
      steps.push({ act: enterBytes(line), echo: echoOf(content) + '\n' });
    } else {
      const typing = keyboardTypes(content) ? typeKeys(content) : enterBytes(content);
      steps.push({ act: sequence(typing, controlD), echo: echoOf(content) });
    }
  }
  return steps;
}

async function runTranscript(page, name, since, options = {}) {
  const steps = transcriptSteps(transcriptFile(name, 'in'), options.answer);
  await runSession(page, name, transcriptFile(name, 'out'), steps, {
    since,
    endOfInput: true,
    ...options,
  });
}

// Every run after the first starts on Enter, as the page's closing line says, or with the
// button after a run that failed half way. Gives the count of waits before the new run.
async function restart(page) {
  const { waits, ended } = await page.evaluate(() => ({ waits: tirvo.waits, ended: tirvo.ended }));
  if (ended) {
    await page.evaluate(() => tirvo.focus());
    await page.keyboard.press('Enter');
  } else {
    await page.click('#restart');
  }
  return waits;
}

// --- the browser and the server

function serve(root, served) {
  const types = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript',
    '.css': 'text/css',
  };
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(
      /^\/$/,
      '/index.html',
    );
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    served.add(file);
    response.writeHead(200, {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
    });
    response.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function openPage(browser, url, viewport) {
  const page = await browser.newPage();
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warn') {
      problems.push(`console: ${message.text()}`);
    }
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
  await page.evaluateOnNewDocument(() => {
    document.addEventListener('securitypolicyviolation', (event) =>
      console.error(`policy: ${event.violatedDirective} ${event.blockedURI}`),
    );
  });
  await page.setViewport(viewport);
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.tirvo && tirvo.waits > 0, { timeout: WAIT_TIMEOUT });
  // The field has focus at the first question.
  await page.waitForFunction(() => document.activeElement.id === 'line', { timeout: WAIT_TIMEOUT });
  return { page, problems };
}

async function main() {
  const transcripts = fs
    .readdirSync(transcriptDir)
    .filter((f) => f.endsWith('.in'))
    .map((f) => f.slice(0, -3))
    .sort()
    .filter((name) => !process.env.TIRVO_ONLY || name.includes(process.env.TIRVO_ONLY));
  assert.ok(transcripts.length > 0, `no transcripts in ${transcriptDir}`);
  fs.mkdirSync(outputDir, { recursive: true });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tirvo-chromium-'));
  const served = new Set();
  const server = await serve(pageDir, served);
  const browser = await launch(puppeteer, profile);
  const { check, summary } = checks();
  const desktop = { width: 1400, height: 900 };
  try {
    const origins = [
      ['file', 'file://' + path.join(pageDir, 'index.html')],
      ['server', `http://127.0.0.1:${server.address().port}/`],
    ];
    for (const [origin, url] of origins) {
      const { page, problems } = await openPage(browser, url, desktop);
      if (origin === 'file') {
        const at = await page.evaluate(() => tirvo.firstQuestionAt);
        console.log(`first question ${Math.round(at)} ms after the start of the load`);
      }
      await check(`${origin}: the policy in the page's meta tag`, async () => {
        const policy = await page.evaluate(
          () => document.querySelector('meta[http-equiv="Content-Security-Policy"]').content,
        );
        const directives = Object.fromEntries(
          policy
            .split(';')
            .map((d) => d.trim().split(/\s+/))
            .map(([name, ...values]) => [name, values]),
        );
        for (const [name, allowed] of Object.entries(POLICY)) {
          assert.ok(directives[name], `no ${name}`);
          for (const value of directives[name])
            assert.ok(allowed.includes(value), `${name} ${value}`);
        }
      });
      for (const [index, name] of transcripts.entries()) {
        await check(`${origin}: transcript ${name}`, async () => {
          await runTranscript(page, name, index > 0 ? await restart(page) : 0);
        });
      }
      await checkEditing(page, origin, check);
      await checkChart(page, origin, check);
      if (origin === 'file') {
        await checkAccess(page, 'desktop', check);
        await checkLongPaste(page, check);
      }
      await check(`${origin}: no console errors or warnings`, async () =>
        assert.deepEqual(problems, []),
      );
      await page.close();
    }
    const phones = [
      ['phone 360x640', { width: 360, height: 640 }],
      ['phone 390x844', { width: 390, height: 844 }],
      ['phone 844x390', { width: 844, height: 390 }],
    ];
    for (const [view, size] of phones) {
      await checkPhone(browser, origins[0][1], view, size, check);
    }
    let total = 0;
    for (const file of served) total += zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
    console.log(
      `the page loads ${served.size} files, ${(total / 1024).toFixed(1)} KiB gzip-compressed: ` +
        [...served].map((f) => path.basename(f)).join(', '),
    );
    await check(`the page is at most ${MAX_PAGE_BYTES / 1024} KiB gzip-compressed`, async () => {
      assert.ok(total <= MAX_PAGE_BYTES, `${total} bytes`);
    });
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  process.exit(summary());
}

async function checkEditing(page, origin, check) {
  const line = (text) => ({ act: sequence(typeKeys(text), press('Enter')), echo: text + '\n' });
  const restartedSession = async (name, expected, steps) => {
    const since = await restart(page);
    await runSession(page, name, expected, steps, { since });
  };

  await check(
    `${origin}: the field edits the line, Backspace over a line wider than the field`,
    async () => {
      const long = 'x'.repeat(COLUMNS + 5);
      await restartedSession('Backspace', transcriptFile('pass_layout_4', 'out'), [
        // Backspace on an empty line leaves the question alone.
        {
          act: sequence(
            press('Backspace'),
            typeKeys('15'),
            press('Backspace'),
            typeKeys('4'),
            press('Enter'),
          ),
          echo: '14\n',
        },
        {
          act: sequence(typeKeys('6x'), press('Backspace'), typeKeys('5'), press('Enter')),
          echo: '65\n',
        },
        line('4'),
        {
          act: sequence(
            typeKeys(long),
            ...Array(long.length).fill(press('Backspace')),
            typeKeys('0'),
            press('Enter'),
          ),
          echo: '0\n',
        },
        line('n'),
        line('q'),
      ]);
    },
  );

  await check(
    `${origin}: Ctrl-D sends a line without its newline, and on an empty line ends the input`,
    async () => {
      // "1" Ctrl-D "4" Enter reads 14, as at a console; Ctrl-D at the bell question ends it.
      await restartedSession('Ctrl-D', transcriptFile('end_of_input_at_bell', 'out'), [
        { act: sequence(typeKeys('1'), controlD), echo: '1' },
        { act: sequence(typeKeys('4'), press('Enter')), echo: '4\n' },
        { act: controlD, echo: '' },
      ]);
    },
  );

  await check(
    `${origin}: pasted lines are typed ahead and answer the following questions`,
    async () => {
      const input = transcriptFile('pass_layout_4', 'in');
      // One wait: all six lines were queued before the program read the first. Line ends of any
      // kind end a line.
      const [first, second, ...rest] = input.split('\n');
      await restartedSession('paste', transcriptFile('pass_layout_4', 'out'), [
        { act: paste(`${first}\r\n${second}\r${rest.join('\n')}`), echo: input },
      ]);
    },
  );

  await check(`${origin}: the button restarts a run that has not ended`, async () => {
    const first = await restart(page);
    await page.waitForFunction((n) => tirvo.waits > n, { timeout: WAIT_TIMEOUT }, first);
    await page.keyboard.type('14');
    await page.keyboard.press('Enter');
    await page.waitForFunction((n) => tirvo.waits > n + 1, { timeout: WAIT_TIMEOUT }, first);
    await page.click('#restart');
    await page.waitForFunction((n) => tirvo.waits > n + 2, { timeout: WAIT_TIMEOUT }, first);
    // The new run starts from its first question, with the field's focus, and runs to its end.
    const start = transcriptFile('pass_layout_3', 'out');
    const firstQuestion = start.indexOf('pignoncino: ') + 'pignoncino: '.length;
    assert.equal(await page.evaluate(() => tirvo.text()), start.slice(0, firstQuestion));
    await runTranscript(page, 'pass_layout_3', first + 2);
  });
}

// The last table in the text: its header's names and, for each engine speed, its cells.
function lastTable(text) {
  const lines = text.split('\n');
  const rows = lines.filter((line) => /^ *\d{4,5}: /.test(line)).slice(-23);
  const headerLine = [...lines].reverse().find((line) => /^ +Prima /.test(line));
  return {
    names: headerLine.trim().split(/ {2,}/),
    rows: rows.map((row) => row.trim().split(/ +/)),
  };
}

async function checkChart(page, origin, check) {
  await check(
    `${origin}: the chart holds the last two passes, with the table's numbers`,
    async () => {
      let waits = await restart(page);
      const answer = async (text) => {
        await page.waitForFunction((n) => tirvo.waits > n, { timeout: WAIT_TIMEOUT }, waits);
        waits = await page.evaluate(() => tirvo.waits);
        await page.keyboard.type(text);
        await page.keyboard.press('Enter');
      };
      const atGoOn = async () => {
        await page.waitForFunction((n) => tirvo.waits > n, { timeout: WAIT_TIMEOUT }, waits);
        // Redraws wait for the next frame.
        await page.waitForFunction(() => tirvo.chart && !tirvo.chart.pending, {
          timeout: WAIT_TIMEOUT,
        });
        return page.evaluate(() => ({
          passes: tirvo.passes,
          text: tirvo.text(),
          strokes: tirvo.chart.plot.series.slice(1).map((s) => s._stroke || s.stroke),
          dashed: tirvo.chart.plot.series.filter((s) => s.dash).length,
          description: document.querySelector('#chart [role="img"]').getAttribute('aria-label'),
        }));
      };
      const passes = [
        {
          answers: ['12', '70.25', '3', '0'],
          pass: { pinion: 12, bell: 70.25, layout: '3', tyre: '0' },
          gears: 3,
        },
        { answers: ['20', '40', 'x', '0'] }, // no such layout: the chart stays as it was
        {
          answers: ['14.5', '64', 'i', '5'],
          pass: { pinion: 14.5, bell: 64, layout: 'i', tyre: '5' },
          gears: 5,
        },
        { answers: ['0', '65'] }, // no such drive
        {
          answers: ['16.5', '62', 'c', '5'],
          pass: { pinion: 16.5, bell: 62, layout: 'c', tyre: '5' },
          gears: 4,
        },
      ];
      let expected = [];
      let seen;
      for (const [index, { answers, pass, gears }] of passes.entries()) {
        if (index > 0) await answer('s');
        for (const text of answers) await answer(text);
        seen = await atGoOn();
        if (!pass) {
          assert.deepEqual(
            seen.passes,
            expected,
            `a rejected pass changes the chart (pass ${index + 1})`,
          );
          continue;
        }
        const latest = seen.passes[seen.passes.length - 1];
        for (const [key, value] of Object.entries(pass)) assert.equal(latest[key], value, key);
        assert.equal(latest.gears.length, gears);
        // The title's drive is the listing's.
        const drive = seen.text.match(
          /Hai scelto la primaria (\S+)\/(\S+)\. \n(?![\s\S]*Hai scelto)/,
        );
        assert.ok(latest.title.startsWith(`Primaria ${drive[1]}/${drive[2]}, `), latest.title);
        const table = lastTable(seen.text);
        assert.deepEqual(
          latest.gears.map((g) => g.name),
          table.names,
          'the gears are named as the table names them',
        );
        assert.equal(table.rows.length, latest.rpms.length);
        table.rows.forEach((cells, row) => {
          assert.equal(cells[0], `${latest.rpms[row]}:`);
          assert.deepEqual(
            cells.slice(1),
            latest.gears.map((g) => g.cells[row]),
            `the row of ${cells[0]}`,
          );
          // Each speed is the value its cell shows, to three significant digits.
          for (const gear of latest.gears) {
            const speed = gear.speeds[row];
            assert.ok(
              Math.abs(speed - Number(gear.cells[row])) <= speed * 0.005,
              `${speed} shown as ${gear.cells[row]}`,
            );
          }
        });
        expected = expected.slice(-1).concat([latest]);
        assert.deepEqual(seen.passes, expected, 'the previous pass stays, the one before it goes');
        const older = expected.length > 1 ? expected[0].gears.length : 0;
        assert.equal(
          seen.strokes.length,
          older + gears,
          'the chart has a line per gear of the two passes',
        );
        assert.equal(seen.dashed, older, 'the previous pass is dashed');
        for (const shown of expected)
          assert.ok(seen.description.includes(shown.title), seen.description);
      }
      // The colour follows the physical gear: the short fourth of "i" (its fifth column) and of "c"
      // (its fourth), not the fourth of "i".
      const [layoutI, layoutC] = seen.passes;
      assert.equal(layoutI.gears[4].gear, layoutC.gears[3].gear);
      assert.notEqual(layoutI.gears[3].gear, layoutC.gears[3].gear);
      assert.equal(seen.strokes[4], seen.strokes[5 + 3], 'the short fourth has one colour');
      assert.notEqual(seen.strokes[3], seen.strokes[5 + 3]);
      // Pointing at a line names its gear, the engine speed and the table's text for it.
      const point = await page.evaluate(() => {
        const plot = tirvo.chart.plot;
        const box = plot.over.getBoundingClientRect();
        const pass = tirvo.passes[1];
        const speed = pass.gears[2].speeds[14];
        return {
          x: box.x + plot.valToPos(pass.rpms[14], 'x'),
          y: box.y + plot.valToPos(speed, 'y'),
          expected: `Terza: ${pass.rpms[14]} giri/min, ${pass.gears[2].cells[14]} km/h`,
        };
      });
      await page.mouse.move(point.x, point.y);
      const tip = await page.evaluate(() => document.querySelector('.chart-tip').textContent);
      assert.equal(tip, point.expected);
      if (origin === 'file') await page.screenshot({ path: path.join(outputDir, 'page.png') });
      await page.mouse.move(1, 1);
      await answer('n');
      await answer('q');
      await page.waitForFunction(() => tirvo.ended, { timeout: WAIT_TIMEOUT });
    },
  );
}

// --- what the rider needs beyond the text

// The contrast of every text on the page with what is behind it, and of every chart line with
// the chart's background, from the computed styles (WCAG's relative luminance).
function contrasts() {
  const parse = (colour) => {
    if (colour.startsWith('#')) {
      const hex = colour.slice(1);
      const channels = hex
        .match(hex.length <= 4 ? /./g : /../g)
        .map((c) => parseInt(c.padEnd(2, c), 16));
      return [channels[0], channels[1], channels[2], channels.length > 3 ? channels[3] / 255 : 1];
    }
    const parts = colour.match(/[\d.]+/g).map(Number);
    return [parts[0], parts[1], parts[2], parts.length > 3 ? parts[3] : 1];
  };
  const over = (top, bottom) =>
    [0, 1, 2].map((i) => top[i] * top[3] + bottom[i] * (1 - top[3])).concat(1);
  const luminance = (colour) => {
    const [r, g, b] = colour.slice(0, 3).map((v) => {
      const s = v / 255;
      return s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const ratio = (a, b) => {
    const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (light + 0.05) / (dark + 0.05);
  };
  const behind = (element) => {
    const layers = [];
    for (let e = element; e; e = e.parentElement) {
      const colour = parse(getComputedStyle(e).backgroundColor);
      if (colour[3] > 0) layers.push(colour);
      if (colour[3] === 1) break;
    }
    return layers.reverse().reduce((below, layer) => over(layer, below), [255, 255, 255, 1]);
  };
  const texts = [];
  for (const element of document.querySelectorAll('body *')) {
    const ownText = [...element.childNodes].some(
      (n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim(),
    );
    if (!ownText && element.id !== 'line') continue;
    if (element.getClientRects().length === 0) continue;
    const background = behind(element);
    const colour = over(parse(getComputedStyle(element).color), background);
    texts.push({
      text: (element.textContent || element.id).trim().slice(0, 50),
      ratio: ratio(colour, background),
    });
  }
  const lines = [];
  if (tirvo.chart && tirvo.chart.plot) {
    const background = behind(tirvo.chart.plot.root);
    for (const series of tirvo.chart.plot.series.slice(1)) {
      lines.push({
        line: series.label,
        ratio: ratio(over(parse(series._stroke || series.stroke), background), background),
      });
    }
  }
  return { texts, lines };
}

// The live region holds the question, Tab leaves the field, and every text and chart line
// stands out enough from what is behind it.
async function checkAccess(page, view, check) {
  await check(
    `${view}: the live region holds the question, Tab leaves the field, scripts hear of waits and passes`,
    async () => {
      const since = await restart(page);
      await page.waitForFunction((n) => tirvo.waits > n, { timeout: WAIT_TIMEOUT }, since);
      await page.evaluate(() => tirvo.input('14\n65\n'));
      await page.waitForFunction(
        (n) => tirvo.question === 'gearbox_layout' && tirvo.waits > n,
        { timeout: WAIT_TIMEOUT },
        since,
      );
      const seen = await page.evaluate(() => {
        const log = document.getElementById('console');
        return {
          role: log.getAttribute('role'),
          text: log.textContent,
          label: document.getElementById('line').getAttribute('aria-label'),
        };
      });
      assert.equal(seen.role, 'log');
      assert.ok(seen.label.startsWith('Il cambio'), seen.label);
      assert.ok(seen.text.trimEnd().endsWith(seen.label), 'the question is in the live region');
      await page.evaluate(() => tirvo.focus());
      await page.keyboard.press('Tab');
      const reached = [];
      for (let i = 0; i < 8; i++) {
        reached.push(
          await page.evaluate(
            () => document.activeElement.dataset.answer || document.activeElement.id,
          ),
        );
        await page.keyboard.press('Tab');
      }
      assert.notEqual(reached[0], 'line', 'Tab leaves the field');
      assert.equal(reached[0], '3', 'Tab goes to the answers first');
      assert.ok(reached.includes('restart'), `Tab reaches "Ricomincia": ${reached.join(' ')}`);
      // Other scripts hear of each wait and each pass; an answer typed ahead is not waited for.
      await page.evaluate(() => {
        window.heard = [];
        window.addEventListener('tirvo-wait', (e) => heard.push(['wait', e.detail.question]));
        window.addEventListener('tirvo-pass', (e) => heard.push(['pass', e.detail.title]));
        tirvo.input('c\n5\n');
      });
      await page.waitForFunction(() => tirvo.question === 'go_on', { timeout: WAIT_TIMEOUT });
      assert.deepEqual(await page.evaluate(() => heard), [
        ['pass', 'Primaria 14/65, cambio a 4 marce con quarta corta, pneumatico 3.50-10'],
        ['wait', 'go_on'],
      ]);
    },
  );
  await check(`${view}: every text has a contrast of 4.5:1, every chart line 3:1`, async () => {
    await page.waitForFunction(() => tirvo.chart && !tirvo.chart.pending, {
      timeout: WAIT_TIMEOUT,
    });
    await page.evaluate(() => document.getElementById('restart').focus());
    const { texts, lines } = await page.evaluate(contrasts);
    assert.ok(texts.length > 5 && texts.some((t) => t.text.startsWith('Vuoi calcolare')));
    for (const t of texts) assert.ok(t.ratio >= 4.5, `${t.ratio.toFixed(2)}:1 for "${t.text}"`);
    if (view === 'desktop') assert.ok(lines.length > 0, 'no chart lines');
    for (const l of lines)
      assert.ok(l.ratio >= 3, `${l.ratio.toFixed(2)}:1 for the line of ${l.line}`);
    // The end line too.
    await page.evaluate(() => tirvo.input('n\nq\n'));
    await page.waitForFunction(() => tirvo.ended, { timeout: WAIT_TIMEOUT });
    const ended = (await page.evaluate(contrasts)).texts.find((t) =>
      t.text.startsWith('Programma terminato'),
    );
    assert.ok(ended && ended.ratio >= 4.5, JSON.stringify(ended));
  });
}

// 300 passes pasted at once: the page keeps drawing, no task runs longer than 100 ms, and the
// chart ends with the last two. A task's length is the machine's as well as the page's: a paste
// whose longest task is over the limit is pasted once more, and the better of the two counts.
async function checkLongPaste(page, check) {
  const pasteSession = async () => {
    const since = await restart(page);
    await page.waitForFunction((n) => tirvo.waits > n, { timeout: WAIT_TIMEOUT }, since);
    await page.evaluate(() => {
      window.longTasks = [];
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) window.longTasks.push(Math.round(entry.duration));
      }).observe({ type: 'longtask' });
    });
    const input = '14 65 i 0\ns\n'.repeat(299) + '16 62 c 5\n';
    await paste(input)(page);
    await page.waitForFunction(() => tirvo.question === 'go_on' && tirvo.passes.length === 2, {
      timeout: 120000,
    });
    await page.waitForFunction(() => !tirvo.chart.pending, { timeout: WAIT_TIMEOUT });
    await page.evaluate(
      () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 100))),
    );
    const session = await page.evaluate(() => ({
      tasks: window.longTasks,
      layouts: tirvo.passes.map((p) => p.layout),
      tables: tirvo.text().split(' 12000: ').length - 1,
    }));
    assert.equal(session.tables, 300);
    assert.deepEqual(session.layouts, ['i', 'c']);
    await page.evaluate(() => tirvo.input('n\nq\n'));
    await page.waitForFunction(() => tirvo.ended, { timeout: WAIT_TIMEOUT });
    return session.tasks;
  };
  await check('file: a paste of 300 passes leaves no task longer than 100 ms', async () => {
    const longest = (tasks) => Math.max(0, ...tasks);
    let tasks = await pasteSession();
    if (longest(tasks) > 100) {
      const again = await pasteSession();
      if (longest(again) < longest(tasks)) tasks = again;
    }
    assert.ok(longest(tasks) <= 100, `long tasks of ${tasks.join(', ')} ms`);
  });
}

// A phone keyboard types a word by composing it, a letter at a time, then commits it.
const composeKeys = (text) => async (page) => {
  await page.tap('#line');
  const cdp = await page.createCDPSession();
  for (let i = 1; i <= text.length; i++) {
    await cdp.send('Input.imeSetComposition', {
      text: text.slice(0, i),
      selectionStart: i,
      selectionEnd: i,
    });
  }
  if (text !== '') await cdp.send('Input.insertText', { text });
  await cdp.detach();
  await page.keyboard.press('Enter');
};

// A line answered on a phone: with its button where the question offers it, else composed.
const phoneAnswer = (line) => async (page, state) => {
  if (state.answers.includes(line)) await page.tap(`#answers button[data-answer="${line}"]`);
  else await composeKeys(line)(page);
};

// What a rider needs on a phone, at every wait: the field on screen, the number pad at the
// counts, the answers' buttons large enough to tap.
async function phoneWait(page, state, at) {
  const seen = await page.evaluate(() => {
    const field = document.getElementById('line').getBoundingClientRect();
    const view = window.visualViewport;
    return {
      field: { top: field.top, bottom: field.bottom, left: field.left, right: field.right },
      view: { width: view.width, height: view.height },
      buttons: [...document.querySelectorAll('#answers button')].map(
        (b) => b.getBoundingClientRect().height,
      ),
    };
  });
  const { field, view } = seen;
  assert.ok(
    field.top >= 0 && field.bottom <= view.height && field.left >= 0 && field.right <= view.width,
    `${at}: the field is off screen: ${JSON.stringify(seen)}`,
  );
  const count = state.question === 'pinion_teeth' || state.question === 'bell_teeth';
  assert.equal(
    state.inputMode,
    count ? 'decimal' : 'text',
    `${at}: the keyboard for ${state.question}`,
  );
  assert.ok(state.enterKeyHint, `${at}: an enterkeyhint`);
  const offered = { gearbox_layout: ['3', '4', 'c', 'i'], tyre_size: ['0', '5'], go_on: ['s'] };
  assert.deepEqual(state.answers, offered[state.question] || [], `${at}: the answers offered`);
  for (const height of seen.buttons) assert.ok(height >= 44, `${at}: a button ${height} px tall`);
}

// Each line of the console's text on the page: its text, its block and its rows' rectangles.
function consoleLines() {
  const box = document.getElementById('console');
  const lines = [];
  for (const block of box.children) {
    const node = block.firstChild;
    if (!node) continue;
    let at = 0;
    for (const text of node.data.split('\n')) {
      const range = document.createRange();
      range.setStart(node, at);
      range.setEnd(node, at + text.length);
      lines.push({ text, block, rects: [...range.getClientRects()] });
      at += text.length + 1;
    }
  }
  return lines;
}

// The console's layout: the font size, and each line of up to 80 columns on one row, a longer
// one within the box; the page itself never wider than the screen.
function consoleLayout() {
  const box = document.getElementById('console');
  const lines = window.consoleLines();
  const broken = lines.filter(
    (l) => l.text.length <= 80 && new Set(l.rects.map((r) => Math.round(r.top))).size > 1,
  );
  const overflowing = lines.filter(
    (l) => l.text.length > 80 && l.rects.some((r) => r.right > box.getBoundingClientRect().right),
  );
  return {
    fontSizes: [...new Set([...box.children].map((b) => parseFloat(getComputedStyle(b).fontSize)))],
    lines: lines.length,
    broken: broken.map((l) => l.text),
    overflowing: overflowing.map((l) => l.text),
    pageWidth: document.documentElement.scrollWidth,
    screenWidth: window.innerWidth,
  };
}

async function checkPhone(browser, url, view, size, check) {
  const { page, problems } = await openPage(browser, url, {
    ...size,
    deviceScaleFactor: 2,
    isMobile: true,
    hasTouch: true,
  });
  await page.evaluate(`window.consoleLines = ${consoleLines}`);
  const options = { answer: phoneAnswer, atWait: (state, at) => phoneWait(page, state, at) };
  await check(
    `${view}: a session composed on a phone keyboard and tapped on the buttons`,
    async () => {
      await runTranscript(page, 'pass_layout_4', 0, options);
      const layout = await page.evaluate(consoleLayout);
      assert.ok(Math.min(...layout.fontSizes) >= 12, `font sizes ${layout.fontSizes}`);
      assert.ok(layout.lines > 100);
      assert.deepEqual(layout.broken, [], 'lines of up to 80 columns broken');
      assert.deepEqual(layout.overflowing, [], 'long lines wider than the box');
      assert.ok(layout.pageWidth <= layout.screenWidth, `the page is ${layout.pageWidth} px wide`);
    },
  );
  await check(`${view}: a touch drag scrolls back to the first table's header`, async () => {
    const cdp = await page.createCDPSession();
    const box = await page.evaluate(() => {
      const r = document.getElementById('console').getBoundingClientRect();
      return { x: r.left + r.width / 2, top: r.top + 10, bottom: r.bottom - 10 };
    });
    const headerShown = () =>
      page.evaluate(() => {
        const header = window.consoleLines().find((l) => /^ +Prima /.test(l.text));
        const line = header.rects[0];
        const box = document.getElementById('console').getBoundingClientRect();
        return line.top >= box.top && line.bottom <= box.bottom;
      });
    assert.equal(await headerShown(), false, 'the header is on screen before the drag');
    // Drags of half the box's height, so the header cannot be passed over.
    const distance = (box.bottom - box.top) / 2;
    for (let drag = 0; drag < 40 && !(await headerShown()); drag++) {
      const point = (y) => [{ x: box.x, y }];
      await cdp.send('Input.dispatchTouchEvent', {
        type: 'touchStart',
        touchPoints: point(box.top),
      });
      for (let step = 1; step <= 8; step++) {
        await cdp.send('Input.dispatchTouchEvent', {
          type: 'touchMove',
          touchPoints: point(box.top + (distance * step) / 8),
        });
      }
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    }
    assert.equal(await headerShown(), true, 'the header is not on screen after the drags');
    await cdp.detach();
  });
  await check(`${view}: tooth errors, option answers and "s" on the buttons`, async () => {
    await runTranscript(page, 'tooth_errors', await restart(page), options);
  });
  await check(`${view}: the field stays on screen with the keyboard up`, async () => {
    const since = await restart(page);
    await page.waitForFunction((n) => tirvo.waits > n, { timeout: WAIT_TIMEOUT }, since);
    await page.evaluate(() => tirvo.input('14\n65\n4\n0\n'));
    await page.waitForFunction(() => tirvo.question === 'go_on', { timeout: WAIT_TIMEOUT });
    if (view === 'phone 390x844')
      await page.screenshot({ path: path.join(outputDir, 'page-phone.png') });
    // A keyboard takes about half of the screen's height.
    await page.setViewport({
      ...size,
      height: Math.round(size.height / 2),
      deviceScaleFactor: 2,
      isMobile: true,
      hasTouch: true,
    });
    await page.evaluate(
      () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 50))),
    );
    await phoneWait(page, await page.evaluate(pageState), 'keyboard up');
    await page.setViewport({ ...size, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  });
  await checkAccess(page, view, check);
  await check(`${view}: the chart is one tap away`, async () => {
    await page.evaluate(() => tirvo.restart());
    await page.waitForFunction(() => tirvo.waits > 0 && tirvo.question === 'pinion_teeth', {
      timeout: WAIT_TIMEOUT,
    });
    await page.evaluate(() => tirvo.input('14\n65\ni\n0\n'));
    await page.waitForFunction(() => tirvo.question === 'go_on', { timeout: WAIT_TIMEOUT });
    await page.tap('#to-chart');
    await page.waitForFunction(
      () => {
        const chart = document.querySelector('#chart .chart-plot').getBoundingClientRect();
        return chart.top >= 0 && chart.bottom <= window.innerHeight;
      },
      { timeout: 5000 },
    );
    await page.screenshot({ path: path.join(outputDir, `chart-${view.replace(/\W+/g, '-')}.png`) });
  });
  await check(`${view}: no console errors or warnings`, async () => assert.deepEqual(problems, []));
  await page.close();
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
