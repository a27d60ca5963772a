// The console's text on the page: what the program writes and the echo of what the rider sends,
// appended as page text, so that it scrolls, zooms, and is selected and copied as any text is.
// The program also says where two parts of it are that a narrow screen shows otherwise: the start
// screen's banners, one figure drawn to the box's width, and each speed table, a table whose gear
// names stay in view. The text itself, tirvo.text(), is what a console shows whatever the page
// shows.

import { RPM } from './texts.js';

// A console's width: a line up to this long is never broken on a box as wide, a longer one wraps.
export const COLUMNS = 80;

// --- the page's pieces of the text, as data that becomes elements or markup alike

const piece = (tag, attributes, content) => ({ tag, attributes, content });

// Lines that have ended, in one text: up to a console's width `white-space: pre` on a wide box,
// each longer line in a block of its own that wraps.
const lines = (text) => piece('div', { class: 'p' }, text);
const longLine = (text) => piece('div', { class: 'w' }, text);

// The start screen's banners as one figure: an image named by the words it spells, whose rows are
// hidden from screen readers (an image's text would be read otherwise). It is there twice, and the
// style sheet shows one: its rows as text where 80 columns fit, and on a narrower box a drawing of
// them that the box's width scales, from its widest row without the blank columns that all its
// rows begin with. Drawn, its letters keep a font size that is read as text (a phone's browser
// counts text under 12 px as illegible) however small the drawing is.
function figure(rows, label) {
  const inked = rows.filter((row) => /\S/.test(row));
  const columns = Math.max(...rows.map((row) => row.length));
  const lead = Math.min(...inked.map((row) => row.search(/\S/)));
  return piece(
    'div',
    {
      class: 'figure',
      role: 'img',
      'aria-label': label,
      style: `--columns: ${columns}; --lead: ${lead}`,
    },
    [piece('div', { 'aria-hidden': 'true' }, rows.join('\n') + '\n'), drawing(rows, columns, lead)],
  );
}

// The drawing's units: a column is DRAWN.advance wide, a row DRAWN.line tall (the console's line
// height, 1.25 em) with its baseline where a line of text has it, its letters DRAWN.size; all of
// them whole or exact in binary, so that markup and page write the same numbers. Each row is a
// text that keeps its blanks (engines keep them where the text itself says so, not an element
// around it) and spans its columns exactly whatever the font's own advance: a console's font is
// monospaced, so every column lands in its place.
const DRAWN = { size: 15, advance: 9, line: 18.75, baseline: 14.0625 };

function drawing(rows, columns, lead) {
  const { size, advance, line, baseline } = DRAWN;
  const texts = [];
  rows.forEach((row, at) => {
    if (!/\S/.test(row)) return;
    const attributes = {
      y: String(at * line + baseline),
      textLength: String(row.length * advance),
      lengthAdjust: 'spacingAndGlyphs',
      'xml:space': 'preserve',
    };
    texts.push(piece('text', attributes, row));
  });
  const box = [lead * advance, 0, (columns - lead) * advance, rows.length * line];
  return piece('svg', { 'aria-hidden': 'true', viewBox: box.join(' ') }, [
    piece('g', { 'font-size': String(size) }, texts),
  ]);
}

// A speed table: the header's gear names, then each row's engine speed and cells, every text as
// the table writes it. `rows` are the text's lines from the header on: the header, then each
// row, each followed by an empty line. Null when they are not this table.
function speedTable({ names, rows, name }, text) {
  const header = text[0].trim().split(/ +/).join(' ');
  const matches =
    text.length === 2 * (rows.length + 1) &&
    header === names.join(' ') &&
    text.every((line, at) => (at % 2 === 1 ? line === '' : true)) &&
    rows.every((row, at) => text[2 * (at + 1)] === row.head + row.fields.join(''));
  if (!matches) return null;
  const th = (scope, content) => piece('th', { scope }, content);
  const table = piece('table', { class: 'speeds', 'aria-label': name }, [
    piece('thead', {}, [
      piece('tr', {}, [
        // The corner names the column of engine speeds; copied, it keeps the names over their
        // columns, where an empty first cell would be dropped.
        th('col', [piece('span', { class: 'visually-hidden' }, RPM)]),
        ...names.map((gear) => th('col', gear)),
      ]),
    ]),
    piece(
      'tbody',
      {},
      rows.map((row) =>
        piece('tr', {}, [
          th('row', row.head),
          ...row.fields.map((field) => piece('td', {}, field)),
        ]),
      ),
    ),
  ]);
  // In a block of its own, which is laid out only on screen once it is full (as a table itself
  // cannot be): a long session's tables, with their sticky names, cost nothing off screen.
  return piece('div', { class: 'table' }, [table]);
}

