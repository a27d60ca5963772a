// The console's text: its blocks of lines, the start screen's figure and the speed tables, as
// markup with no page (staticMarkup) and as the page's elements (createConsoleText), on jsdom.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { COLUMNS, createConsoleText, staticMarkup } from '../../page/console_text.js';
import { RPM } from '../../page/texts.js';
import { RecordingObserver, makePage } from './dom.js';

// The markup as elements of a page, to be read as the browser reads them.
let parser = null;
function parsed(markup) {
  parser ??= makePage();
  const holder = parser.document.createElement('div');
  holder.innerHTML = markup;
  assert.equal(holder.children.length, 1);
  return holder.firstElementChild;
}

const blocks = (markup) =>
  [...parsed(markup).children].map((block) => [
    block.className,
    block.getAttribute('style'),
    block.textContent,
  ]);

test('lines are runs in blocks, a line longer than a console in one of its own', () => {
  const long = 'x'.repeat(COLUMNS + 1);
  const wide = 'y'.repeat(COLUMNS);
  assert.deepEqual(blocks(staticMarkup(`a\n${wide}\n${long}\nb\nc\nopen`)), [
    ['p', null, `a\n${wide}\n`],
    ['w', null, long],
    ['p', null, 'b\nc\n'],
    ['p', null, 'open'],
  ]);
  assert.deepEqual(blocks(staticMarkup(`a\n${long}`)), [
    ['p', null, 'a\n'],
    ['w', null, long],
  ]);
  assert.deepEqual(blocks(staticMarkup('')), [['p', null, '']]);
  assert.deepEqual(blocks(staticMarkup(wide)), [['p', null, wide]]);
});

test('a block of as many lines as fill one, or with blocks after it, is full', () => {
  const long = 'x'.repeat(COLUMNS + 1);
  const cases = [
    // The last block-lines' worth stay as they are: the box may show them at once.
    [
      'l1\nl2\nl3\nl4\nl5\nopen',
      2,
      [
        ['p full', '--lines: 2', 'l1\nl2\n'],
        ['p full', '--lines: 2', 'l3\nl4\n'],
        ['p', null, 'l5\n'],
        ['p', null, 'open'],
      ],
    ],
    [
      `l1\n${long}\nl3\n`,
      2,
      [
        ['p full', '--lines: 1', 'l1\n'],
        ['w', null, long],
        ['p', null, 'l3\n'],
        ['p', null, ''],
      ],
    ],
    [
      `l1\n${long}\nl3\n`,
      3,
      [
        ['p', null, 'l1\n'],
        ['w', null, long],
        ['p', null, 'l3\n'],
        ['p', null, ''],
      ],
    ],
  ];
  for (const [text, blockLines, expected] of cases) {
    assert.deepEqual(
      blocks(staticMarkup(text, { blockLines })),
      expected,
      `${blockLines}: ${text}`,
    );
  }
});

test("the markup escapes the text's markup characters and its no-break spaces", () => {
  const markup = staticMarkup('<b> & "c" \xa0\n');
  assert.equal(
    markup,
    '<div class="text"><div class="p">&lt;b&gt; &amp; &quot;c&quot; &nbsp;\n</div>' +
      '<div class="p"></div></div>',
  );
  assert.equal(parsed(markup).textContent, '<b> & "c" \xa0\n');
});

// A start screen: a line before, the banners' rows (the blank one included) and a line after.
const ROWS = ['   **  *', '     ', '  *** **', '    *'];
const LABEL = 'Le parole dei banner';
const BEFORE = 'Benvenuto\n';
const SCREEN = `${BEFORE}${ROWS.join('\n')}\nDopo\n> `;
const FIGURE = {
  begin: BEFORE.length,
  end: BEFORE.length + ROWS.join('\n').length + 1,
  label: LABEL,
};

