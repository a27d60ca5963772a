// Phone views and layout: in three phone views (360x640, 390x844, 844x390, with touch) whole
// sessions answered through a phone keyboard's composition and the answers' buttons, checked at
// every wait for what a rider needs there: the field on screen, the number pad at the counts, the
// buttons large enough to tap; the font, unbroken lines, a touch drag back to the first table, the
// field on screen with the keyboard up, the chart one tap away. On small phones and with a larger
// text, upright, with the keyboard up and turned: every button, label, the field and the link's
// note whole on screen, and three lines of text or more. Usage: see feature.js.

import assert from 'node:assert/strict';
import path from 'node:path';

import { COLUMNS } from '../page/console_text.js';
import { COPY_THIS_LINK } from '../page/texts.js';
import {
  ORIGINS,
  engine,
  fromDisk,
  outputDir,
  pageTest,
  runTranscript,
  transcriptFile,
} from './feature.js';
import {
  chartDrawn,
  ended,
  enterBytes,
  frame,
  keepsQuestion,
  press,
  question,
  tap,
  typeKeys,
  waitFor,
} from './rider.js';
import { pageState, sequence } from './session.js';
import { LANDSCAPE, PHONES, PORTRAIT, narrowLayout } from './views.js';

// A phone keyboard types a word by composing it, a letter at a time, then commits it.
const composeKeys = (text) => async (page) => {
  await tap(page, '#line');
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
  if (state.answers.includes(line)) await tap(page, `#answers button[data-answer="${line}"]`);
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
    count ? 'numeric' : 'text',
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

// Whether the field is inside the visual viewport; runs in the page.
const fieldOnScreen = () => {
  const field = document.getElementById('line').getBoundingClientRect();
  const view = window.visualViewport;
  return (
    field.top >= 0 && field.bottom <= view.height && field.left >= 0 && field.right <= view.width
  );
};

for (const [view, viewport] of PHONES) {
  const url = fromDisk;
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
    // A keyboard takes about half of the screen's height; the page brings the field back.
    await page.setViewport({ ...viewport, height: Math.round(viewport.height / 2) });
    await waitFor(page, fieldOnScreen);
    await phoneWait(page, await page.evaluate(pageState), 'keyboard up');
  });

  // With less motion asked for, the tap takes the rider there at once, with no scroll to watch:
  // the chart is in view as the tap's click ends.
  phoneTest(
    'with less motion asked for, the chart is one tap away, at once',
    async (page) => {
      await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
      await page.evaluate(() => tirvo.input('14\n65\ni\n0\n'));
      await question(page, 'go_on');
      await chartDrawn(page);
      const shown = await page.evaluate(() => {
        document.getElementById('to-chart').click();
        const chart = document.querySelector('#chart .chart-plot').getBoundingClientRect();
        return chart.top >= 0 && chart.bottom <= window.innerHeight;
      });
      assert.ok(shown, 'the chart is not in view at once');
    },
    'cdp',
  );

  phoneTest('the chart is one tap away', async (page) => {
    await page.evaluate(() => tirvo.input('14\n65\ni\n0\n'));
    await question(page, 'go_on');
    // Once drawn the chart has its height: a tap before would scroll to where it was.
    await chartDrawn(page);
    await tap(page, '#to-chart');
    await waitFor(page, () => {
      const chart = document.querySelector('#chart .chart-plot').getBoundingClientRect();
      return chart.top >= 0 && chart.bottom <= window.innerHeight;
    });
    await page.screenshot({ path: path.join(outputDir, `chart-${view.replace(/\W+/g, '-')}.png`) });
  });
}

// --- turned

const QUESTIONS = [
  ['pinion_teeth', '14\n'],
  ['bell_teeth', '65\n'],
  ['gearbox_layout', 'i\n'],
  ['tyre_size', '0\n'],
  ['go_on', 'n\n'],
  ['final_wait', null],
];

pageTest(
  'phone: turned to landscape and back at every question, its keyboard up and down, the question and the field stay in view',
  fromDisk,
  async (page) => {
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
      if (answer) await enterBytes(answer)(page);
    }
  },
  { viewport: PORTRAIT },
);

// --- a small phone, a larger text size, the keyboard up

