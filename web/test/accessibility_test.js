// Accessibility, on a desktop and in each phone view: the live region announces the questions and
// a table's name, each error with the question after it, Tab leaves the field for the answers, other scripts hear of waits and passes;
// keys typed on the text box (reached by keys to scroll it) go to the field;
// every text and chart line stands out enough from what is behind it; axe-core's rules (WCAG 2.0,
// 2.1 and 2.2, A and AA, and best practices) find nothing wrong. Usage: see feature.js.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';

import { COLUMNS } from '../page/console_text.js';
import { ENDED_LINE, RPM, speedTableName } from '../page/texts.js';
import { FEATURES } from './browser.js';
import { engine, fromDisk, pageTest } from './feature.js';
import { chartDrawn, ended, press, question, waitFor } from './rider.js';
import { EVERY_VIEW } from './views.js';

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

for (const [view, viewport] of EVERY_VIEW) {
  const url = fromDisk;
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
}

// A rider who reached the text box by keys, to scroll it, types the answer there: it goes to the
// field, and Enter sends it.
// Each error the program writes reaches the live region, before the question that follows it:
// the line the console shows before the go-on question.
pageTest(
  'desktop: the live region announces each error with the question after it',
  fromDisk,
  async (page) => {
    for (const answers of ['0\n65\n', 'x\n', '14\n65\nx\n0\n', '14\n1e309\n']) {
      const { waits } = await page.evaluate(() => ({ waits: tirvo.waits }));
      await page.evaluate((text) => tirvo.input(text), answers);
      await waitFor(
        page,
        (n) => tirvo.waiting && tirvo.waits > n && tirvo.question === 'go_on',
        waits,
      );
      const seen = await page.evaluate(() => ({
        error: tirvo.error,
        lines: tirvo.text().trimEnd().split('\n'),
        entries: [...document.getElementById('announcements').children].map((e) => e.textContent),
        label: document.getElementById('line').getAttribute('aria-label'),
      }));
      const shown = seen.lines.slice(0, -1).findLast((line) => line.trim() !== '');
      assert.equal(seen.error, shown.trim(), JSON.stringify(answers));
      assert.deepEqual(seen.entries.slice(-2), [seen.error, seen.label], JSON.stringify(answers));
      await page.evaluate(() => tirvo.input('s\n'));
      await question(page, 'pinion_teeth');
      // The next question, with no error before it.
      const after = await page.evaluate(() => ({
        error: tirvo.error,
        entries: [...document.getElementById('announcements').children].map((e) => e.textContent),
        label: document.getElementById('line').getAttribute('aria-label'),
      }));
      assert.equal(after.error, null);
      assert.deepEqual(after.entries.slice(-2), [seen.label, after.label]);
    }
  },
);

pageTest('desktop: keys typed on the text box go to the field', fromDisk, async (page) => {
  await page.evaluate(() => document.getElementById('console').focus());
  await page.keyboard.type('14');
  await press('Enter')(page);
  await question(page, 'bell_teeth');
  const seen = await page.evaluate(() => ({
    focused: document.activeElement.id,
    answered: /denti[^\n]*: 14\n/.test(tirvo.text()),
  }));
  assert.deepEqual(seen, { focused: 'line', answered: true });
});