test("the start screen's banners are one figure, named by their words, drawn to scale", () => {
  const text = parsed(staticMarkup(SCREEN, { views: [{ figure: FIGURE }] }));
  const [before, figure, after, open] = text.children;
  assert.deepEqual(
    [before.textContent, after.textContent, open.textContent],
    [BEFORE, 'Dopo\n', '> '],
  );
  assert.equal(figure.className, 'figure');
  assert.equal(figure.getAttribute('role'), 'img');
  assert.equal(figure.getAttribute('aria-label'), LABEL);
  // Its widest row is 8 columns, and every inked row starts with at least 2 blanks.
  assert.equal(figure.getAttribute('style'), '--columns: 8; --lead: 2');
  const [rows, svg] = figure.children;
  assert.equal(rows.getAttribute('aria-hidden'), 'true');
  assert.equal(rows.textContent, ROWS.join('\n') + '\n');
  assert.equal(svg.namespaceURI, 'http://www.w3.org/2000/svg');
  assert.equal(svg.getAttribute('aria-hidden'), 'true');
  // Columns of 9 units from the lead's, rows of 18.75.
  assert.equal(svg.getAttribute('viewBox'), '18 0 54 75');
  const group = svg.firstElementChild;
  assert.equal(group.getAttribute('font-size'), '15');
  const drawn = [...group.children].map((row) => [
    row.namespaceURI,
    row.getAttribute('y'),
    row.getAttribute('textLength'),
    row.getAttribute('lengthAdjust'),
    row.getAttributeNS('http://www.w3.org/XML/1998/namespace', 'space'),
    row.textContent,
  ]);
  const svgRow = (y, length, row) => [
    svg.namespaceURI,
    y,
    length,
    'spacingAndGlyphs',
    'preserve',
    row,
  ];
  assert.deepEqual(drawn, [
    svgRow('14.0625', '72', ROWS[0]),
    svgRow('51.5625', '72', ROWS[2]),
    svgRow('70.3125', '45', ROWS[3]),
  ]);
});

test('banners that are not whole lines of the text stay lines', () => {
  const cases = [
    { ...FIGURE, end: FIGURE.end - 1 }, // it ends inside a line
    { ...FIGURE, end: FIGURE.end + 2 },
    { ...FIGURE, begin: FIGURE.begin + 1 }, // it starts inside one
  ];
  for (const figure of cases) {
    const text = parsed(staticMarkup(SCREEN, { views: [{ figure }] }));
    assert.equal(text.querySelector('.figure'), null, JSON.stringify(figure));
    assert.equal(text.textContent, SCREEN);
  }
});

// A speed table as the program writes it, after `before`: its header, then each row, every line
// followed by an empty one; and what the program hands over of it.
const NAMES = ['1a', '2a', '3a'];
const HEADS = [' 1000', ' 2000'];
const FIELDS = [
  ['   5.0', '   7.5', '  10.0'],
  ['  10.0', '  15.0', '  20.0'],
];
const TABLE_NAME = 'Tabella di prova';

function speedTable(before = 'Primaria 14/65\n\n') {
  const lines = [
    `        ${NAMES.join('    ')}`,
    ...HEADS.map((head, r) => head + FIELDS[r].join('')),
  ];
  const tableText = lines.map((line) => line + '\n\n').join('');
  const rows = HEADS.map((head, r) => ({ head, fields: FIELDS[r] }));
  const text = before + tableText;
  const table = { length: tableText.length, names: NAMES, rows, name: TABLE_NAME };
  return { text, table, end: text.length };
}

// What a table in the markup shows: its name, its header's cells and each row's, with the
// scope of each header cell.
function tableOf(element) {
  const table = element.querySelector('table');
  const cell = (c) => [c.tagName.toLowerCase(), c.getAttribute('scope'), c.textContent];
  return {
    block: table.parentElement.className,
    className: table.className,
    name: table.getAttribute('aria-label'),
    head: [...table.tHead.rows].map((row) => [...row.cells].map(cell)),
    body: [...table.tBodies[0].rows].map((row) => [...row.cells].map(cell)),
    corner: table.tHead.rows[0].cells[0].firstElementChild.className,
  };
}

const EXPECTED_TABLE = {
  block: 'table',
  className: 'speeds',
  name: TABLE_NAME,
  head: [[['th', 'col', RPM], ...NAMES.map((gear) => ['th', 'col', gear])]],
  body: HEADS.map((head, r) => [['th', 'row', head], ...FIELDS[r].map((f) => ['td', null, f])]),
  corner: 'visually-hidden',
};

