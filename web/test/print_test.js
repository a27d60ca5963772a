// Printing: the page of two passes, opened from their link, printed: dark on white, with the
// backgrounds too, no field or button, the chart under the text; and on A4 (read back with pdftotext) the whole session's
// text, every table row on one line. Usage: see feature.js (with CONSOLE_PROGRAM). It also needs
// pdftotext (Debian's poppler-utils).

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { unavailable } from './skip.js';
import { contextTest, engine } from './feature.js';
import { TWO_PASSES, openRecorded as openPage, servedGarage } from './garage.js';
import { speedTables } from './tables.js';

try {
  execFileSync('pdftotext', ['-v'], { stdio: 'ignore' });
} catch {
  unavailable('no pdftotext', `bash tools/setup.sh ${engine.package} poppler-utils`);
}

const garage = servedGarage();

const words = (text) => text.trim().split(/\s+/).join(' ');

// The page of two passes, opened from their link.
async function openTwoPasses(context) {
  const answers = TWO_PASSES;
  const opened = await openPage(context, garage.url + '#a=' + answers.join(','), {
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
    const pdf = path.join(os.tmpdir(), `tirvo-print-${process.pid}.pdf`);
    try {
      await page.pdf({ path: pdf, format: 'A4' });
      const paper = execFileSync('pdftotext', ['-layout', pdf, '-']).toString('utf8');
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
    } finally {
      fs.rmSync(pdf, { force: true });
    }
    assert.deepEqual(problems, []);
  },
  { feature: 'printPdf' },
);
