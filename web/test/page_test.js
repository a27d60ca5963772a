// Drives the built page in Debian's Chromium, headless, as a rider would: loaded from disk
// (file://) and from a static server on 127.0.0.1, it types every transcript's input a line at
// a time when the program waits, and checks that the console shows what a console shows: the
// expected output with each typed line echoed where it was typed. Then editing, Ctrl-D, a paste
// of lines typed ahead, the restart, on Enter and with the button, and the speed chart, whose
// numbers must be the table's. In three phone views it answers through a phone keyboard's
// composition and the answer buttons, and checks what a rider needs there: the font, unbroken
// lines, the field on screen, the number pad, scrolling by touch. Then the live region, Tab, the
// contrast of every text and chart line, and a paste of 300 passes that must not freeze the page.
// Each test opens a page of its own, which must end it with no console error or warning, no
// page error, no failed request and no violation of the page's policy.
//
// Usage: node [--test-name-pattern=PATTERN] page_test.js PAGE_DIR TRANSCRIPT_DIR OUTPUT_DIR [ENGINE]
// TRANSCRIPT_DIR holds each transcript's NAME.in and its NAME.out with the version in place.
// Screenshots go to OUTPUT_DIR. ENGINE is chromium (the default) or firefox: a check that needs
// what the engine lacks is skipped there, by name. Exits 77 (skipped) when the browser or
// puppeteer-core is missing, except in CI (CI set), where that is a failure.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { CHART_SCRIPT } from '../page/chart_loading.js';
import { COLUMNS, staticMarkup } from '../page/console_text.js';
import {
  ANSWER_LABEL,
  CHART_BEFORE_PASS,
  ENDED_LINE,
  KMH,
  RESTART,
  RPM,
  speedTableName,
} from '../page/texts.js';
import {
  WAIT_TIMEOUT,
  engineNamed,
  fileUrl,
  launch,
  FEATURES,
  needs,
  openPage,
  requirePuppeteer,
  serve,
  waitForWaits,
} from './browser.js';
import {
  pageState,
  runSession as runSessionIn,
  sequence,
  transcriptSteps as stepsOf,
  transcriptsIn,
} from './session.js';
import { measureConsole, measureTables } from './measure.js';
import { watchFirstPaint } from './paint_timing.js';
import { speedTables } from './tables.js';

if (process.argv.length < 5)
  throw new Error('usage: node page_test.js PAGE_DIR TRANSCRIPT_DIR OUTPUT_DIR [ENGINE]');
const [pageDir, transcriptDir, outputDir] = process.argv.slice(2, 5).map((p) => path.resolve(p));
const engine = engineNamed(process.argv[5]);
// The page's policy is at least this strict.
const POLICY = {
  'default-src': ["'self'"],
  'script-src': ["'self'", "'wasm-unsafe-eval'"],
  'style-src': ["'self'", "'unsafe-inline'"],
  'connect-src': ["'self'", 'data:'],
};

const puppeteer = requirePuppeteer(
  `bash tools/setup.sh ${engine.package}; bash tools/build_web.sh`,
  engine,
);

let browser;
let site;
before(async () => {
  browser = await launch(puppeteer, engine);
  site = await serve(pageDir);
});
after(async () => {
  await browser?.close();
  await site?.close();
});
fs.mkdirSync(outputDir, { recursive: true });

// --- what a console shows

const { names: transcripts, file: transcriptFile } = transcriptsIn(transcriptDir);

// The line by which the program echoes the drive, learnt from a transcript whose rider typed a
// known pinion and bell: the first line of its output that holds both. Finds in a text the last
// drive echoed, as the listing writes it ("pinion" and "bell" as typed, and what is between).
function lastDrive(text) {
  const [pinion, bell] = transcriptFile('pass_layout_4', 'in').split('\n');
  const echo = transcriptFile('pass_layout_4', 'out')
    .split('\n')
    .find((line) => line.includes(pinion) && line.indexOf(bell) > line.indexOf(pinion));
  const from = echo.indexOf(pinion);
  const to = echo.indexOf(bell, from + pinion.length);
  const literal = (s) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  const pattern = new RegExp(
    `^${literal(echo.slice(0, from))}(\\S+)${literal(echo.slice(from + pinion.length, to))}` +
      `(\\S+)${literal(echo.slice(to + bell.length))}$`,
    'gm',
  );
  const found = [...text.matchAll(pattern)].at(-1);
  assert.ok(found, `no drive echoed like "${echo}"`);
  return found[0].slice(from, found[0].length - (echo.length - to - bell.length));
}

// --- the page

const DESKTOP = { width: 1400, height: 900 };
const ORIGINS = [
  ['file', () => fileUrl(pageDir)],
  ['server', () => site.url],
];

// A test on a page of its own, opened at `url()` (the field with the focus, the first question
// waiting, the start screen of the page's HTML kept) and closed after it, with `beforeLoad` run in
// the page before its scripts. `body` gets the page and the test's context. `feature` names what
// the test needs of the engine (FEATURES).
function pageTest(name, url, body, { viewport = DESKTOP, beforeLoad, feature } = {}) {
  test(name, feature ? needs(engine, feature) : {}, async (t) => {
    const { page, problems } = await openPage(browser, url(), {
      viewport,
      beforeLoad,
      focused: true,
    });
    try {
      assert.equal(
        await page.evaluate(() => tirvo.prerendered),
        true,
        "the page's HTML held the program's start screen",
      );
      await body(page, t);
      assert.deepEqual(problems, [], 'console errors or warnings');
    } finally {
      await page.close();
    }
  });
}

const waitFor = (page, predicate, argument) =>
  page.waitForFunction(predicate, { timeout: WAIT_TIMEOUT }, argument);
// Until the program waits for the question named `question`.
const question = (page, name) => waitFor(page, (n) => tirvo.waiting && tirvo.question === n, name);
const ended = (page) => waitFor(page, () => tirvo.ended);
// Until the chart has drawn what it was last given; redraws wait for the next frame.
const chartDrawn = (page) => waitFor(page, () => tirvo.chart && !tirvo.chart.pending);
const frame = (page, ms) =>
  page.evaluate(
    (t) => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, t))),
    ms,
  );

// One session of the program in `page` (see session.js's runSession); Ctrl-D ends the input.
const runSession = (page, name, output, steps, options = {}) =>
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

// --- the rider's actions

const press = (key) => async (page) => page.keyboard.press(key);
// Typed keys go to the field, which has kept the focus since the first question.
const typeKeys = (text) => async (page) => {
  assert.ok(await page.evaluate(() => document.activeElement.id === 'line'), 'the field has focus');
  await page.keyboard.type(text);
};
const withControl = (code) => async (page) => {
  await page.keyboard.down('Control');
  await page.keyboard.press(code);
  await page.keyboard.up('Control');
};
const controlD = withControl('KeyD');
// A paste into the field, as the clipboard gives it, line ends and all. Where the engine lets a
// page's paste event carry data, the event alone; elsewhere (Firefox) the clipboard the real way:
// copied from a scratch text area with Ctrl+C (its copy event puts the text in as it is, line
// ends included), pasted into the field with Ctrl+V.
const paste = (text) => async (page) => {
  if (engine.features.includes('cdp')) {
    await page.evaluate((t) => {
      const data = new DataTransfer();
      data.setData('text/plain', t);
      document
        .getElementById('line')
        .dispatchEvent(
          new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }),
        );
    }, text);
    return;
  }
  await page.evaluate((t) => {
    const scratch = document.createElement('textarea');
    scratch.id = 'scratch-copy';
    scratch.value = 'x';
    scratch.addEventListener('copy', (event) => {
      event.clipboardData.setData('text/plain', t);
      event.preventDefault();
    });
    document.body.append(scratch);
    scratch.select();
  }, text);
  await withControl('KeyC')(page);
  await page.evaluate(() => {
    document.getElementById('scratch-copy').remove();
    document.getElementById('line').focus();
  });
  await withControl('KeyV')(page);
};
// Bytes that no key gives go in through the page's own call for them.
const enterBytes = (text) => async (page) => page.evaluate((t) => tirvo.input(t), text);
// A line typed and sent with Enter.
const line = (text) => ({ act: sequence(typeKeys(text), press('Enter')), echo: text + '\n' });