test("a speed table is a table of the program's texts, its engine speeds the rows' headers", () => {
  const { text, table, end } = speedTable();
  const markup = parsed(staticMarkup(text + '> ', { views: [{ table, end }] }));
  assert.deepEqual(tableOf(markup), EXPECTED_TABLE);
  assert.deepEqual(
    [...markup.children].map((block) => block.textContent),
    [
      'Primaria 14/65\n\n',
      RPM + NAMES.join('') + HEADS.map((h, r) => h + FIELDS[r].join('')).join(''),
      '> ',
    ],
  );
});

test('a table whose lines are not the ones handed over stays lines of text', () => {
  const { text, table, end } = speedTable();
  const header = text.indexOf('1a');
  const cases = [
    ['another gear', { ...table, names: ['1a', '2a', '4a'] }, text, end],
    ['a gear less', { ...table, names: ['1a', '2a'] }, text, end],
    [
      'another cell',
      { ...table, rows: [table.rows[0], { ...table.rows[1], head: ' 2001' }] },
      text,
      end,
    ],
    ['a row more', { ...table, rows: [...table.rows, table.rows[1]] }, text, end],
    ['a row less', { ...table, rows: [table.rows[0]] }, text, end],
    [
      'a line after the header',
      { ...table, length: table.length + 1 },
      text.replace('2a    3a\n\n', '2a    3a\nx\n'),
      end + 1,
    ],
    ['a line between rows', table, text.slice(0, -2) + 'x\n', end],
    ['ends sooner', { ...table, length: table.length - 2 }, text.slice(0, -2), end - 2],
    ['not at a line start', { ...table, length: table.length + 1 }, text, end],
    ['another header', table, text.slice(0, header) + '1b' + text.slice(header + 2), end],
  ];
  for (const [name, handed, shown, at] of cases) {
    const markup = parsed(staticMarkup(shown + '> ', { views: [{ table: handed, end: at }] }));
    assert.equal(markup.querySelector('table'), null, name);
    assert.equal(markup.textContent, shown + '> ', name);
  }
});

test('the figure and the tables are shown in their order, each once', () => {
  const first = speedTable(SCREEN.slice(0, -2));
  const second = speedTable(first.text + 'Ancora\n\n');
  const views = [{ figure: FIGURE }, { table: first.table, end: first.end }];
  views.push({ table: second.table, end: second.end });
  const markup = parsed(staticMarkup(second.text + '> ', { views, blockLines: 2 }));
  assert.deepEqual(
    [...markup.children].map((block) => block.className),
    ['p full', 'figure full', 'p full', 'table full', 'p full', 'table', 'p'],
  );
  assert.equal(markup.children[1].getAttribute('style'), '--columns: 8; --lead: 2; --lines: 4');
  // The table's six lines of text are four on the page: its names, its rows, the line under them.
  assert.equal(markup.children[3].getAttribute('style'), '--lines: 4');
  assert.equal(markup.children[4].textContent, 'Ancora\n\n');
  // A figure that starts inside a line is no figure, and the table after it is a table.
  const stale = [{ figure: { ...FIGURE, begin: FIGURE.begin + 1 } }, views[1]];
  const after = parsed(staticMarkup(first.text + '> ', { views: stale }));
  assert.deepEqual(
    [...after.children].map((block) => block.className),
    ['p', 'table', 'p'],
  );
});

// A console on a jsdom page whose style sheet gives `blockLines`, with its box's scrolling.
function pageConsole(blockLines = 3) {
  const window = makePage(
    `<style>#console { --block-lines: ${blockLines} }</style><div id="console"></div>`,
  );
  const box = window.document.getElementById('console');
  Object.defineProperty(box, 'scrollHeight', { value: 900, writable: true });
  const frame = () => new Promise((done) => window.requestAnimationFrame(() => done()));
  return { window, box, consoleText: createConsoleText(box), frame };
}