// The page's own parts and the answers' where a rider taps or reads them: each visible one whole
// on the screen, each button's label whole in it, the note's text within its width; the console
// box's height in lines of its text. Runs in the page.
function partsOnScreen() {
  const view = window.visualViewport;
  const problems = [];
  const parts = document.querySelectorAll(
    'header h1, #actions > *, #line, #answers button, #console',
  );
  for (const part of parts) {
    if (!part.checkVisibility() || (part.textContent === '' && part.id === 'share-status'))
      continue;
    const r = part.getBoundingClientRect();
    const name = part.id || part.dataset.answer || part.tagName;
    if (r.left < -0.5 || r.top < -0.5 || r.right > view.width + 0.5 || r.bottom > view.height + 0.5)
      problems.push(`${name} off screen: ${[r.left, r.top, r.right, r.bottom].map(Math.round)}`);
    if (part.scrollWidth > part.clientWidth + 1 && part.id !== 'console')
      problems.push(`${name} cut: ${part.scrollWidth} px in ${part.clientWidth}`);
  }
  const box = document.getElementById('console');
  const line = parseFloat(getComputedStyle(box).lineHeight);
  return {
    problems,
    lines: box.clientHeight / line,
    pageWidth: document.documentElement.scrollWidth,
  };
}

// The browser's default font sizes (16 px, 13 px monospace) times `scale` (CDP's
// Page.setFontSizes), until the console's font has followed.
async function scaleText(page, scale) {
  if (scale === 1) return;
  const plain = await page.evaluate(() =>
    parseFloat(getComputedStyle(document.getElementById('console')).fontSize),
  );
  const cdp = await page.createCDPSession();
  await cdp.send('Page.setFontSizes', {
    fontSizes: { standard: Math.round(16 * scale), fixed: Math.round(13 * scale) },
  });
  await cdp.detach();
  await waitFor(
    page,
    (size) => parseFloat(getComputedStyle(document.getElementById('console')).fontSize) > size,
    plain,
  );
}

// The page served: its link can be shared.
const served = ORIGINS.find(([origin]) => origin === 'server')[1];

// "Condividi" where the clipboard refuses: the note is the link itself, the longest it shows.
async function shareRefused(page) {
  await page.evaluate(() => {
    delete Navigator.prototype.share;
    Object.defineProperty(navigator, 'clipboard', {
      value: {
        writeText: async () => Promise.reject(new DOMException('refused', 'NotAllowedError')),
      },
    });
  });
  await page.tap('#share');
  await waitFor(
    page,
    (text) => document.getElementById('share-status').textContent.startsWith(text),
    COPY_THIS_LINK,
  );
}

const SMALL_VIEWS = [
  ['320x568', { width: 320, height: 568 }, 1],
  ...[1.5, 2].flatMap((scale) => [
    [`360x640, text ${scale}x`, { width: 360, height: 640 }, scale],
    [`390x844, text ${scale}x`, { width: 390, height: 844 }, scale],
  ]),
];
for (const [name, size, scale] of SMALL_VIEWS) {
  const viewport = { ...size, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
  pageTest(
    `phone ${name}: every button, label, the field and the link's note whole on screen, at least three lines of text, upright, with the keyboard up and turned`,
    served,
    async (page) => {
      await scaleText(page, scale);
      await page.evaluate(() => tirvo.input('14\n65\ni\n0\n'));
      await question(page, 'go_on');
      await shareRefused(page);
      for (const [how, shown] of [
        ['upright', viewport],
        ['with the keyboard up', { ...viewport, height: Math.round(size.height / 2) }],
        ['turned', { ...viewport, width: size.height, height: size.width }],
      ]) {
        await page.setViewport(shown);
        await waitFor(page, fieldOnScreen);
        await frame(page, 100);
        const seen = await page.evaluate(partsOnScreen);
        assert.deepEqual(seen.problems, [], `${how}: parts off screen or cut`);
        assert.ok(seen.lines >= 3, `${how}: the text box shows ${seen.lines.toFixed(1)} lines`);
        assert.ok(seen.pageWidth <= shown.width, `${how}: the page is ${seen.pageWidth} px wide`);
        await page.screenshot({
          path: path.join(
            outputDir,
            `small-${name.replace(/\W+/g, '-')}-${how.replace(/\W+/g, '-')}.png`,
          ),
        });
      }
    },
    { viewport, feature: 'cdp' },
  );
}