const KEYS = {
  line: (text) => sequence(typeKeys(text), press('Enter')),
  type: typeKeys,
  controlD,
  bytes: enterBytes,
};
// A transcript's input typed a line at a time (see session.js); `answer` types a line.
const transcriptSteps = (input, answer) => stepsOf(input, KEYS, answer);

async function runTranscript(page, name, options = {}) {
  const steps = transcriptSteps(transcriptFile(name, 'in'), options.answer);
  await runSession(page, name, transcriptFile(name, 'out'), steps, {
    endOfInput: true,
    ...options,
  });
}

// "Ricomincia" over a session with answers, and its question answered with its own button.
async function confirmRestart(page) {
  await page.click('#restart');
  await waitFor(page, () => document.getElementById('restart-confirm')?.open);
  await page.click('#restart-confirm button[value="restart"]');
}

// --- from disk and served: the policy, every transcript, editing, the restart

function originTests(origin, url) {
  pageTest(`${origin}: the policy in the page's meta tag`, url, async (page, t) => {
    if (origin === 'file') {
      // For the record; web/tools/page_timing.js measures it.
      const at = await page.evaluate(() => tirvo.firstQuestionAt);
      t.diagnostic(`first question ${Math.round(at)} ms after the start of the load`);
    }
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
      for (const value of directives[name]) assert.ok(allowed.includes(value), `${name} ${value}`);
    }
  });

  for (const name of transcripts) {
    pageTest(`${origin}: transcript ${name}`, url, (page) => runTranscript(page, name));
  }

  pageTest(
    `${origin}: the field edits the line, Backspace over a line wider than the field`,
    url,
    async (page) => {
      const long = 'x'.repeat(COLUMNS + 5);
      await runSession(page, 'Backspace', transcriptFile('pass_layout_4', 'out'), [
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

  pageTest(
    `${origin}: Ctrl-D sends a line without its newline, and on an empty line ends the input`,
    url,
    async (page) => {
      // "1" Ctrl-D "4" Enter reads 14, as at a console; Ctrl-D at the bell question ends it.
      await runSession(page, 'Ctrl-D', transcriptFile('end_of_input_at_bell', 'out'), [
        { act: sequence(typeKeys('1'), controlD), echo: '1' },
        { act: sequence(typeKeys('4'), press('Enter')), echo: '4\n' },
        { act: controlD, echo: '' },
      ]);
    },
  );

  pageTest(
    `${origin}: pasted lines are typed ahead and answer the following questions`,
    url,
    async (page) => {
      const input = transcriptFile('pass_layout_4', 'in');
      // One wait: all six lines were queued before the program read the first. Line ends of any
      // kind end a line.
      const [first, second, ...rest] = input.split('\n');
      await runSession(page, 'paste', transcriptFile('pass_layout_4', 'out'), [
        { act: paste(`${first}\r\n${second}\r${rest.join('\n')}`), echo: input },
      ]);
    },
  );

  pageTest(`${origin}: Enter on the closing line starts a new run`, url, async (page) => {
    await runTranscript(page, 'pass_layout_4');
    const { waits } = await page.evaluate(pageState);
    await page.evaluate(() => tirvo.focus());
    await page.keyboard.press('Enter');
    await runTranscript(page, 'pass_layout_3', { since: waits });
  });

  pageTest(`${origin}: the button restarts a run that has not ended`, url, async (page) => {
    // What a run shows at its first question.
    const start = await page.evaluate(pageState);
    await page.keyboard.type('14');
    await page.keyboard.press('Enter');
    await waitFor(page, (n) => tirvo.waits > n, start.waits);
    await confirmRestart(page);
    await waitFor(page, (n) => tirvo.waits > n + 1, start.waits);
    // The new run starts from its first question, with the field's focus, and runs to its end.
    assert.equal(await page.evaluate(() => tirvo.text()), start.text);
    assert.ok(transcriptFile('pass_layout_3', 'out').startsWith(start.text));
    await runTranscript(page, 'pass_layout_3', { since: start.waits + 1 });
  });
}

// --- the chart

// Passes typed at the go-on questions one after another: each with its answers and, for one the
// program tables, the setup the chart must show and its count of gears.
const PASSES = {
  3: {
    answers: ['12', '70.25', '3', '0'],
    setup: { pinion: 12, bell: 70.25, layout: '3', tyre: '0' },
    gears: 3,
  },
  i: {
    answers: ['14.5', '64', 'i', '5'],
    setup: { pinion: 14.5, bell: 64, layout: 'i', tyre: '5' },
    gears: 5,
  },
  c: {
    answers: ['16.5', '62', 'c', '5'],
    setup: { pinion: 16.5, bell: 62, layout: 'c', tyre: '5' },
    gears: 4,
  },
};
// Passes the program rejects: the chart stays as it was.
const REJECTED = {
  'no such layout': ['20', '40', 'x', '0'],
  'no such drive': ['0', '65'],
};

// The answers of passes one after another: the go-on answer "s" between them.
const passAnswers = (...passes) =>
  passes.flatMap((pass, index) => (index > 0 ? ['s', ...pass] : pass));

// Types `answers` a line at a time at the program's waits, then waits for the go-on question;
// gives what the page and its chart show then.
async function typePasses(page, answers) {
  for (const text of answers) {
    const waits = await page.evaluate(() => tirvo.waits);
    await page.keyboard.type(text);
    await page.keyboard.press('Enter');
    await waitFor(page, (n) => tirvo.waits > n, waits);
  }
  await question(page, 'go_on');
  await chartDrawn(page);
  return page.evaluate(() => ({
    passes: tirvo.passes,
    text: tirvo.text(),
    strokes: tirvo.chart.plot.series.slice(1).map((s) => s._stroke || s.stroke),
    dashed: tirvo.chart.plot.series.filter((s) => s.dash).length,
    description: document.querySelector('#chart [role="img"]').getAttribute('aria-label'),
  }));
}

function chartTests(origin, url) {
  for (const [layout, { answers, setup, gears }] of Object.entries(PASSES)) {
    pageTest(
      `${origin}: the chart draws a pass of layout ${layout} with the table's numbers`,
      url,
      async (page) => {
        const seen = await typePasses(page, answers);
        assert.equal(seen.passes.length, 1);
        const [pass] = seen.passes;
        for (const [key, value] of Object.entries(setup)) assert.equal(pass[key], value, key);
        assert.equal(pass.gears.length, gears);
        // The title's drive is the listing's.
        const drive = lastDrive(seen.text);
        assert.ok(pass.title.includes(drive), `"${pass.title}" for the drive ${drive}`);
        const table = speedTables(seen.text, pass.rpms).at(-1);
        assert.deepEqual(
          pass.gears.map((g) => g.name),
          table.header.trim().split(/ {2,}/),
          'the gears are named as the table names them',
        );
        assert.equal(table.rows.length, pass.rpms.length);
        table.rows.forEach((row, index) => {
          const cells = row.trim().split(/ +/);
          assert.equal(cells[0], `${pass.rpms[index]}:`);
          assert.deepEqual(
            cells.slice(1),
            pass.gears.map((g) => g.cells[index]),
            `the row of ${cells[0]}`,
          );
          // Each speed is the value its cell shows, to three significant digits.
          for (const gear of pass.gears) {
            const speed = gear.speeds[index];
            assert.ok(
              Math.abs(speed - Number(gear.cells[index])) <= speed * 0.005,
              `${speed} shown as ${gear.cells[index]}`,
            );
          }
        });
        assert.equal(seen.strokes.length, gears, 'the chart has a line per gear');
        assert.equal(seen.dashed, 0, 'a pass of its own is not dashed');
        assert.ok(seen.description.includes(pass.title), seen.description);
      },
    );
  }

  for (const [what, answers] of Object.entries(REJECTED)) {
    pageTest(
      `${origin}: a rejected pass (${what}) leaves the chart as it was`,
      url,
      async (page) => {
        const before = await typePasses(page, PASSES.c.answers);
        const seen = await typePasses(page, ['s', ...answers]);
        assert.deepEqual(seen.passes, before.passes);
        assert.deepEqual(seen.strokes, before.strokes);
      },
    );
  }

  pageTest(
    `${origin}: the chart keeps the last two passes, the older one dashed`,
    url,
    async (page) => {
      let expected = [];
      for (const layout of ['3', 'i', 'c']) {
        const { answers } = PASSES[layout];
        const seen = await typePasses(page, expected.length > 0 ? ['s', ...answers] : answers);
        expected = expected.slice(-1).concat([seen.passes.at(-1)]);
        assert.deepEqual(seen.passes, expected, 'the previous pass stays, the one before it goes');
        assert.deepEqual(setupsOf(seen.passes).at(-1), PASSES[layout].setup);
        const older = expected.length > 1 ? expected[0].gears.length : 0;
        assert.equal(
          seen.strokes.length,
          older + PASSES[layout].gears,
          'the chart has a line per gear of the two passes',
        );
        assert.equal(seen.dashed, older, 'the previous pass is dashed');
        for (const shown of expected)
          assert.ok(seen.description.includes(shown.title), seen.description);
      }
    },
  );

  pageTest(
    `${origin}: the chart colours the physical gear: the short fourth of i and c is one colour`,
    url,
    async (page) => {
      const seen = await typePasses(page, passAnswers(PASSES.i.answers, PASSES.c.answers));
      // The short fourth of "i" (its fifth column) and of "c" (its fourth), not the fourth of "i".
      const [layoutI, layoutC] = seen.passes;
      const c = layoutI.gears.length; // where the lines of "c" start
      assert.equal(layoutI.gears[4].gear, layoutC.gears[3].gear);
      assert.notEqual(layoutI.gears[3].gear, layoutC.gears[3].gear);
      assert.equal(seen.strokes[4], seen.strokes[c + 3], 'the short fourth has one colour');
      assert.notEqual(seen.strokes[3], seen.strokes[c + 3]);
    },
  );

  pageTest(
    `${origin}: pointing at a chart line names its gear, the engine speed and the table's cell`,
    url,
    async (page) => {
      await typePasses(page, passAnswers(PASSES.i.answers, PASSES.c.answers));
      const point = await page.evaluate(() => {
        const plot = tirvo.chart.plot;
        const box = plot.over.getBoundingClientRect();
        const pass = tirvo.passes[1];
        const gear = pass.gears[2];
        return {
          x: box.x + plot.valToPos(pass.rpms[14], 'x'),
          y: box.y + plot.valToPos(gear.speeds[14], 'y'),
          gear: gear.name,
          rpm: pass.rpms[14],
          cell: gear.cells[14],
        };
      });
      await page.mouse.move(point.x, point.y);
      const tip = await page.evaluate(() => document.querySelector('.chart-tip').textContent);
      assert.equal(tip, `${point.gear}: ${point.rpm} ${RPM}, ${point.cell} ${KMH}`);
      if (origin === 'file') await page.screenshot({ path: path.join(outputDir, 'page.png') });
    },
  );
}

const setupsOf = (passes) =>
  passes.map(({ pinion, bell, layout, tyre }) => ({ pinion, bell, layout, tyre }));

// A browser whose language is no valid tag (WebKitGTK started with LANG=C says "C"): the chart
// draws its lines all the same, its numbers in the page's language, and the browser's language
// is left as it was.
function chartLanguageTest(url) {
  pageTest(
    'the chart draws its lines, numbers in Italian, where navigator.language is "C"',
    url,
    async (page) => {
      const seen = await typePasses(page, PASSES.i.answers);
      assert.equal(seen.strokes.length, PASSES.i.gears, 'a line per gear');
      const shown = await page.evaluate(() => ({
        language: navigator.language,
        lines: tirvo.chart.plot.series.slice(1).map((s) => s.show),
        axes: tirvo.chart.plot.axes.map((a) => a._values),
      }));
      assert.equal(shown.language, 'C');
      assert.ok(shown.lines.every(Boolean), 'every line shown');
      const [rpms, speeds] = shown.axes;
      // Italian: a decimal comma, and no grouping of thousands, as the program writes them.
      for (const value of [...rpms, ...speeds]) assert.match(value, /^\d+(,\d+)?$/);
      assert.ok(
        rpms.some((value) => Number(value) >= 10000),
        `engine speeds on the axis: ${rpms.join(' ')}`,
      );
    },
    {
      beforeLoad: () =>
        Object.defineProperty(Navigator.prototype, 'language', {
          get: () => 'C',
          configurable: true,
        }),
    },
  );
}

// 300 passes pasted at once: the page keeps drawing, no task runs longer than 100 ms, and the
// chart ends with the last two. A task's length is the machine's as well as the page's: a paste
// whose longest task is over the limit is pasted once more, in a new run on the same page, and
// the better of the two counts.
function longPasteTest(url) {
  // One run of the 300 passes, to its end; gives its long tasks.
  const pasteSession = async (page) => {
    // The tasks of this run only: a run before on the page has its observer stopped.
    await page.evaluate(() => {
      window.longTaskObserver?.disconnect();
      window.longTasks = [];
      window.longTaskObserver = new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) window.longTasks.push(Math.round(entry.duration));
      });
      window.longTaskObserver.observe({ type: 'longtask' });
    });
    const input = '14 65 i 0\ns\n'.repeat(299) + '16 62 c 5\n';
    await paste(input)(page);
    await page.waitForFunction(() => tirvo.question === 'go_on' && tirvo.passes.length === 2, {
      timeout: 120000,
    });
    await chartDrawn(page);
    await frame(page, 100);
    const session = await page.evaluate(() => ({
      tasks: window.longTasks,
      layouts: tirvo.passes.map((p) => p.layout),
      text: tirvo.text(),
      rpms: tirvo.passes[0].rpms,
    }));
    assert.equal(speedTables(session.text, session.rpms).length, 300);
    assert.deepEqual(session.layouts, ['i', 'c']);
    await page.evaluate(() => tirvo.input('n\nq\n'));
    await ended(page);
    return session.tasks;
  };
  const options = { feature: 'longTasks' };
  pageTest(
    'file: a paste of 300 passes leaves no task longer than 100 ms',
    url,
    async (page) => {
      const longest = (tasks) => Math.max(0, ...tasks);
      let tasks = await pasteSession(page);
      if (longest(tasks) > 100) {
        const { waits } = await page.evaluate(pageState);
        await page.evaluate(() => tirvo.focus());
        await page.keyboard.press('Enter');
        await waitFor(page, (n) => tirvo.waiting && tirvo.waits > n, waits);
        const again = await pasteSession(page);
        if (longest(again) < longest(tasks)) tasks = again;
      }
      assert.ok(longest(tasks) <= 100, `long tasks of ${tasks.join(', ')} ms`);
    },
    options,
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

// axe-core's rules of WCAG 2.0, 2.1 and 2.2, A and AA, and its best practices, run in the page;
// gives each violation as "rule: the elements it found".
const AXE_SOURCE = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'));
const AXE_TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice'];
async function axeViolations(page) {
  // Evaluated as the test's own script, which the page's policy does not govern.
  if (!(await page.evaluate(() => 'axe' in window))) await page.evaluate(AXE_SOURCE.toString());
  const violations = await page.evaluate(
    (tags) =>
      axe
        .run(document, { runOnly: { type: 'tag', values: tags } })
        .then((result) => result.violations),
    AXE_TAGS,
  );
  return violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
}

// The roles and names of the page's accessibility tree, as a screen reader gets them.
async function accessibleNodes(page) {
  const nodes = [];
  const walk = (node) => {
    nodes.push({ role: node.role, name: node.name });
    for (const child of node.children || []) walk(child);
  };
  walk(await page.accessibility.snapshot());
  return nodes;
}

// The live region holds the question, Tab leaves the field, and every text and chart line
// stands out enough from what is behind it; axe-core finds nothing wrong; a whole session is
// answered with the buttons, and after any of them typing goes to the field: on a desktop and
// in each phone view.
function accessTests(view, viewport) {
  const url = ORIGINS[0][1];
  // A rider's tap on a phone, a click elsewhere.
  const press = (page, selector) => (viewport.hasTouch ? page.tap(selector) : page.click(selector));
  const answerButton = (code) => `#answers button[data-answer="${code}"]`;
  const focused = (page) =>
    page.evaluate(() => document.activeElement.dataset.answer || document.activeElement.id);
  pageTest(
    `${view}: the live region announces the questions and a table's name, Tab leaves the field, scripts hear of waits and passes`,
    url,
    async (page) => {
      const announced = () =>
        page.evaluate(() => {
          const region = document.getElementById('announcements');
          const text = document.getElementById('console');
          return {
            role: region.getAttribute('role'),
            live: region.getAttribute('aria-live'),
            entries: [...region.children].map((entry) => entry.textContent),
            consoleRole: text.getAttribute('role'),
            consoleLive: text.getAttribute('aria-live'),
            label: document.getElementById('line').getAttribute('aria-label'),
          };
        });
      const first = await announced();
      // The console is not live: a screen reader is told only what the live region says, and the
      // start screen's banners are not among it.
      assert.equal(first.consoleRole, 'region');
      assert.equal(first.consoleLive, null);
      assert.equal(first.role, 'log');
      assert.ok(first.live === null || first.live === 'polite', `aria-live ${first.live}`);
      assert.deepEqual(first.entries, [first.label]);
      await page.evaluate(() => tirvo.input('14\n65\n'));
      await question(page, 'gearbox_layout');
      const seen = await announced();
      // The field is labelled by the question on screen, which is announced.
      assert.ok(seen.label, 'the field has a label');
      assert.equal(seen.entries.at(-1), seen.label);
      const text = await page.evaluate(() => tirvo.text());
      assert.equal(text.trimEnd().split('\n').at(-1), seen.label);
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
      for (const button of ['3', '4', 'c', 'i', 'restart'])
        assert.ok(reached.includes(button), `Tab reaches ${button}: ${reached.join(' ')}`);
      // Other scripts hear of each wait and each pass; an answer typed ahead is not waited for.
      await page.evaluate(() => {
        window.heard = [];
        window.addEventListener('tirvo-wait', (e) => heard.push(['wait', e.detail.question]));
        window.addEventListener('tirvo-pass', (e) => heard.push(['pass', e.detail.title]));
        tirvo.input('c\n5\n');
      });
      await question(page, 'go_on');
      const { heard, passes } = await page.evaluate(() => ({ heard, passes: tirvo.passes }));
      assert.equal(passes.length, 1);
      assert.deepEqual(heard, [
        ['pass', passes[0].title],
        ['wait', 'go_on'],
      ]);
      // The table is announced by its name, from the pass: its gears and engine speeds.
      const table = speedTableName(passes[0]);
      assert.ok(table.includes(` ${passes[0].gears.length} `) && table.includes(`${RPM}`), table);
      const atGoOn = await announced();
      assert.deepEqual(atGoOn.entries.slice(-2), [table, atGoOn.label]);
      // Two passes typed ahead: the last table is announced once, with the question it leads to.
      await page.evaluate(() => tirvo.input('s\n14\n65\ni\n0\ns\n16\n62\n3\n5\n'));
      await waitFor(page, () => tirvo.waiting && tirvo.passes.length === 2);
      const typedAhead = await announced();
      const [skipped, last] = await page.evaluate(() => tirvo.passes);
      assert.deepEqual(typedAhead.entries.slice(-2), [speedTableName(last), typedAhead.label]);
      assert.ok(
        !typedAhead.entries.includes(speedTableName(skipped)),
        typedAhead.entries.join('|'),
      );
      assert.ok(typedAhead.entries.every((entry) => entry.length < COLUMNS * 2));
      // A restart starts the region again with the first question, the banners not read.
      await confirmRestart(page);
      await question(page, 'pinion_teeth');
      const restarted = await announced();
      assert.deepEqual(restarted.entries, [first.label]);
    },
    { viewport },
  );
  pageTest(
    `${view}: every text has a contrast of 4.5:1, every chart line 3:1`,
    url,
    async (page) => {
      await page.evaluate(() => tirvo.input('14\n65\nc\n5\n'));
      await question(page, 'go_on');
      await chartDrawn(page);
      await page.evaluate(() => document.getElementById('restart').focus());
      const { texts, lines } = await page.evaluate(contrasts);
      // The question on screen is among the texts measured.
      const asked = await page.evaluate(() =>
        document.getElementById('line').getAttribute('aria-label'),
      );
      assert.ok(texts.length > 5 && texts.some((t) => t.text !== '' && asked.startsWith(t.text)));
      for (const t of texts) assert.ok(t.ratio >= 4.5, `${t.ratio.toFixed(2)}:1 for "${t.text}"`);
      if (view === 'desktop') assert.ok(lines.length > 0, 'no chart lines');
      for (const l of lines)
        assert.ok(l.ratio >= 3, `${l.ratio.toFixed(2)}:1 for the line of ${l.line}`);
      // The end line too.
      await page.evaluate(() => tirvo.input('n\nq\n'));
      await ended(page);
      const end = (await page.evaluate(contrasts)).texts.find(
        (t) => t.text === ENDED_LINE.slice(0, 50),
      );
      assert.ok(end && end.ratio >= 4.5, JSON.stringify(end));
    },
    { viewport },
  );

  pageTest(
    `${view}: axe-core finds no violation at the first question, before the first pass, with a table, and at the end`,
    url,
    async (page, t) => {
      assert.deepEqual(await axeViolations(page), [], 'at the first question');
      // The first answer reads the chart: before the first pass it has a name, and the answers'
      // empty group is not there.
      await page.evaluate(() => tirvo.input('14\n'));
      await question(page, 'bell_teeth');
      await waitFor(page, () => tirvo.chart);
      if (engine.features.includes('accessibilityTree')) {
        const first = await accessibleNodes(page);
        const image = first.find((node) => node.role === 'image' || node.role === 'img');
        assert.ok(image && image.name, `the chart is named: ${JSON.stringify(image)}`);
        const group = await page.evaluate(() =>
          document.getElementById('answers').getAttribute('aria-label'),
        );
        assert.ok(!first.some((node) => node.name === group), 'an empty group of answers');
      } else
        t.diagnostic(`the tree's checks skipped: ${engine.name} ${FEATURES.accessibilityTree}`);
      assert.deepEqual(await axeViolations(page), [], 'before the first pass');
      await page.evaluate(() => tirvo.input('65\ni\n0\n'));
      await question(page, 'go_on');
      await chartDrawn(page);
      assert.deepEqual(await axeViolations(page), [], 'with a table on screen');
      await page.evaluate(() => tirvo.input('n\nq\n'));
      await ended(page);
      assert.deepEqual(await axeViolations(page), [], 'at the end');
    },
    { viewport },
  );

  // Three passes, the answers of one letter given by the buttons alone; the program's text as a
  // console shows it for them typed.
  pageTest(
    `${view}: a whole session answered with the buttons: layout, tyre, s, again, n, q`,
    url,
    async (page) => {
      const buttonsOnly = (text) => async (page, state) => {
        if (state.question === 'pinion_teeth' || state.question === 'bell_teeth') {
          await page.keyboard.type(text);
          await page.keyboard.press('Enter');
          return;
        }
        assert.ok(state.answers.includes(text), `no button for ${text} at ${state.question}`);
        await press(page, answerButton(text));
        assert.equal(await focused(page), 'line', `the field has the focus after ${text}`);
      };
      // The rider of the transcript types "s 22 72 4 5" on one line and "no" for "n", which
      // leave the same output.
      const answers = ['14', '65', '4', '0', 's', '14', '65', '4', '0', 's'];
      answers.push('22', '72', '4', '5', 'n', 'q');
      const steps = answers.map((text) => ({ act: buttonsOnly(text), echo: text + '\n' }));
      await runSession(page, 'buttons', transcriptFile('repeated_passes', 'out'), steps);
    },
    { viewport },
  );

  pageTest(
    `${view}: after a tap on an answer, "n" and Enter send "n"`,
    url,
    async (page) => {
      await page.evaluate(() => tirvo.input('14\n65\n4\n'));
      await question(page, 'tyre_size');
      await press(page, answerButton('0'));
      await question(page, 'go_on');
      assert.equal(await focused(page), 'line');
      await page.keyboard.type('n');
      await page.keyboard.press('Enter');
      // Not another pass: the end of the calculations.
      await question(page, 'final_wait');
    },
    { viewport },
  );

  pageTest(
    `${view}: a key typed on a focused button goes to the field; Enter presses the button`,
    url,
    async (page) => {
      await page.evaluate(() => tirvo.input('14\n65\n4\n0\n'));
      await question(page, 'go_on');
      // Tab from the field to the first answer, "s".
      await page.keyboard.press('Tab');
      assert.equal(await focused(page), 's');
      await page.keyboard.type('n');
      assert.equal(await focused(page), 'line', 'the key took the focus to the field');
      assert.equal(await page.$eval('#line', (field) => field.value), 'n');
      // Enter on a button presses it, and leaves the focus in the field.
      await page.$eval('#line', (field) => (field.value = ''));
      await page.keyboard.press('Tab');
      await page.keyboard.press('Enter');
      await question(page, 'pinion_teeth');
      assert.equal(await focused(page), 'line');
    },
    { viewport },
  );
}

// --- on a phone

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

// A line answered on a phone: with its button where the question offers it, else composed on its
// keyboard where the engine can, typed elsewhere.
const phoneAnswer = (line) => async (page, state) => {
  if (state.answers.includes(line)) await page.tap(`#answers button[data-answer="${line}"]`);
  else if (engine.features.includes('cdp')) await composeKeys(line)(page);
  else await sequence(typeKeys(line), press('Enter'))(page);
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
  const offered = {
    gearbox_layout: ['3', '4', 'c', 'i'],
    tyre_size: ['0', '5'],
    go_on: ['s', 'n'],
    final_wait: ['q'],
  };
  assert.deepEqual(state.answers, offered[state.question] || [], `${at}: the answers offered`);
  for (const height of seen.buttons) assert.ok(height >= 44, `${at}: a button ${height} px tall`);
}

// Each line of the console's text on the page, the figure's and the tables' too: its text and
// its rows' rectangles.
function consoleLines() {
  const text = document.querySelector('#console .text');
  const lines = [];
  const walker = document.createTreeWalker(text, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (node.parentElement.closest('table')) continue;
    let at = 0;
    for (const line of node.data.split('\n')) {
      const range = document.createRange();
      range.setStart(node, at);
      range.setEnd(node, at + line.length);
      lines.push({ text: line, rects: [...range.getClientRects()] });
      at += line.length + 1;
    }
  }
  for (const row of text.querySelectorAll('table tr')) {
    const range = document.createRange();
    range.selectNodeContents(row);
    const rects = [...range.getClientRects()].filter((r) => r.width > 1);
    lines.push({ text: row.textContent, rects });
  }
  return lines;
}

// The console's layout on a box where 80 columns fit: the font size, and each line of up to a
// console's width on one row, a longer one within the box; the page itself never wider than the
// screen.
function consoleLayout(columns) {
  const box = document.getElementById('console');
  const lines = window.consoleLines();
  const broken = lines.filter(
    (l) => l.text.length <= columns && new Set(l.rects.map((r) => Math.round(r.top))).size > 1,
  );
  const overflowing = lines.filter(
    (l) =>
      l.text.length > columns && l.rects.some((r) => r.right > box.getBoundingClientRect().right),
  );
  // The figure alone is scaled to the box.
  const blocks = box.querySelectorAll('.text > :not(.figure), .text td, .text th');
  return {
    fontSizes: [...new Set([...blocks].map((b) => parseFloat(getComputedStyle(b).fontSize)))],
    lines: lines.length,
    broken: broken.map((l) => l.text),
    overflowing: overflowing.map((l) => l.text),
    pageWidth: document.documentElement.scrollWidth,
    screenWidth: window.innerWidth,
  };
}

// Whether the console shows its narrow layout: prose that wraps.
const narrowLayout = () =>
  getComputedStyle(document.querySelector('#console .p')).whiteSpace === 'pre-wrap';

const PHONES = [
  ['phone 360x640', { width: 360, height: 640 }],
  ['phone 390x844', { width: 390, height: 844 }],
  ['phone 844x390', { width: 844, height: 390 }],
];

function phoneTests(view, size) {
  const viewport = { ...size, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
  const url = ORIGINS[0][1];
  const phoneTest = (name, body, feature) =>
    pageTest(`${view}: ${name}`, url, body, { viewport, feature });
  const options = (page) => ({
    answer: phoneAnswer,
    atWait: (state, at) => phoneWait(page, state, at),
  });

  phoneTest(
    'a session composed on a phone keyboard and tapped on the buttons',
    async (page) => {
      await page.evaluate(`window.consoleLines = ${consoleLines}`);
      await runTranscript(page, 'pass_layout_4', options(page));
      const layout = await page.evaluate(consoleLayout, COLUMNS);
      assert.ok(Math.min(...layout.fontSizes) >= 12, `font sizes ${layout.fontSizes}`);
      assert.ok(layout.lines > 100);
      // Where 80 columns fit, the console's own lines; where not, the measuring of the views below.
      if (!(await page.evaluate(narrowLayout))) {
        assert.deepEqual(layout.broken, [], `lines of up to ${COLUMNS} columns broken`);
        assert.deepEqual(layout.overflowing, [], 'long lines wider than the box');
      }
      assert.ok(layout.pageWidth <= layout.screenWidth, `the page is ${layout.pageWidth} px wide`);
    },
    'cdp',
  );

  phoneTest(
    "a touch drag scrolls back to the first table's first row, under its names",
    async (page) => {
      // Three passes: the first table is well above what the box shows at the end.
      await page.evaluate((input) => tirvo.input(input), transcriptFile('repeated_passes', 'in'));
      await ended(page);
      const cdp = await page.createCDPSession();
      const box = await page.evaluate(() => {
        const r = document.getElementById('console').getBoundingClientRect();
        return { x: r.left + r.width / 2, top: r.top + 10, bottom: r.bottom - 10 };
      });
      const rowShown = () =>
        page.evaluate(() => {
          const table = document.querySelector('#console table');
          const row = table.tBodies[0].rows[0].getBoundingClientRect();
          const names = table.tHead.getBoundingClientRect();
          const box = document.getElementById('console').getBoundingClientRect();
          return (
            row.top >= names.bottom - 0.5 && names.top >= box.top - 0.5 && row.bottom <= box.bottom
          );
        });
      assert.equal(await rowShown(), false, 'the first row is on screen before the drag');
      // Drags of half the box's height, so the row cannot be passed over; twice as many as the
      // way up takes, at most.
      const distance = (box.bottom - box.top) / 2;
      const way = await page.evaluate(() => document.getElementById('console').scrollTop);
      const most = 2 * Math.ceil(way / distance) + 10;
      for (let drag = 0; drag < most && !(await rowShown()); drag++) {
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
        // The finger held still before it lifts: a drag, not a fling, whose glide would go on
        // past the row, as far as the moves were fast.
        await new Promise((resolve) => setTimeout(resolve, 150));
        await cdp.send('Input.dispatchTouchEvent', {
          type: 'touchMove',
          touchPoints: point(box.top + distance),
        });
        await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      }
      assert.equal(await rowShown(), true, 'the first row is not on screen after the drags');
      await cdp.detach();
    },
    'cdp',
  );

  phoneTest('tooth errors, option answers and "s" on the buttons', (page) =>
    runTranscript(page, 'tooth_errors', options(page)),
  );

  phoneTest('the field stays on screen with the keyboard up', async (page) => {
    // Layout "i": the README's screenshot shows a table of five gears under their names.
    await page.evaluate(() => tirvo.input('14\n65\ni\n0\n'));
    await question(page, 'go_on');
    // Once the text has been scrolled to its last line, a frame after it came.
    await frame(page, 50);
    if (view === 'phone 390x844')
      await page.screenshot({ path: path.join(outputDir, 'page-phone.png') });
    // A keyboard takes about half of the screen's height.
    await page.setViewport({ ...viewport, height: Math.round(size.height / 2) });
    await frame(page, 50);
    await phoneWait(page, await page.evaluate(pageState), 'keyboard up');
  });

  accessTests(view, viewport);

  phoneTest('the chart is one tap away', async (page) => {
    await page.evaluate(() => tirvo.input('14\n65\ni\n0\n'));
    await question(page, 'go_on');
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
}

// --- the start screen in the page's HTML

// The console's text as the page's HTML gave it, before any script: its markup, and its last line,
// as laid out.
function staticConsole() {
  const box = document.getElementById('console');
  const wrapper = box.firstElementChild;
  const last = wrapper && wrapper.lastElementChild;
  const inBox = last && last.getBoundingClientRect();
  const outer = box.getBoundingClientRect();
  // Kept to tell whether the console goes on with these elements, or makes them again.
  window.startScreenBlocks = wrapper ? [...wrapper.children] : [];
  return {
    start: box.classList.contains('start'),
    markup: wrapper ? wrapper.outerHTML : '',
    ownTexts: [
      document.getElementById('restart').textContent,
      document.getElementById('line').getAttribute('aria-label'),
      document.querySelector('#chart .chart-title').textContent,
    ],
    lastLine: last ? last.textContent : '',
    inView:
      Boolean(last) &&
      inBox.top >= outer.top &&
      inBox.bottom <= outer.bottom &&
      inBox.bottom <= window.innerHeight &&
      inBox.left >= outer.left,
  };
}

// Opens the served page with the files `held` held back by the server, without waiting for its
// load; gives the page, what it reports, and release(), which lets the files go.
async function openHeld(held) {
  // A server of its own: its origin's files are in no browser cache yet.
  const scratch = await serve(pageDir);
  const releases = held.map((name) => scratch.hold(name));
  const page = await browser.newPage();
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warn')
      problems.push(`console: ${message.text()}`);
  });
  await page.evaluateOnNewDocument(() => {
    window.firstPaint = null;
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) {
        if (entry.name === 'first-contentful-paint') window.firstPaint = entry.startTime;
      }
    }).observe({ type: 'paint', buffered: true });
  });
  await page.setViewport(DESKTOP);
  const loading = page.goto(scratch.url, { waitUntil: 'load' });
  return {
    page,
    problems,
    release: async () => {
      for (const release of releases) release();
      await loading;
    },
    close: async () => {
      for (const release of releases) release();
      await page.close();
      await scratch.close();
    },
  };
}

