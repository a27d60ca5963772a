// The console's layout in every measured view (three phones and a desktop): at every wait of every
// transcript no character outside the box, every text laid out and legible, each table the text's
// with every row reachable under its gears' names; the start screen's banners one figure named by
// their words, drawn to its columns, its markup staticMarkup's; a table copied as rows of text; at
// every wait of a typed session of five passes, in those views and on a large desktop, the
// question's line whole in view with nothing over it.
// Usage: see feature.js.

import assert from 'node:assert/strict';
import path from 'node:path';

import { staticMarkup } from '../page/console_text.js';
import { RPM } from '../page/texts.js';
import { FEATURES } from './browser.js';
import { engine, fromDisk, outputDir, pageTest, runTranscript, transcripts } from './feature.js';
import { measureConsole, measureQuestionLine, measureTables } from './measure.js';
import {
  PASSES,
  enterBytes,
  frame,
  keepsQuestion,
  passAnswers,
  press,
  question,
  typeKeys,
  waitFor,
} from './rider.js';
import { speedTables } from './tables.js';
import { LARGE_DESKTOP, MEASURED_VIEWS, SMALL_DESKTOP, narrowLayout } from './views.js';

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

for (const [view, viewport, layout] of MEASURED_VIEWS) {
  const url = fromDisk;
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

// --- a table is a table on every screen

pageTest(
  'desktop 1280x800: a table of layout i is a table, its 23 rows and gear names in view at once',
  fromDisk,
  async (page) => {
    await enterBytes('14\n65\ni\n0\n')(page);
    await question(page, 'go_on');
    // The box scrolls to the question in the frame after the table is laid out.
    await keepsQuestion(page, 'under the table');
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
  { viewport: SMALL_DESKTOP },
);

// Five passes typed one after another, then the end: from the second on, each question comes
// under the tables of the passes before, which the page lays out as they come on screen.
const FIVE_PASSES = [
  ...passAnswers(
    PASSES.i.answers,
    PASSES.c.answers,
    PASSES[3].answers,
    PASSES.i.answers,
    PASSES.c.answers,
  ),
  'n',
];

// The question's line as measureQuestionLine finds it, and whether it is whole in view and
// uncovered; runs in the page.
function questionSeen() {
  const seen = window.measureQuestionLine();
  return { ...seen, shown: seen.rows > 0 && seen.outside.length + seen.covered.length === 0 };
}

for (const [view, viewport] of [...MEASURED_VIEWS, ['desktop 1920x1080', LARGE_DESKTOP]]) {
  pageTest(
    `${view}: a typed session of five passes has its question's line whole in view, nothing over it, at every wait`,
    fromDisk,
    async (page) => {
      await page.evaluate(
        `window.measureQuestionLine = ${measureQuestionLine}; window.questionSeen = ${questionSeen}`,
      );
      for (const [step, answer] of [...FIVE_PASSES, null].entries()) {
        const at = `wait ${step + 1} (${await page.evaluate(() => tirvo.question)})`;
        // The page puts the line in view within a frame or so, and it stays there.
        try {
          await waitFor(page, () => window.questionSeen().shown);
        } catch (error) {
          const seen = await page.evaluate(questionSeen);
          throw new Error(`${at}: the question's line is hidden: ${JSON.stringify(seen)}`, {
            cause: error,
          });
        }
        await frame(page, 200);
        const seen = await page.evaluate(questionSeen);
        const last = await page.evaluate(() => tirvo.text().trimEnd().split('\n').at(-1));
        assert.equal(seen.text, last, `${at}: the line measured is the question's`);
        assert.deepEqual(seen.outside, [], `${at}: the question's line out of view`);
        assert.deepEqual(seen.covered, [], `${at}: the question's line under another element`);
        if (answer === null) break;
        const waits = await page.evaluate(() => tirvo.waits);
        await typeKeys(answer)(page);
        await press('Enter')(page);
        await waitFor(page, (n) => tirvo.waiting && tirvo.waits > n, waits);
      }
      assert.equal(await page.evaluate(() => tirvo.question), 'final_wait');
    },
    { viewport },
  );
}
