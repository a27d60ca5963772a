// Printing: the page of two passes, opened from their link, printed: dark on white, with the
// backgrounds too, no field or button, the chart under the text; and on A4 (read back with
// pdftotext, paper.js) the whole session's text, every table row on one line, and a long
// session's gear names above the rows on every page a table runs onto. Usage: see feature.js
// (with CONSOLE_PROGRAM). It also needs
// pdftotext (Debian's poppler-utils).

import assert from 'node:assert/strict';

import { contextTest, fromDisk } from './feature.js';
import { openPage } from './browser.js';
import { TWO_PASSES, openRecorded, servedGarage } from './garage.js';
import { printedText } from './paper.js';
import { enterBytes, waitFor } from './rider.js';
import { pageState } from './session.js';
import { speedTables } from './tables.js';

const garage = servedGarage();

const words = (text) => text.trim().split(/\s+/).join(' ');

// The page of two passes, opened from their link.
async function openTwoPasses(context) {
  const answers = TWO_PASSES;
  const opened = await openRecorded(context, garage.url + '#a=' + answers.join(','), {
    waits: answers.length + 1,
  });
  return opened;
}

contextTest(
  'printed: dark on white, no field or button, the chart under the text',
  async (context) => {
    const { page, problems } = await openTwoPasses(context);
    await page.emulateMediaType('print');
    const print = await page.evaluate(() => {
      const style = (selector) => getComputedStyle(document.querySelector(selector));
      const controls = [...document.querySelectorAll('button, input, select, textarea')];
      const console_ = document.getElementById('console').getBoundingClientRect();
      const chart = document.getElementById('chart').getBoundingClientRect();
      return {
        colour: style('#console').color,
        background: style('body').backgroundColor,
        shown: controls
          .filter((element) => element.checkVisibility())
          .map((element) => element.outerHTML.slice(0, 60)),
        chartUnder: chart.top >= console_.bottom,
        // Printed with the backgrounds too: nothing of the text on a background of its own.
        backgrounds: [...document.querySelectorAll('#console *')]
          .filter((element) => {
            const { backgroundColor, backgroundImage } = getComputedStyle(element);
            return (
              backgroundImage !== 'none' || !/^rgba\(.*, 0\)$|^transparent$/.test(backgroundColor)
            );
          })
          .map((element) => element.textContent.trim().slice(0, 20)),
      };
    });
    assert.equal(print.colour, 'rgb(0, 0, 0)');
    assert.equal(print.background, 'rgb(255, 255, 255)');
    assert.deepEqual(print.shown, [], 'fields and buttons on paper');
    assert.ok(print.chartUnder, 'the chart is under the text');
    assert.deepEqual(print.backgrounds, [], 'texts on a background of their own');
    assert.deepEqual(problems, []);
  },
  { feature: 'printMedia' },
);

contextTest(
  'printed on A4: the whole text, every table row on one line, no button',
  async (context) => {
    const { page, problems } = await openTwoPasses(context);
    const { text, passes, share } = await page.evaluate(() => ({
      text: tirvo.text(),
      passes: tirvo.passes,
      share: document.getElementById('share').textContent,
    }));
    const paper = await printedText(page);
    // Every row and header of the speed tables, as often as the text has them, a line of its own.
    const lines = paper.split('\n').map(words);
    const tables = speedTables(text, passes[0].rpms);
    assert.equal(tables.length, 2, 'a table for each pass');
    for (const table of tables) assert.equal(table.rows.length, passes[0].rpms.length);
    const missing = tables.flatMap((table) => [table.header, ...table.rows]);
    for (const line of lines) {
      const at = missing.findIndex((row) => words(row) === line);
      if (at >= 0) missing.splice(at, 1);
    }
    assert.deepEqual(missing, [], 'rows not on a line of their own');
    // The whole text, nothing cut off: every word, in order, but the gear names, which head
    // every page a table runs onto as well.
    const headers = new Set(tables.map((table) => words(table.header)));
    const prose = (lines) =>
      words(
        lines
          .split('\n')
          .filter((line) => !headers.has(words(line)))
          .join('\n'),
      );
    assert.ok(
      prose(paper).includes(prose(text.replace(/\xa0/g, ' '))),
      'the text is on paper whole',
    );
    assert.ok(!paper.includes(words(share)), 'a button is on paper');
    assert.deepEqual(problems, []);
  },
  { feature: 'printPdf' },
);

// A pass of layout "i": a table of five gears and 23 engine speeds.
const PASS_I = '14\n65\ni\n0\n';

contextTest(
  'printed on A4: every page with rows of a table has its gear names above them',
  async (context) => {
    const { page, problems } = await openPage(context, fromDisk(), { focused: true });
    // Four passes of layout i: a session long enough that a table runs onto another page.
    const { waits } = await page.evaluate(pageState);
    await enterBytes([PASS_I, PASS_I, PASS_I, PASS_I].join('s\n'))(page);
    await waitFor(page, (n) => tirvo.waiting && tirvo.waits > n, waits);
    const { text, rpms } = await page.evaluate(() => ({
      text: tirvo.text(),
      rpms: tirvo.passes[0].rpms,
    }));
    const tables = speedTables(text, rpms);
    assert.equal(tables.length, 4);
    const paper = await printedText(page);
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