test("the page's console shows the text as staticMarkup writes it, its figure and tables", () => {
  const { box, consoleText } = pageConsole(2);
  const { text, table, end } = speedTable(SCREEN.slice(0, -2));
  consoleText.showFigure(FIGURE);
  consoleText.show(text.slice(0, 40));
  consoleText.show(text.slice(40));
  consoleText.showTable(table);
  consoleText.show('> ');
  assert.equal(box.innerHTML, '');
  consoleText.render();
  const views = [{ figure: FIGURE }, { table, end }];
  assert.equal(box.innerHTML, staticMarkup(text + '> ', { views, blockLines: 2 }));
  assert.equal(consoleText.text(), text + '> ');
  // The drawing is SVG's, its rows keep their blanks as XML says, the rest is HTML.
  const html = 'http://www.w3.org/1999/xhtml';
  const svg = box.querySelector('svg');
  assert.deepEqual(
    [box.firstElementChild, box.querySelector('.figure'), box.querySelector('th')].map(
      (element) => element.namespaceURI,
    ),
    [html, html, html],
  );
  assert.deepEqual(
    [svg, svg.querySelector('g'), svg.querySelector('text')].map((element) => element.namespaceURI),
    Array(3).fill(svg.namespaceURI),
  );
  assert.equal(svg.namespaceURI, 'http://www.w3.org/2000/svg');
  const xml = 'http://www.w3.org/XML/1998/namespace';
  assert.equal(svg.querySelector('text').getAttributeNS(xml, 'space'), 'preserve');
});

test('a block with as many lines as fill one is made full at the next render', () => {
  const { box, consoleText } = pageConsole(2);
  consoleText.show('a\nb\n');
  consoleText.render();
  assert.deepEqual(blocks(box.innerHTML)[0], ['p', null, 'a\nb\n']);
  consoleText.show('c');
  consoleText.render();
  assert.deepEqual(blocks(box.innerHTML), [
    ['p full', '--lines: 2', 'a\nb\n'],
    ['p', null, 'c'],
  ]);
});

test("a console's blocks keep the lines per block it started with", () => {
  const { window, box, consoleText } = pageConsole(2);
  consoleText.show('a\n');
  consoleText.render();
  window.document.querySelector('style').textContent = '#console { --block-lines: 3 }';
  consoleText.show('b\nc\nd\ne\n');
  consoleText.render();
  assert.deepEqual(
    blocks(box.innerHTML).map(([, , text]) => text),
    ['a\nb\n', 'c\nd\n', 'e\n', ''],
  );
});

test('the box scrolls to its end once a frame, however many renders there were', async () => {
  const { box, consoleText, frame } = pageConsole();
  const page = globalThis.requestAnimationFrame;
  let requests = 0;
  globalThis.requestAnimationFrame = (callback) => {
    requests += 1;
    return page(callback);
  };
  try {
    for (const text of ['a\n', 'b\n', 'c']) {
      consoleText.show(text);
      consoleText.render();
    }
    assert.equal(requests, 1);
    await frame();
    assert.equal(box.scrollTop, 900);
    box.scrollTop = 0;
    consoleText.show('d');
    consoleText.render();
    assert.equal(requests, 2);
    await frame();
    assert.equal(box.scrollTop, 900);
  } finally {
    globalThis.requestAnimationFrame = page;
  }
});

test('each render puts what was shown since on the page, the blocks before made full', async () => {
  const { box, consoleText, frame } = pageConsole(2);
  consoleText.show('a\nb');
  consoleText.render();
  box.scrollLeft = 40;
  consoleText.show('c\nd\ne\n');
  consoleText.render();
  consoleText.show('f\ng\nh');
  consoleText.render();
  assert.deepEqual(blocks(box.innerHTML), [
    ['p full', '--lines: 2', 'a\nbc\n'],
    ['p full', '--lines: 2', 'd\ne\n'],
    ['p', null, 'f\ng\n'],
    ['p', null, 'h'],
  ]);
  assert.equal(consoleText.text(), 'a\nbc\nd\ne\nf\ng\nh');
  await frame();
  assert.equal(box.scrollTop, 900);
  assert.equal(box.scrollLeft, 0);
});

