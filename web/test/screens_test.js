// The page on every screen, opened from disk, as a rider uses it: a phone turned at every
// question, its keyboard up and down, and "Condividi" leave the question's last line and the
// field in view, and the link's note goes again; one tap on "Ricomincia" loses no session, and it
// is far from the answers; with the browser's default font size doubled the program's text is
// twice as large and every character and every table cell can be read on a phone; a speed table
// is a table on a desktop too, all of it in view at once; on paper its gear names head every page
// it runs onto; the answers' buttons say their code once. Usage: see feature.js. It also needs
// pdftotext (Debian's poppler-utils).

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { NOT_SHAREABLE, RESTART, RESTART_QUESTION } from '../page/texts.js';
import { openPage, requirePuppeteer } from './browser.js';
import {
  contextTest,
  engine,
  fromDisk,
  outputDir,
  pageTest as featureTest,
  runSession,
  transcriptFile,
} from './feature.js';
import { launchFirefox } from './firefox.js';
import { measureConsole } from './measure.js';
import { controlD, question, waitFor } from './rider.js';
import { pageState, transcriptSteps } from './session.js';
import { unavailable } from './skip.js';
import { speedTables } from './tables.js';

try {
  execFileSync('pdftotext', ['-v'], { stdio: 'ignore' });
} catch {
  unavailable('no pdftotext', `bash tools/setup.sh ${engine.package} poppler-utils`);
}

const phone = (width, height) => ({
  width,
  height,
  deviceScaleFactor: 2,
  isMobile: true,
  hasTouch: true,
});
const PORTRAIT = phone(390, 844);
const LANDSCAPE = phone(844, 390);
const DESKTOP = { width: 1280, height: 800 };
// A pass of layout "i": a table of five gears and 23 engine speeds.
const PASS_I = '14\n65\ni\n0\n';

// A test on a page of its own, opened from disk at `viewport` (feature.js's pageTest).
const pageTest = (name, body, { viewport = DESKTOP, feature } = {}) =>
  featureTest(name, fromDisk, body, { viewport, feature });

// Answers entered as if typed, at once.
const input = (page, text) => page.evaluate((t) => tirvo.input(t), text);

// Where the question's last line and the field are: the last mark of the console's text inside
// the box's visible part and on screen, the field on screen. Runs in the page.
function questionInView() {
  const box = document.getElementById('console');
  const walker = document.createTreeWalker(box, NodeFilter.SHOW_TEXT);
  let last = null;
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (/\S/.test(node.data) && node.parentElement.checkVisibility()) last = node;
  }
  const end = last.data.trimEnd().length;
  const range = document.createRange();
  range.setStart(last, end - 1);
  range.setEnd(last, end);
  const mark = range.getBoundingClientRect();
  const outer = box.getBoundingClientRect();
  const inner = {
    top: outer.top + box.clientTop,
    left: outer.left + box.clientLeft,
    bottom: outer.top + box.clientTop + box.clientHeight,
    right: outer.left + box.clientLeft + box.clientWidth,
  };
  const view = window.visualViewport;
  const screen = { top: 0, left: 0, bottom: view.height, right: view.width };
  const within = (r, area) =>
    r.top >= area.top - 0.5 &&
    r.bottom <= area.bottom + 0.5 &&
    r.left >= area.left - 0.5 &&
    r.right <= area.right + 0.5;
  const field = document.getElementById('line').getBoundingClientRect();
  const rect = (r) => [r.left, r.top, r.right, r.bottom].map(Math.round).join(',');
  return {
    inView: within(mark, inner) && within(mark, screen) && within(field, screen),
    where: `last mark "${last.data.trimEnd().slice(-20)}" at ${rect(mark)}, box ${rect(inner)}, field ${rect(field)}, screen ${view.width}x${view.height}`,
  };
}

// Until the question's last line and the field are in view, as the page puts them by itself.
async function keepsQuestion(page, at) {
  try {
    await waitFor(page, () => window.questionInView().inView);
  } catch (error) {
    const { where } = await page.evaluate(() => window.questionInView());
    throw new Error(`${at}: the question or the field is out of view: ${where}`, { cause: error });
  }
}

// --- the question in view

const QUESTIONS = [
  ['pinion_teeth', '14\n'],
  ['bell_teeth', '65\n'],
  ['gearbox_layout', 'i\n'],
  ['tyre_size', '0\n'],
  ['go_on', 'n\n'],
  ['final_wait', null],
];