function startScreenTests() {
  test("server: the page's HTML alone paints the first question, in view, as the program writes it", async () => {
    const { page, problems, release, close } = await openHeld(['page.js', 'tirvo.js']);
    try {
      // Painted with no script run: the first paint holds what is laid out now.
      await waitFor(page, () => window.firstPaint !== null && !window.tirvo);
      const before = await page.evaluate(staticConsole);
      await release();
      await waitForWaits(page, 1);
      const first = await page.evaluate(() => tirvo.text());
      assert.ok(before.start, 'the console is of the class "start"');
      assert.equal(before.lastLine, first.split('\n').at(-1), 'the last line is the question');
      assert.ok(before.inView, 'the question is in view at the end of the console');
      assert.deepEqual(before.ownTexts, [RESTART, ANSWER_LABEL, CHART_BEFORE_PASS]);
      const after = await page.evaluate(() => ({
        prerendered: tirvo.prerendered,
        markup: document.getElementById('console').innerHTML,
        kept: [...document.querySelector('#console .text').children].every(
          (block, at) => block === window.startScreenBlocks[at],
        ),
      }));
      // The page found its HTML's text to be the program's (staticMarkup), and went on with the
      // HTML's own elements.
      assert.equal(after.prerendered, true);
      assert.equal(after.markup, before.markup, 'the page renders the text as the HTML had it');
      assert.ok(after.kept, "the console made the HTML's elements again");
      assert.deepEqual(problems, []);
    } finally {
      await close();
    }
  });

  test('server: lines typed before the program runs wait for it, echoed after the question', async () => {
    const { page, problems, release, close } = await openHeld(['tirvo.js']);
    try {
      await waitFor(page, () => window.tirvo && document.getElementById('line'));
      const before = await page.evaluate(staticConsole);
      const [pinion, bell] = transcriptFile('pass_layout_4', 'in').split('\n');
      await page.focus('#line');
      for (const answer of [pinion, bell]) {
        await page.keyboard.type(answer);
        await page.keyboard.press('Enter');
      }
      assert.equal(await page.evaluate(() => tirvo.waits), 0, 'the program has not run');
      await release();
      await question(page, 'gearbox_layout');
      const { text, waits, prerendered } = await page.evaluate(pageState);
      const output = transcriptFile('pass_layout_4', 'out');
      // The question in the page's HTML, the lines typed after it, then the program goes on.
      const shown = text.indexOf(`${pinion}\n${bell}\n`);
      assert.ok(shown > 0, `no typed lines in ${text.slice(-300)}`);
      const echoed = text.slice(0, shown) + text.slice(shown + pinion.length + bell.length + 2);
      assert.equal(echoed, output.slice(0, echoed.length), 'the program read the typed lines');
      assert.ok(text.slice(0, shown).endsWith(before.lastLine), 'the lines follow the question');
      assert.equal(waits, 1, 'the program waited only at the layout question');
      assert.equal(prerendered, true);
      assert.deepEqual(problems, []);
    } finally {
      await close();
    }
  });

  test("server: a start screen in the HTML that is not the program's is replaced, and said", async () => {
    const html = fs.readFileSync(path.join(pageDir, 'index.html'), 'utf8');
    // One asterisk of the banner, changed where the console holds it.
    const consoleAt = html.indexOf('id="console"');
    const changed = html.slice(0, consoleAt) + html.slice(consoleAt).replace('*', '#');
    assert.notEqual(changed, html, 'no question in the HTML to change');
    const scratch = await serve(pageDir, { pages: { '/changed.html': changed } });
    try {
      const { page, problems } = await openPage(browser, scratch.origin + '/changed.html');
      const seen = await page.evaluate(() => ({
        prerendered: tirvo.prerendered,
        text: tirvo.text(),
        markup: document.getElementById('console').innerHTML,
      }));
      await page.close();
      assert.equal(seen.prerendered, false);
      assert.ok(seen.text.includes('*') && !seen.text.includes('#'), seen.text.slice(0, 600));
      assert.ok(transcriptFile('pass_layout_4', 'out').startsWith(seen.text));
      assert.ok(seen.markup.includes('class="figure"') && !seen.markup.includes('#'), 'rendered');
      assert.equal(problems.length, 1, problems.join('\n'));
      assert.match(problems[0], /not the program's/);
    } finally {
      await scratch.close();
    }
  });

  test("file: the chart's script is read once the rider has answered, not as the page starts", async () => {
    const { page, problems } = await openPage(browser, fileUrl(pageDir));
    await frame(page, 300);
    // The page reads a script with an element of its own.
    const chartRead = () =>
      page.evaluate(
        (name) => document.querySelector(`script[src="${name}"]`) !== null,
        CHART_SCRIPT,
      );
    assert.equal(await chartRead(), false, 'read at the first question');
    assert.equal(await page.evaluate(() => tirvo.chart), null);
    await page.evaluate(() => tirvo.input('14\n'));
    await chartDrawn(page);
    assert.equal(await chartRead(), true);
    await page.close();
    assert.deepEqual(problems, []);
  });

  // On a phone's slower processor the parser hands over the start screen in parts, and a paint
  // between them would move the field and the buttons once they come.
  test(
    'file: nothing moves as the page starts, on a processor four times slower',
    needs(engine, 'cdp'),
    async () => {
      for (let load = 0; load < 3; load++) {
        const page = await browser.newPage();
        await page.setViewport({ ...PHONES[1][1], deviceScaleFactor: 2, isMobile: true });
        const cdp = await page.createCDPSession();
        await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
        await page.evaluateOnNewDocument(() => {
          window.shifts = [];
          new PerformanceObserver((list) => {
            for (const entry of list.getEntries()) {
              const moved = entry.sources.map((source) => source.node && source.node.id);
              window.shifts.push({ value: entry.value, moved });
            }
          }).observe({ type: 'layout-shift', buffered: true });
        });
        await page.goto(fileUrl(pageDir));
        await waitForWaits(page, 1);
        await frame(page, 300);
        const shifts = await page.evaluate(() => window.shifts);
        await page.close();
        const total = shifts.reduce((sum, shift) => sum + shift.value, 0);
        assert.ok(total < 0.001, `load ${load}: ${JSON.stringify(shifts)}`);
      }
    },
  );

  // The page's first contentful paint is the question's (Element Timing of its line), and the work
  // that follows it leaves no task over 50 ms, up to the program's wait at the first question.
  // A task's length is the machine's as well as the page's: the best of three loads counts.
  test(
    'file: the first paint holds the question, and no task after it is over 50 ms',
    needs(engine, 'longTasks'),
    async () => {
      const loads = [];
      for (let load = 0; load < 3; load++) {
        const { page, problems } = await openPage(browser, fileUrl(pageDir), {
          beforeLoad: watchFirstPaint,
        });
        await waitForWaits(page, 1);
        await frame(page, 200);
        const timing = await page.evaluate(() => window.timing);
        await page.close();
        assert.deepEqual(problems, [], JSON.stringify(timing));
        assert.ok(timing.question !== null && timing.paint !== null, JSON.stringify(timing));
        assert.ok(
          Math.abs(timing.question - timing.paint) < 1,
          `the question painted at ${timing.question} ms, the first paint at ${timing.paint} ms`,
        );
        const after = timing.tasks.filter((task) => task.start + task.duration > timing.paint);
        loads.push(after.map((task) => Math.round(task.duration)));
        if (after.every((task) => task.duration <= 50)) return;
      }
      assert.fail(`tasks over 50 ms after the first paint, in each load: ${JSON.stringify(loads)}`);
    },
  );
}

// --- the console in every view: nothing off screen, the figure, the tables

// The views the console is measured in, each with the layout 80 columns of the console's font
// give its box: the console's own where they fit, the narrow one where they do not.
// A landscape phone too is narrow: the page's buttons take a column at its right.
const VIEWS = [
  ...PHONES.map(([view, size]) => [
    view,
    { ...size, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
    'narrow',
  ]),
  ['desktop 1280x800', { width: 1280, height: 800 }, 'wide'],
];

const wordsOf = (line) => line.trim().split(/ +/).join(' ');

// The start screen's banners in the text at the first question: from its first line that is
// not empty to the last one before the question; where they are, and their rows of words.
function startScreenFigure(text) {
  const rows = text.split('\n');
  const first = rows.findIndex((row) => row.trim() !== '');
  const last = rows.slice(0, -1).findLastIndex((row) => row.trim() !== '');
  const offset = (row) => rows.slice(0, row).join('\n').length + (row > 0 ? 1 : 0);
  const figure = rows.slice(first, last + 1);
  return {
    begin: offset(first),
    end: offset(last + 1),
    rows: figure,
    words: figure.filter((row) => /\S/.test(row) && !row.includes('*')).map(wordsOf),
  };
}

// What a table in the console holds: its gear names and each row's text.
const consoleTables = () =>
  [...document.querySelectorAll('#console table')].map((table) => ({
    names: [...table.tHead.rows[0].cells].slice(1).map((cell) => cell.textContent),
    corner: table.tHead.rows[0].cells[0].textContent,
    rows: [...table.tBodies[0].rows].map((row) => row.textContent),
    label: table.getAttribute('aria-label'),
  }));

function viewTests(view, viewport, layout) {
  const url = ORIGINS[0][1];
  const viewTest = (name, body) => pageTest(`${view}: ${name}`, url, body, { viewport });

  // At every wait of every transcript: no character (of the figure either) past the box's visible
  // width, every text laid out and, but the figure's, 12 px or more; the text byte-exact as
  // runSession checks it. At the end, each table of the text is a table of the program's texts,
  // whose every row is reached scrolling up and down only, with its gears' names in view.
  for (const name of transcripts) {
    viewTest(
      `transcript ${name}: every character within the box, every cell under its name`,
      async (page) => {
        await runTranscript(page, name, {
          atWait: async (state, at) => {
            const seen = await page.evaluate(measureConsole);
            assert.deepEqual(seen.outside, [], `${at}: characters outside the box`);
            assert.deepEqual(seen.small, [], `${at}: texts under 12 px`);
            assert.deepEqual(seen.unmeasured, [], `${at}: texts not laid out`);
            assert.ok(seen.figure && seen.words > 100, `${at}: the figure is measured`);
            assert.ok(
              seen.box.scrollWidth <= seen.box.clientWidth,
              `${at}: the box scrolls sideways`,
            );
          },
        });
        assert.equal(
          await page.evaluate(narrowLayout),
          layout === 'narrow',
          `the ${layout} layout`,
        );
        const { text, rpms } = await page.evaluate(() => ({
          text: tirvo.text(),
          rpms: tirvo.passes[0]?.rpms,
        }));
        const expected = rpms ? speedTables(text, rpms) : [];
        const shown = await page.evaluate(consoleTables);
        assert.equal(shown.length, expected.length, 'a table for each table of the text');
        shown.forEach((table, at) => {
          assert.deepEqual(table.rows, expected[at].rows, `table ${at + 1}: the rows as written`);
          assert.equal(table.names.join(' '), wordsOf(expected[at].header), `table ${at + 1}`);
          assert.equal(table.corner, RPM);
        });
        for (const table of await page.evaluate(measureTables)) {
          assert.equal(table.checked, 2 * rpms.length);
          assert.deepEqual(
            table.problems,
            [],
            `${table.label}: rows out of view or under the names`,
          );
        }
      },
    );
  }

  viewTest(
    "the start screen's banners: one figure named by their words, no asterisk read",
    async (page, t) => {
      const text = await page.evaluate(() => tirvo.text());
      const screen = startScreenFigure(text);
      const seen = await page.evaluate(() => {
        const figure = document.querySelector('#console .figure');
        const [rows, drawing] = figure.children;
        const shown = (element) => getComputedStyle(element).display !== 'none';
        const texts = [...drawing.querySelectorAll('text')];
        return {
          count: document.querySelectorAll('#console .figure').length,
          parts: figure.children.length,
          role: figure.getAttribute('role'),
          label: figure.getAttribute('aria-label'),
          hidden: [rows, drawing].map((part) => part.getAttribute('aria-hidden')),
          rows: rows.textContent,
          runs: texts.map((text) => ({
            text: text.textContent,
            x: text.x.baseVal.numberOfItems > 0 ? text.x.baseVal[0].value : 0,
            y: text.y.baseVal[0].value,
            length: text.textLength.baseVal.value,
          })),
          height: drawing.viewBox.baseVal.height,
          lead: drawing.viewBox.baseVal.x,
          // Where each row's first and last marks are on screen, from the drawing's left, by
          // their glyphs through the drawing's transform (Firefox gives a range in a drawing in
          // the drawing's own units).
          placed: !shown(drawing)
            ? []
            : texts.map((text) => {
                const at = (index) => {
                  const glyph = text.getExtentOfChar(index);
                  return [glyph.x, glyph.x + glyph.width].map(
                    (x) =>
                      new DOMPoint(x, glyph.y).matrixTransform(text.getScreenCTM()).x -
                      drawing.getBoundingClientRect().left,
                  );
                };
                const first = text.textContent.search(/\S/);
                const last = text.textContent.trimEnd().length - 1;
                return { first, last, left: at(first)[0], right: at(last)[1] };
              }),
          shown: { rows: shown(rows), drawing: shown(drawing) },
          rowsFont: parseFloat(getComputedStyle(rows).fontSize),
          drawnFont: Math.min(...texts.map((text) => parseFloat(getComputedStyle(text).fontSize))),
          // On screen against its own units.
          scale: drawing.getBoundingClientRect().width / drawing.viewBox.baseVal.width,
          consoleFont: parseFloat(getComputedStyle(document.getElementById('console')).fontSize),
        };
      });
      assert.equal(seen.count, 1);
      assert.equal(seen.parts, 2, 'the rows and the drawing');
      assert.equal(seen.role, 'img');
      assert.deepEqual(seen.hidden, ['true', 'true']);
      assert.equal(seen.rows, screen.rows.join('\n') + '\n', 'the rows as written');
      // The drawing has each row's marks in their columns, every column as wide, its rows one
      // under the other.
      const advance = seen.runs[0].length / seen.runs[0].text.length;
      const pitch = seen.height / screen.rows.length;
      const drawn = screen.rows.map(() => '');
      for (const { text, x, y, length } of seen.runs) {
        assert.equal(length, text.length * advance, `"${text}" spans its columns`);
        const row = Math.floor(y / pitch);
        assert.ok(drawn[row].length <= x / advance, `"${text}" after the row's marks before it`);
        drawn[row] = drawn[row].padEnd(x / advance) + text;
      }
      assert.deepEqual(
        drawn,
        screen.rows.map((row) => (/\S/.test(row) ? row : '')),
        'the rows as drawn',
      );
      // Its name has the words of its lines, the maker's and the version's, and the banners'.
      assert.equal(screen.words.length, 2);
      for (const words of screen.words)
        assert.ok(seen.label.includes(words), `"${seen.label}" without "${words}"`);
      assert.ok(!/\*/.test(seen.label));
      // Drawn smaller where 80 columns do not fit, its letters' font size legible all the same;
      // its rows in the console's own size where they do.
      if (layout === 'narrow') {
        assert.deepEqual(seen.shown, { rows: false, drawing: true });
        assert.ok(seen.drawnFont >= 12, `${seen.drawnFont} px`);
        // Never larger than the console's letters (where the box is nearly 80 columns wide, as
        // large: a column is drawn as 9 units for a font's 9.03 px at 15 px).
        const size = seen.drawnFont * seen.scale;
        assert.ok(size < seen.consoleFont * 1.01, `drawn at ${size} px`);
        // Every mark in its column on screen, within half a column (an engine rounds glyphs'
        // edges): blanks kept, every column as wide.
        const column = advance * seen.scale;
        for (const { first, last, left, right } of seen.placed) {
          const from = first * column - seen.lead * seen.scale;
          const to = (last + 1) * column - seen.lead * seen.scale;
          assert.ok(
            Math.abs(left - from) < column / 2 && Math.abs(right - to) < column / 2,
            `columns ${first}-${last} drawn at ${left}-${right} px, not ${from}-${to}`,
          );
        }
      } else {
        assert.deepEqual(seen.shown, { rows: true, drawing: false });
        assert.equal(seen.rowsFont, seen.consoleFont);
      }
      // A screen reader finds the image by its name, and no asterisks.
      if (engine.features.includes('accessibilityTree')) {
        const tree = await page.accessibility.snapshot({ interestingOnly: false });
        const nodes = [];
        const walk = (node) => {
          nodes.push(node);
          (node.children || []).forEach(walk);
        };
        walk(tree);
        assert.ok(
          nodes.some((node) => node.role === 'image' && node.name === seen.label),
          'no image',
        );
        assert.deepEqual(
          nodes.filter((node) => /\*\*/.test(node.name || '')).map((n) => n.role),
          [],
        );
      } else
        t.diagnostic(`the tree's checks skipped: ${engine.name} ${FEATURES.accessibilityTree}`);
      // The markup of the text, as the build writes it without a page, is what the page shows.
      const markup = staticMarkup(text, {
        views: [{ figure: { begin: screen.begin, end: screen.end, label: seen.label } }],
      });
      const same = await page.evaluate((markup) => {
        const made = document.createElement('div');
        made.innerHTML = markup;
        const shown = document.querySelector('#console .text');
        return { same: made.firstChild.isEqualNode(shown), shown: shown.outerHTML.slice(0, 300) };
      }, markup);
      assert.ok(
        same.same,
        `the page's markup differs from staticMarkup's:\n${same.shown}\n${markup.slice(0, 300)}`,
      );
    },
  );

  viewTest('a table copied gives its rows as text, a line each', async (page) => {
    await page.evaluate(() => tirvo.input('14\n65\ni\n0\n'));
    await question(page, 'go_on');
    const { copied, text, rpms } = await page.evaluate(() => {
      const selection = window.getSelection();
      selection.selectAllChildren(document.querySelector('#console table'));
      return { copied: selection.toString(), text: tirvo.text(), rpms: tirvo.passes[0].rpms };
    });
    const [table] = speedTables(text, rpms);
    const rows = copied.split('\n').filter((row) => row.trim() !== '');
    const cells = (row) => row.split('\t').map((cell) => cell.trim());
    assert.deepEqual(cells(rows[0]), [RPM, ...table.header.trim().split(/ {2,}/)]);
    assert.deepEqual(
      rows.slice(1).map(cells),
      table.rows.map((row) => row.trim().split(/ +/)),
      'each row a line, its cells apart',
    );
  });
}

// --- the tests, in the order they run

for (const [origin, url] of ORIGINS) {
  originTests(origin, url);
  chartTests(origin, url);
  if (origin === 'file') {
    chartLanguageTest(url);
    longPasteTest(url);
  }
}
startScreenTests();
accessTests('desktop', DESKTOP);
for (const [view, size] of PHONES) phoneTests(view, size);
for (const [view, viewport, layout] of VIEWS) viewTests(view, viewport, layout);