test('the box and its last line changing size, and the text while the box shows its end, keep the last line in view', () => {
  const { box, consoleText } = pageConsole();
  const observer = RecordingObserver.last;
  consoleText.clear(); // with no last line yet
  consoleText.show('a\nb');
  consoleText.render();
  const text = box.firstElementChild;
  const open = text.lastElementChild;
  assert.deepEqual([...observer.observed], [box, text, open]);
  const resized = (...targets) => observer.callback(targets.map((target) => ({ target })));
  for (const target of [box, open]) {
    box.scrollTop = 0;
    box.scrollLeft = 30;
    resized(target);
    assert.deepEqual([box.scrollTop, box.scrollLeft], [900, 0], target.className || target.id);
  }
  // The text grows (a block laid out as it comes on screen) while the box shows its end.
  box.scrollHeight = 1200;
  resized(text);
  assert.equal(box.scrollTop, 1200);
  // The rider has scrolled back: a block's size does not move the text.
  box.scrollTop = 300;
  box.scrollHeight = 1300;
  resized(text);
  assert.equal(box.scrollTop, 300);
  // The phone turned: the box and the text change size at once, which keeps the last line in
  // view however far back the rider had scrolled.
  resized(text, box);
  assert.equal(box.scrollTop, 1300);
  consoleText.clear();
  assert.deepEqual([...observer.observed], [box]);
});

test('a render with nothing new changes nothing; renderedAt says when text last went on', () => {
  const { window, box, consoleText } = pageConsole();
  assert.equal(consoleText.renderedAt, 0);
  consoleText.show('a\n');
  const before = window.performance.now();
  consoleText.render();
  const at = consoleText.renderedAt;
  assert.ok(at >= before, `${at} >= ${before}`);
  const markup = box.innerHTML;
  consoleText.render();
  assert.equal(consoleText.renderedAt, at);
  assert.equal(box.innerHTML, markup);
});

test("a table's lines that the text never completes stay lines of text", () => {
  const { box, consoleText } = pageConsole();
  const { text, table } = speedTable();
  consoleText.show(text);
  consoleText.showTable({ ...table, length: table.length + 4 });
  consoleText.render();
  assert.equal(box.querySelector('table'), null);
  assert.equal(box.textContent, text);
});

test("the last line is marked as the end's; clear() empties the console", () => {
  const { box, consoleText } = pageConsole();
  consoleText.show('a\nfine');
  consoleText.render();
  consoleText.markEnded();
  assert.equal(box.firstElementChild.lastElementChild.className, 'p ended');
  assert.equal(box.querySelectorAll('.ended').length, 1);
  consoleText.clear();
  assert.equal(box.innerHTML, '');
  assert.equal(consoleText.text(), '');
  consoleText.show('b\n');
  consoleText.render();
  assert.deepEqual(blocks(box.innerHTML), [
    ['p', null, 'b\n'],
    ['p', null, ''],
  ]);
});

test('a long open line wraps as a long line does', () => {
  const { box, consoleText } = pageConsole();
  consoleText.show('x'.repeat(COLUMNS));
  consoleText.render();
  assert.equal(box.firstElementChild.lastElementChild.className, 'p');
  consoleText.show('x');
  consoleText.render();
  assert.equal(box.firstElementChild.lastElementChild.className, 'w');
});

test("adopt() takes the page's markup as its own, and goes on from it", async () => {
  const { box, consoleText, frame } = pageConsole(2);
  const views = [{ figure: FIGURE }];
  box.innerHTML = staticMarkup(SCREEN, { views, blockLines: 2 });
  const elements = [...box.querySelectorAll('*')];
  const figure = box.querySelector('.figure');
  consoleText.adopt(SCREEN, FIGURE);
  assert.deepEqual([...box.querySelectorAll('*')], elements);
  assert.equal(consoleText.text(), SCREEN);
  assert.ok(consoleText.renderedAt > 0);
  await frame();
  assert.equal(box.scrollTop, 900);
  // The open line goes on, and the blocks before it are the ones staticMarkup would make.
  consoleText.show('14\n');
  consoleText.render();
  const after = `${SCREEN}14\n`;
  assert.equal(consoleText.text(), after);
  assert.equal(box.innerHTML, staticMarkup(after, { views, blockLines: 2 }));
  assert.equal(box.querySelector('.figure'), figure);
});

test('adopt() with no figure takes the lines alone', () => {
  const { box, consoleText } = pageConsole(2);
  box.innerHTML = staticMarkup('a\nb\nc\n> ', { blockLines: 2 });
  const markup = box.innerHTML;
  consoleText.adopt('a\nb\nc\n> ');
  assert.equal(box.innerHTML, markup);
  consoleText.show('x\n');
  consoleText.render();
  assert.deepEqual(blocks(box.innerHTML).slice(-2), [
    ['p', null, 'c\n> x\n'],
    ['p', null, ''],
  ]);
});