pageTest(
  "phone: turned to landscape and back at every question, its keyboard up and down, and with the link's note, the question and the field stay in view",
  async (page) => {
    await page.evaluate(`window.questionInView = ${questionInView}`);
    for (const [name, answer] of QUESTIONS) {
      await question(page, name);
      await keepsQuestion(page, `${name}, upright`);
      for (const [turned, viewport] of [
        ['turned to landscape', LANDSCAPE],
        ['turned back upright', PORTRAIT],
        // A keyboard takes about half of the screen's height.
        ['with the keyboard up', { ...PORTRAIT, height: PORTRAIT.height / 2 }],
        ['with the keyboard down', PORTRAIT],
      ]) {
        await page.setViewport(viewport);
        await keepsQuestion(page, `${name}, ${turned}`);
      }
      if (name === 'go_on') await copyLink(page);
      if (answer) await input(page, answer);
    }
  },
  { viewport: PORTRAIT },
);

// "Condividi" where there is no share sheet and the clipboard takes the link (from disk, it says
// the link cannot be shared): its note comes, the question stays in view, and the note goes after
// a few seconds, and at the next answer.
async function copyLink(page) {
  await page.evaluate(() => {
    delete Navigator.prototype.share;
    Object.defineProperty(navigator, 'clipboard', {
      value: { writeText: async (text) => (window.copied = text) },
    });
  });
  const note = () => page.evaluate(() => document.getElementById('share-status').textContent);
  const share = async () => {
    await page.tap('#share');
    await waitFor(page, () => document.getElementById('share-status').textContent !== '');
    // Opened from disk, the page says its link cannot be shared.
    assert.equal(await note(), NOT_SHAREABLE);
    await keepsQuestion(page, 'with the note');
  };
  await share();
  // Nothing done: it goes by itself.
  await waitFor(page, () => document.getElementById('share-status').textContent === '');
  await keepsQuestion(page, 'after the note');
  // Answered while it shows: it is gone at the next question.
  await share();
  const { waits } = await page.evaluate(pageState);
  await page.evaluate(() => tirvo.focus());
  await page.keyboard.type('s');
  await page.keyboard.press('Enter');
  await waitFor(page, (n) => tirvo.waits > n, waits);
  assert.equal(await note(), '', 'the note at the next question');
  // Back to the go-on question, which the caller answers.
  await input(page, PASS_I);
  await question(page, 'go_on');
}

// --- "Ricomincia"

// The question of "Ricomincia", as the page shows it. Runs in the page.
function dialogState() {
  const dialog = document.getElementById('restart-confirm');
  return {
    open: Boolean(dialog && dialog.open),
    text: dialog ? dialog.querySelector('p').textContent : null,
    buttons: dialog ? [...dialog.querySelectorAll('button')].map((b) => b.textContent) : [],
    focused: document.activeElement.textContent,
  };
}

