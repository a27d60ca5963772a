// The rider's text size: with the browser's default font sizes doubled, the program's text is
// twice as large, and every character and every table cell can be read, on a phone and on a
// desktop, the question in view. Usage: see feature.js.

import assert from 'node:assert/strict';
import path from 'node:path';

import { openPage, requirePuppeteer } from './browser.js';
import { engine, fromDisk, outputDir, pageTest, runSession, transcriptFile } from './feature.js';
import { fontSizePreferences, launchFirefox } from './firefox.js';
import { measureConsole } from './measure.js';
import { KEYS, keepsQuestion, waitFor } from './rider.js';
import { transcriptSteps } from './session.js';
import { PORTRAIT, SMALL_DESKTOP } from './views.js';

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
  const other = await launchFirefox({ puppeteer, prefs: fontSizePreferences(DOUBLED) });
  try {
    const { page: doubled, problems } = await openPage(other, fromDisk(), {
      viewport,
      focused: true,
    });
    return { doubled, problems, close: () => other.close() };
  } catch (error) {
    await other.close();
    throw error;
  }
}

for (const [view, viewport] of [
  ['phone 390x844', PORTRAIT],
  ['desktop 1280x800', SMALL_DESKTOP],
]) {
  pageTest(
    `${view}: with the default font size doubled the text is twice as large, every character and table cell readable, the question in view`,
    fromDisk,
    async (plainPage) => {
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