// A drawing and what it holds are SVG's elements, and `xml:` names XML's attributes, as the HTML
// parser makes them of the markup.
const SVG = 'http://www.w3.org/2000/svg';
const XML = 'http://www.w3.org/XML/1998/namespace';

function toElement(document, { tag, attributes, content }, namespace = null) {
  const within = tag === 'svg' ? SVG : namespace;
  const made = within ? document.createElementNS(within, tag) : document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) {
    if (name.startsWith('xml:')) made.setAttributeNS(XML, name, value);
    else made.setAttribute(name, value);
  }
  if (typeof content === 'string') made.append(document.createTextNode(content));
  else for (const part of content) made.append(toElement(document, part, within));
  return made;
}

const ENTITIES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', '\xa0': '&nbsp;' };
const escaped = (text) => text.replace(/[&<>"\xa0]/g, (c) => ENTITIES[c]);

function toMarkup({ tag, attributes, content }) {
  const named = Object.entries(attributes).map(([name, value]) => ` ${name}="${escaped(value)}"`);
  const inner = typeof content === 'string' ? escaped(content) : content.map(toMarkup).join('');
  return `<${tag}${named.join('')}>${inner}</${tag}>`;
}

// --- the layout: ended lines into blocks, the figure and the tables in their place

// `sink` makes the blocks: add(piece) puts one after the others and gives what append(block, text)
// and full(block, lines) take; `blockLines()` is how many lines fill a block of lines (the style
// sheet's --block-lines), read when the first one starts. A block that has that many lines or
// another block after it is full, laid out only on screen, once seal() says so. A block among the
// last lines, which the box may show at once, is laid out once first, so that the page knows how
// tall it is: made full as tall as its lines, a block that wraps would be too short.
function createLayout(sink, blockLines) {
  let block = null; // the last block of lines, while it may take more
  let count = 0; // its lines
  let most = 0;
  let last = null; // the last block, while it may take more: {made, lines}
  let done = []; // the blocks that take no more, not yet full
  let views = []; // the figure and tables to come: {from, to, make(lines)}
  let open = null; // the one whose first lines have come: its view and lines so far

  function add(made, lineCount) {
    if (last) done.push(last);
    last = { made: sink.add(made), lines: lineCount };
    return last.made;
  }

  function prose(text) {
    if (text.length > COLUMNS) {
      add(longLine(text), 1);
      block = null;
    } else if (block && count < most) {
      sink.append(block, text + '\n');
      count += 1;
      last.lines = count;
      if (count === most) {
        done.push(last);
        last = null;
      }
    } else {
      if (most === 0) most = blockLines();
      block = add(lines(text + '\n'), 1);
      count = 1;
    }
  }

  // A line that has ended, which starts at `at` in the text.
  function line(text, at) {
    const end = at + text.length + 1;
    if (!open) {
      while (views.length > 0 && views[0].from < at) views.shift();
      if (views.length === 0 || views[0].from !== at) return prose(text);
      open = { view: views.shift(), lines: [] };
    }
    open.lines.push(text);
    if (end < open.view.to) return;
    const { view, lines: shown } = open;
    open = null;
    const made = end === view.to ? view.make(shown) : null;
    if (made) {
      add(made, view.height ? view.height(shown) : shown.length);
      block = null;
    } else {
      shown.forEach(prose);
    }
  }

  return {
    line,
    // Shows the text from `from` to `to` as the piece `make(lines)` gives for its lines, if it
    // gives one, as tall as `height(lines)` lines off screen (as its lines without one). Views
    // come in the order of the text.
    expect(from, to, make, height) {
      views.push({ from, to, make, height });
    },
    // Makes full the blocks that take no more lines: all of them, or with `tail` those before the
    // last block-lines' worth.
    seal(tail = false) {
      let kept = last ? last.lines : 0;
      let from = done.length;
      while (tail && from > 0 && kept + done[from - 1].lines <= most) {
        from -= 1;
        kept += done[from].lines;
      }
      for (const { made, lines: lineCount } of done.slice(0, from)) sink.full(made, lineCount);
      done = done.slice(from);
    },
    // The lines of a view whose end never came, as the lines they are.
    settle() {
      if (open) open.lines.forEach(prose);
      open = null;
    },
    clear() {
      block = null;
      last = null;
      done = [];
      views = [];
      open = null;
    },
  };
}

// A full block's style: how many lines it holds, which make it as tall off screen.
const fullStyle = (style, lineCount) => (style ? `${style}; ` : '') + `--lines: ${lineCount}`;

const figureView = ({ begin, end, label }, base) => ({
  from: base + begin,
  to: base + end,
  make: (rows) => figure(rows, label),
});

// A table is shown as tall as its names and rows, with one line under them: half its lines.
const tableView = (table, end) => ({
  from: end - table.length,
  to: end,
  make: (rows) => speedTable(table, rows),
  height: (rows) => rows.length / 2 + 1,
});

// The console's inner HTML for `text`, as the page shows it, with no page: the figure and the
// tables among `views`, each {figure: {begin, end, label}} (where the text starts) or {table,
// end} (`end` where its text ends), as the program handed them over; `blockLines` lines fill a
// block, as page.css's --block-lines says.
export function staticMarkup(text, { views = [], blockLines = Infinity } = {}) {
  const pieces = [];
  const layout = createLayout(
    {
      add(made) {
        pieces.push(made);
        return made;
      },
      append: (block, more) => {
        block.content += more;
      },
      full: (block, lineCount) => {
        block.attributes.class += ' full';
        block.attributes.style = fullStyle(block.attributes.style, lineCount);
      },
    },
    () => blockLines,
  );
  for (const view of views) {
    const { from, to, make, height } = view.figure
      ? figureView(view.figure, 0)
      : tableView(view.table, view.end);
    layout.expect(from, to, make, height);
  }
  const parts = text.split('\n');
  let at = 0;
  for (const part of parts.slice(0, -1)) {
    layout.line(part, at);
    at += part.length + 1;
  }
  layout.settle();
  layout.seal(true);
  const last = parts.at(-1);
  pieces.push(last.length > COLUMNS ? longLine(last) : piece('div', { class: 'p' }, last));
  return toMarkup(piece('div', { class: 'text' }, pieces));
}

// On the page, the lines that have ended are in blocks: runs of lines in one text, each longer
// line in a block of its own, the figure and the tables. The last line, which more text may
// continue, is an element of its own after them. A full block is laid out only on screen, and is
// as tall as its lines off screen. `box` is the console, which scrolls; the text is in its child
// `.text`.
export function createConsoleText(box) {
  const document = box.ownerDocument;
  let container = null;
  let shown = []; // what the console shows, in pieces
  let length = 0; // and how long it is
  let unrendered = ''; // shown, not yet on the page
  let openLine = null; // the last line's element
  let openText = ''; // and its text
  let openAt = 0; // where it starts in the text
  let renderedAt = 0;
  let scrolling = false;

  let adopted = null; // while adopt() runs, the blocks already on the page, in their order

  // Whenever the box changes size (a phone turned, its keyboard, a note above, the rider's text
  // size), and whenever the last line does (the text size again), the last line stays in view, as
  // it does when text comes. So it does when the text grows or shrinks after that (a block laid
  // out as it comes on screen) while the box still shows the end; a block's own size, which
  // changes as the rider scrolls back over it, does not move the text.
  let endTop = null; // the box's scrollTop when the page last showed the end
  const keepEnd = new ResizeObserver((entries) => {
    if (entries.some((entry) => entry.target !== container) || box.scrollTop === endTop) toEnd();
  });
  keepEnd.observe(box);

  const layout = createLayout(
    {
      add(made) {
        if (adopted) return adopted.shift();
        const element = toElement(document, made);
        container.insertBefore(element, openLine);
        return element;
      },
      append(block, text) {
        if (!adopted) block.firstChild.appendData(text);
      },
      full(block, lineCount) {
        if (adopted) return;
        block.classList.add('full');
        block.setAttribute('style', fullStyle(block.getAttribute('style'), lineCount));
      },
    },
    () => Number(document.defaultView.getComputedStyle(box).getPropertyValue('--block-lines')),
  );

  return {
    // What the console shows, with "\n" line ends.
    text: () => shown.join(''),
    // Adds text; it reaches the page at the next render().
    show(text) {
      shown.push(text);
      length += text.length;
      unrendered += text;
    },
    // The start screen's banners are the text from `begin` to `end` of what comes next, and
    // spell `label`.
    showFigure(figureSeen) {
      const view = figureView(figureSeen, length);
      layout.expect(view.from, view.to, view.make, view.height);
    },
    // A speed table is the last `table.length` characters shown: `table.names` its gears' names,
    // `table.rows` each row's {head, fields} as the table writes them, `table.name` its name.
    showTable(table) {
      const view = tableView(table, length);
      layout.expect(view.from, view.to, view.make, view.height);
    },
    // Puts what was shown since the last time on the page.
    render() {
      if (unrendered === '') return;
      layout.seal();
      const parts = unrendered.split('\n');
      unrendered = '';
      if (!container) {
        container = document.createElement('div');
        container.className = 'text';
        box.append(container);
        keepEnd.observe(container);
      }
      if (!openLine) {
        openLine = document.createElement('div');
        container.append(openLine);
        keepEnd.observe(openLine);
      }
      lay(parts);
      openLine.textContent = openText;
      openLine.className = openText.length > COLUMNS ? 'w' : 'p';
      renderedAt = performance.now();
      scrollToEnd();
    },
    // When render() last put text on the page, as performance.now() tells it.
    get renderedAt() {
      return renderedAt;
    },
    // Shows the last line, rendered, as the line that says the program has ended.
    markEnded() {
      openLine.classList.add('ended');
    },
    clear() {
      forget();
      box.textContent = '';
    },
    // Clears, but takes what the box holds as what showing `text`, after showFigure(figureSeen)
    // if it is given, and rendering would have made: staticMarkup(text, ...) with that figure.
    // The console goes on from the page's own elements, and lays out nothing again.
    adopt(text, figureSeen) {
      forget();
      if (figureSeen) this.showFigure(figureSeen);
      shown.push(text);
      length = text.length;
      container = box.firstElementChild;
      keepEnd.observe(container);
      adopted = [...container.children];
      openLine = adopted.pop();
      keepEnd.observe(openLine);
      lay(text.split('\n'));
      adopted = null;
      renderedAt = performance.now();
      scrollToEnd();
    },
  };

  // The last line in view, at the start of its row, once per frame: where the page lays out
  // anyway.
  function scrollToEnd() {
    if (scrolling) return;
    scrolling = true;
    requestAnimationFrame(() => {
      scrolling = false;
      toEnd();
    });
  }

  function toEnd() {
    box.scrollTop = box.scrollHeight;
    box.scrollLeft = 0;
    endTop = box.scrollTop;
  }

  // The lines of `parts` but the last end, after the open line's text: into the blocks.
  function lay(parts) {
    openText += parts[0];
    for (let i = 1; i < parts.length; i++) {
      layout.line(openText, openAt);
      openAt += openText.length + 1;
      openText = parts[i];
    }
    layout.seal(true);
  }

  function forget() {
    if (openLine) keepEnd.unobserve(openLine);
    if (container) keepEnd.unobserve(container);
    shown = [];
    length = 0;
    unrendered = '';
    openLine = null;
    openText = '';
    openAt = 0;
    layout.clear();
    container = null;
  }
}