for (const [view, viewport] of [
  ['phone 390x844', PORTRAIT],
  ['phone 844x390', LANDSCAPE],
  ['desktop', DESKTOP],
]) {
  pageTest(
    `${view}: one tap on "Ricomincia" after a pass loses nothing, and it is a finger's width and more from every answer`,
    async (page) => {
      const press = (selector) => (viewport.hasTouch ? page.tap(selector) : page.click(selector));
      const session = () =>
        page.evaluate(() => ({ text: tirvo.text(), passes: tirvo.passes, waits: tirvo.waits }));
      // Before any answer there is nothing to lose: the tap starts a new run at once.
      const fresh = await session();
      await press('#restart');
      await waitFor(page, (n) => tirvo.waiting && tirvo.waits > n, fresh.waits);
      assert.equal((await page.evaluate(dialogState)).open, false, 'asked with nothing to lose');
      assert.equal((await session()).text, fresh.text);

      await input(page, PASS_I);
      await question(page, 'go_on');
      // At every question with answers' buttons, "Ricomincia" is far from each of them: a
      // fingertip is about a centimetre, 38 px at 96 px to the inch, more on a phone's screen.
      const gap = await page.evaluate(() => {
        const restart = document.getElementById('restart').getBoundingClientRect();
        const apart = (a, b) =>
          Math.hypot(
            Math.max(0, a.left - b.right, b.left - a.right),
            Math.max(0, a.top - b.bottom, b.top - a.bottom),
          );
        return Math.min(
          ...[...document.querySelectorAll('#answers button')].map((b) =>
            apart(restart, b.getBoundingClientRect()),
          ),
        );
      });
      assert.ok(gap >= 48, `"${RESTART}" ${gap.toFixed(1)} px from an answer`);

      const before = await session();
      assert.equal(before.passes.length, 1);
      // One tap asks; the safe answer has the focus; nothing has changed.
      await press('#restart');
      await waitFor(page, () => document.getElementById('restart-confirm')?.open);
      const asked = await page.evaluate(dialogState);
      assert.equal(asked.text, RESTART_QUESTION);
      assert.equal(asked.buttons.at(-1), RESTART);
      assert.notEqual(asked.focused, RESTART, 'the focus on the button that starts again');
      if (viewport === PORTRAIT)
        await page.screenshot({ path: path.join(outputDir, 'restart-phone.png') });
      // A second tap where the first landed starts nothing either.
      const spot = await page.evaluate(() => {
        const r = document.getElementById('restart').getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
      });
      if (viewport.hasTouch) await page.touchscreen.tap(spot.x, spot.y);
      else await page.mouse.click(spot.x, spot.y);
      assert.equal((await page.evaluate(dialogState)).open, true);
      assert.deepEqual(await session(), before);
      // "Annulla": the session as it was, the field focused.
      await press('#restart-confirm button[value="cancel"]');
      await waitFor(page, () => !document.getElementById('restart-confirm').open);
      assert.deepEqual(await session(), before);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'line');
      // Escape too.
      await press('#restart');
      await waitFor(page, () => document.getElementById('restart-confirm').open);
      await page.keyboard.press('Escape');
      await waitFor(page, () => !document.getElementById('restart-confirm').open);
      assert.deepEqual(await session(), before);
      // Its own "Ricomincia" starts a new run, which shows what the first run showed.
      await press('#restart');
      await waitFor(page, () => document.getElementById('restart-confirm').open);
      await press('#restart-confirm button[value="restart"]');
      await waitFor(page, (n) => tirvo.waiting && tirvo.waits > n, before.waits);
      const after = await session();
      assert.equal(after.text, fresh.text);
      assert.deepEqual(after.passes, []);
    },
    { viewport },
  );
}

// --- the rider's text size

// The console's text font size, in px.
const consoleFont = (page) =>
  page.evaluate(() => parseFloat(getComputedStyle(document.getElementById('console')).fontSize));

// Every cell of every table in the box, scrolled into view sideways and up and down as a rider
// scrolls it, whole inside the box beside its engine speed and under its gear's name, neither of
// which it lies under. Gives the cells that are not. Leaves the scroll as it was. Runs in the page.
async function unreadableCells() {
  const box = document.getElementById('console');
  const start = [box.scrollLeft, box.scrollTop];
  const slack = 0.5;
  const outer = box.getBoundingClientRect();
  const area = {
    left: outer.left + box.clientLeft,
    top: outer.top + box.clientTop,
    right: outer.left + box.clientLeft + box.clientWidth,
    bottom: outer.top + box.clientTop + box.clientHeight,
  };
  const inside = (r) =>
    r.left >= area.left - slack &&
    r.right <= area.right + slack &&
    r.top >= area.top - slack &&
    r.bottom <= area.bottom + slack;
  const apart = (a, b) =>
    a.right <= b.left + slack ||
    b.right <= a.left + slack ||
    a.bottom <= b.top + slack ||
    b.bottom <= a.top + slack;
  const range = document.createRange();
  const textOf = (element) => {
    range.selectNodeContents(element);
    return range.getBoundingClientRect();
  };
  const problems = [];
  let cells = 0;
  const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  for (const table of box.querySelectorAll('table')) {
    // On screen, and drawn there: a block off screen is laid out only once it is shown.
    table.scrollIntoView({ block: 'nearest' });
    await frame();
    await frame();
    const names = table.tHead.rows[0].cells;
    for (const row of table.tBodies[0].rows) {
      const [head, ...fields] = row.cells;
      fields.forEach((cell, at) => {
        const name = names[at + 1];
        // Its bottom just above the box's bottom, its right just inside the box's right: as
        // far as the box scrolls (a headless engine draws no scrollbar, and scrolls as if the
        // room kept for it were not there). Their texts, not their cells' padding.
        let r = textOf(cell);
        box.scrollTop += Math.ceil(r.bottom - area.bottom);
        box.scrollLeft += Math.ceil(r.right - area.right);
        r = textOf(cell);
        const [h, n] = [textOf(head), textOf(name)];
        cells += 1;
        if (!(inside(r) && inside(h) && inside(n) && apart(r, h) && apart(r, n))) {
          const at = (x) => [x.left, x.top, x.right, x.bottom].map(Math.round).join(',');
          problems.push(
            `${head.textContent} ${name.textContent}: cell ${at(r)}, speed ${at(h)}, name ${at(n)}, box ${at(area)}`,
          );
        }
      });
    }
  }
  box.scrollLeft = start[0];
  box.scrollTop = start[1];
  return { cells, problems: problems.slice(0, 5), count: problems.length };
}

