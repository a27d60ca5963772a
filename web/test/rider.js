// What a rider does to the page, and what a test waits for in it, written once for every feature's
// browser test. Each takes `page`, which is puppeteer's Page or anything with the same few calls:
// evaluate(fn, argument), waitForFunction(fn, { timeout }, argument), click(selector) and
// keyboard.type(text), .press(key), .down(key), .up(key). What needs more of an engine is in the
// test that needs it.

import { WAIT_TIMEOUT } from './browser.js';
import { sequence } from './session.js';

// --- waiting, by polling, with limits that hold on a busy machine

export const waitFor = (page, predicate, argument, timeout = WAIT_TIMEOUT) =>
  page.waitForFunction(predicate, { timeout }, argument);
// Until the program waits for the question named `name`.
export const question = (page, name) =>
  waitFor(page, (n) => tirvo.waiting && tirvo.question === n, name);
// Until the program waits for the time after `waits`.
const nextWait = (page, waits) => waitFor(page, (n) => tirvo.waiting && tirvo.waits > n, waits);
export const ended = (page) => waitFor(page, () => tirvo.ended);
// Until the chart has drawn what it was last given; redraws wait for the next frame.
export const chartDrawn = (page) => waitFor(page, () => tirvo.chart && !tirvo.chart.pending);
// The next frame, and `ms` after it: time in which the page would go on if it were to.
export const frame = (page, ms) =>
  page.evaluate(
    (t) => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, t))),
    ms,
  );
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

// Until the question's last line and the field are in view, as the page puts them by itself;
// `at` says when, if they do not come.
export async function keepsQuestion(page, at) {
  await page.evaluate(`window.questionInView = ${questionInView}`);
  try {
    await waitFor(page, () => window.questionInView().inView);
  } catch (error) {
    const { where } = await page.evaluate(() => window.questionInView());
    throw new Error(`${at}: the question or the field is out of view: ${where}`, { cause: error });
  }
}

export const focused = (page) =>
  page.evaluate(() => document.activeElement.dataset.answer || document.activeElement.id);

// --- keys

export const press = (key) => async (page) => page.keyboard.press(key);
// A tap, as a rider's finger gives it: on the middle of the element `target` selects, scrolled
// into view, or at the point `target` ({x, y} in the view). A touch held longer than a tap's time
// is no tap: Firefox gives no click for one held over 300 ms (apz.max_tap_time). Puppeteer's own
// tap sends the touch's start and its end in two commands, which a busy machine can hold that far
// apart; over WebDriver BiDi (Firefox) the tap goes as one sequence of actions, whose start and
// end the browser dispatches one after the other.
export async function tap(page, target) {
  const context = page.mainFrame?.().browsingContext;
  if (typeof context?.performActions !== 'function') {
    return typeof target === 'string' ? page.tap(target) : page.touchscreen.tap(target.x, target.y);
  }
  let point = target;
  if (typeof target === 'string') {
    const element = await page.$(target);
    if (!element) throw new Error(`no ${target} to tap`);
    await element.scrollIntoView();
    const box = await element.boundingBox();
    await element.dispose();
    point = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  }
  await context.performActions([
    {
      type: 'pointer',
      id: 'rider-finger',
      parameters: { pointerType: 'touch' },
      actions: [
        { type: 'pointerMove', x: Math.round(point.x), y: Math.round(point.y) },
        { type: 'pointerDown', button: 0 },
        { type: 'pointerUp', button: 0 },
      ],
    },
  ]);
}

// Typed keys go to the field, which has kept the focus since the first question.
export const typeKeys = (text) => async (page) => {
  if ((await focused(page)) !== 'line') throw new Error(`typing "${text}": the field lost focus`);
  await page.keyboard.type(text);
};
const withControl = (code) => async (page) => {
  await page.keyboard.down('Control');
  await page.keyboard.press(code);
  await page.keyboard.up('Control');
};
export const controlD = withControl('KeyD');
// Bytes that no key gives go in through the page's own call for them.
export const enterBytes = (text) => async (page) => page.evaluate((t) => tirvo.input(t), text);
// A line typed and sent with Enter, and its echo.
export const line = (text) => ({
  act: sequence(typeKeys(text), press('Enter')),
  echo: text + '\n',
});
// The actions session.js's transcriptSteps types a transcript with.
export const KEYS = {
  line: (text) => sequence(typeKeys(text), press('Enter')),
  type: typeKeys,
  controlD,
  bytes: enterBytes,
};

// A paste into the field, as the clipboard gives it, line ends and all. With `event`, the page's
// paste event alone, carrying the data (where the engine lets a page's event carry it); else the
// clipboard the real way: copied from a scratch text area with Ctrl+C (its copy event puts the
// text in as it is, line ends included), pasted into the field with Ctrl+V.
export const paste =
  (text, { event }) =>
  async (page) => {
    if (event) {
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
      scratch.addEventListener('copy', (copy) => {
        copy.clipboardData.setData('text/plain', t);
        copy.preventDefault();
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

// The restart button pressed, in a run that has not ended, and its question answered with its
// own "Ricomincia" (it asks over a session with answers).
export async function restart(page) {
  await page.click('#restart');
  await waitFor(page, () => document.getElementById('restart-confirm')?.open);
  await page.click('#restart-confirm button[value="restart"]');
}

// Answers typed one at a time, each at the program's wait, with the focus in the field.
export async function typeAnswers(page, answers) {
  for (const answer of answers) {
    const waits = await page.evaluate(() => tirvo.waits);
    await page.evaluate(() => tirvo.focus());
    await page.keyboard.type(answer);
    await page.keyboard.press('Enter');
    await nextWait(page, waits);
  }
}

// --- passes

// Passes typed at the go-on questions one after another: each with its answers and, for one the
// program tables, the setup the chart must show and its count of gears.
export const PASSES = {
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

// The answers of passes one after another: the go-on answer "s" between them.
export const passAnswers = (...passes) =>
  passes.flatMap((pass, index) => (index > 0 ? ['s', ...pass] : pass));

// What the chart shows of passes, without the numbers the program works out from them.
export const setupsOf = (passes) =>
  passes.map(({ pinion, bell, layout, tyre }) => ({ pinion, bell, layout, tyre }));

// Types `answers` at the program's waits, then waits for the go-on question; gives what the page
// and its chart show then.
export async function typePasses(page, answers) {
  await typeAnswers(page, answers);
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