// The browser's default font sizes, doubled: the standard one (16 px) and the monospace one (13).
const DOUBLED = { standard: 32, fixed: 26 };
const FIREFOX_DOUBLED = {
  'font.size.variable.x-western': DOUBLED.standard,
  'font.size.monospace.x-western': DOUBLED.fixed,
};

// The page of `page` at the doubled font sizes: in Chromium the page itself, its sizes changed
// as it shows (CDP's Page.setFontSizes), with the question kept in view; in Firefox, whose sizes
// are preferences, the page opened again in a Firefox of its own. Gives the page, what it
// reports (browser.js's openPage) and close().
async function doubledPage(page, viewport) {
  if (engine.features.includes('cdp')) {
    const plain = await consoleFont(page);
    const cdp = await page.createCDPSession();
    await cdp.send('Page.setFontSizes', { fontSizes: DOUBLED });
    await cdp.detach();
    await waitFor(
      page,
      (size) => parseFloat(getComputedStyle(document.getElementById('console')).fontSize) > size,
      plain,
    );
    await keepsQuestion(page, 'the text size changed');
    return { doubled: page, problems: [], close: async () => {} };
  }
  const puppeteer = requirePuppeteer(`bash tools/setup.sh ${engine.package}`, engine);
  const other = await launchFirefox({ puppeteer, prefs: FIREFOX_DOUBLED });
  try {
    const { page: doubled, problems } = await openPage(other, fromDisk(), {
      viewport,
      focused: true,
    });
    await doubled.evaluate(`window.questionInView = ${questionInView}`);
    return { doubled, problems, close: () => other.close() };
  } catch (error) {
    await other.close();
    throw error;
  }
}
const KEYS = {
  line: (text) => (page) => input(page, text + '\n'),
  type: (text) => (page) => input(page, text),
  controlD,
  bytes: (text) => (page) => input(page, text),
};
for (const [view, viewport] of [
  ['phone 390x844', PORTRAIT],
  ['desktop 1280x800', DESKTOP],
]) {
  pageTest(
    `${view}: with the default font size doubled the text is twice as large, every character and table cell readable, the question in view`,
    async (plainPage) => {
      await plainPage.evaluate(`window.questionInView = ${questionInView}`);
      const plain = await consoleFont(plainPage);
      const { doubled: page, problems, close } = await doubledPage(plainPage, viewport);
      try {
        const font = await consoleFont(page);
        assert.ok(font >= 1.8 * plain, `${font} px against ${plain} px`);
        const name = 'pass_layout_i_typed_ahead';
        const steps = transcriptSteps(transcriptFile(name, 'in'), KEYS);
        await runSession(page, name, transcriptFile(name, 'out'), steps, {
          endOfInput: true,
          atWait: async (state, at) => {
            // The prose within the box's width, nothing under 12 px; the tables are measured
            // cell by cell below, scrolled as a rider scrolls them.
            const seen = await page.evaluate(measureConsole, '#console', { skip: 'table' });
            assert.deepEqual(seen.outside, [], `${at}: characters outside the box`);
            assert.deepEqual(seen.small, [], `${at}: texts under 12 px`);
            assert.deepEqual(seen.unmeasured, [], `${at}: texts not laid out`);
            await keepsQuestion(page, at);
            const [width, screen] = await page.evaluate(() => [
              document.documentElement.scrollWidth,
              window.innerWidth,
            ]);
            assert.ok(width <= screen, `${at}: the page is ${width} px wide`);
          },
        });
        const tables = await page.evaluate(unreadableCells);
        assert.equal(tables.cells, 5 * 23);
        assert.deepEqual(tables.problems, [], `${tables.count} cells out of reach`);
        await page.screenshot({ path: path.join(outputDir, `doubled-${view.split(' ')[0]}.png`) });
        assert.deepEqual(problems, [], 'console errors or warnings at the doubled size');
      } finally {
        await close();
      }
    },
    { viewport, feature: 'fontSizes' },
  );
}

// --- a table is a table on every screen

pageTest(
  'desktop 1280x800: a table of layout i is a table, its 23 rows and gear names in view at once',
  async (page) => {
    await input(page, PASS_I);
    await question(page, 'go_on');
    const { text, rpms } = await page.evaluate(() => ({
      text: tirvo.text(),
      rpms: tirvo.passes[0].rpms,
    }));
    const [written] = speedTables(text, rpms);
    const seen = await page.evaluate(() => {
      const box = document.getElementById('console');
      const outer = box.getBoundingClientRect();
      const area = {
        top: outer.top + box.clientTop,
        bottom: Math.min(outer.top + box.clientTop + box.clientHeight, window.innerHeight),
      };
      const table = box.querySelector('table');
      const rect = (element) => element.getBoundingClientRect();
      const rows = [...table.tBodies[0].rows];
      const inView = (element) =>
        rect(element).top >= area.top - 0.5 && rect(element).bottom <= area.bottom + 0.5;
      return {
        names: [...table.tHead.rows[0].cells].map((cell) => ({
          scope: cell.getAttribute('scope'),
          text: cell.textContent,
          position: getComputedStyle(cell).position,
        })),
        heads: rows.map((row) => [row.cells[0].tagName, row.cells[0].getAttribute('scope')]),
        rows: rows.map((row) => row.textContent),
        // What lies between one row and the next: no empty line.
        gaps: rows.slice(1).map((row, at) => rect(row).top - rect(rows[at]).bottom),
        rowHeight: rect(rows[0]).height,
        inView: [table.tHead, ...rows].filter((element) => !inView(element)).length,
      };
    });
    assert.deepEqual(
      seen.names.slice(1).map((name) => name.text),
      written.header.trim().split(/ {2,}/),
    );
    for (const name of seen.names) {
      assert.equal(name.scope, 'col');
      assert.equal(name.position, 'sticky', 'the names stay at the top of the box');
    }
    assert.equal(seen.rows.length, 23);
    assert.deepEqual(seen.rows, written.rows, 'the rows as written');
    assert.ok(seen.heads.every(([tag, scope]) => tag === 'TH' && scope === 'row'));
    for (const gap of seen.gaps) assert.ok(Math.abs(gap) < 1, `${gap} px between rows`);
    assert.equal(seen.inView, 0, 'rows or names out of view');
    await page.screenshot({ path: path.join(outputDir, 'table-desktop.png') });
  },
  { viewport: DESKTOP },
);

// --- on paper

contextTest(
  'printed on A4: every page with rows of a table has its gear names above them',
  async (context) => {
    const { page, problems } = await openPage(context, fromDisk(), { focused: true });
    // Four passes of layout i: a session long enough that a table runs onto another page.
    const { waits } = await page.evaluate(pageState);
    await input(page, [PASS_I, PASS_I, PASS_I, PASS_I].join('s\n'));
    await waitFor(page, (n) => tirvo.waiting && tirvo.waits > n, waits);
    const { text, rpms } = await page.evaluate(() => ({
      text: tirvo.text(),
      rpms: tirvo.passes[0].rpms,
    }));
    const tables = speedTables(text, rpms);
    assert.equal(tables.length, 4);
    const words = (line) => line.trim().split(/\s+/).join(' ');
    const pdf = path.join(os.tmpdir(), `tirvo-screens-${process.pid}.pdf`);
    let paper;
    try {
      await page.pdf({ path: pdf, format: 'A4' });
      paper = execFileSync('pdftotext', ['-layout', pdf, '-']).toString('utf8');
    } finally {
      fs.rmSync(pdf, { force: true });
    }
    const header = words(tables[0].header);
    const rows = new Set(tables[0].rows.map(words));
    // Every table here has the same names and rows; a page's rows count as a table's from the
    // names that head them.
    let continued = 0;
    paper.split('\f').forEach((sheet, at) => {
      const lines = sheet.split('\n').map(words);
      const first = lines.findIndex((line) => rows.has(line));
      if (first < 0) return;
      assert.ok(
        lines.slice(0, first).includes(header),
        `page ${at + 1}: rows without the gear names above them`,
      );
      if (!lines.slice(0, first).some((line) => line.startsWith('Prima:'))) continued += 1;
    });
    // Else nothing above was a page that a table runs onto.
    assert.ok(continued > 0, 'no table runs onto another page');
    assert.deepEqual(problems, []);
  },
  { feature: 'printPdf' },
);

// --- the answers' buttons

pageTest("the answers' buttons say each code once", async (page) => {
  await input(page, '14\n65\n');
  await question(page, 'gearbox_layout');
  const buttons = await page.evaluate(() =>
    [...document.querySelectorAll('#answers button')].map((b) => [b.dataset.answer, b.textContent]),
  );
  assert.equal(buttons.length, 4);
  for (const [code, label] of buttons) {
    assert.equal(label.split(' ').filter((word) => word === code).length, 1, label);
    assert.ok(label.startsWith(code + ' '), label);
  }
});
