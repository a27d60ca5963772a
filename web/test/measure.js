// Where the console's text lies on screen, read from the layout itself (DOM ranges), for the
// browser test: no character of the program's text or of the rider's echo may lie outside the
// console box's visible width, and every text but the start screen's figure is at least 12 CSS px.
//
// Each function is self-contained (no names from outside its body), so that a test can hand it
// to puppeteer's page.evaluate().

// Measures every text in the box at its current scroll position, but those inside what the
// selector `skip` names. Blanks are not measured: a trailing blank may hang past the edge of a
// wrapped line and shows nothing.
export function measureConsole(selector = '#console', options = {}) {
  const { figure = '.figure', minFontSize = 12, slack = 0.5, skip = null } = options;
  const box = document.querySelector(selector);
  const boxRect = box.getBoundingClientRect();
  // The visible width: inside the borders, without the scrollbar.
  const left = boxRect.left + box.clientLeft;
  const right = left + box.clientWidth;
  const result = {
    view: { width: innerWidth, height: innerHeight, dpr: devicePixelRatio },
    box: {
      clientWidth: box.clientWidth,
      contentWidth:
        box.clientWidth -
        parseFloat(getComputedStyle(box).paddingLeft) -
        parseFloat(getComputedStyle(box).paddingRight),
      scrollWidth: box.scrollWidth,
      scrollLeft: box.scrollLeft,
      fontSize: parseFloat(getComputedStyle(box).fontSize),
    },
    words: 0, // runs of non-blank characters measured (one per line they lie on)
    unmeasured: [], // runs that have no place on screen (not laid out)
    outside: [], // those that reach past the visible width
    small: [], // texts under minFontSize outside the figure
    smallestFont: Infinity, // of the texts outside the figure
    rightmost: -Infinity, // the right edge of the rightmost character, from the box's left
    figure: null,
  };
  const range = document.createRange();
  // Where characters of a text node lie on screen. A drawing's text is measured by its glyphs,
  // through the drawing's transform: Firefox gives a range in it in the drawing's own units. A
  // drawn text whose characters are not all laid out (blanks dropped) has no place.
  const rectsOf = (node, start, end) => {
    const element = node.parentElement;
    if (!(element instanceof SVGTextContentElement)) {
      range.setStart(node, start);
      range.setEnd(node, end);
      return range.getClientRects();
    }
    if (element.getNumberOfChars() !== node.data.length) return [];
    const matrix = element.getScreenCTM();
    const [first, last] = [element.getExtentOfChar(start), element.getExtentOfChar(end - 1)];
    const a = new DOMPoint(first.x, first.y).matrixTransform(matrix);
    const b = new DOMPoint(last.x + last.width, last.y + last.height).matrixTransform(matrix);
    return [{ left: a.x, right: b.x, top: a.y, bottom: b.y, width: b.x - a.x, height: b.y - a.y }];
  };
  const walker = document.createTreeWalker(box, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (!/\S/.test(node.data)) continue;
    const element = node.parentElement;
    // What `skip` selects is measured otherwise (a table that scrolls sideways, cell by cell).
    if (skip !== null && element.closest(skip) !== null) continue;
    const style = getComputedStyle(element);
    const size = parseFloat(style.fontSize);
    const inFigure = figure !== null && element.closest(figure) !== null;
    // The figure is there twice, its rows as text and drawn, and only one of them is shown.
    if (inFigure && !element.checkVisibility()) continue;
    let laidOut = false;
    for (const match of node.data.matchAll(/\S+/g)) {
      let placed = false;
      for (const rect of rectsOf(node, match.index, match.index + match[0].length)) {
        if (rect.width === 0 && rect.height === 0) continue;
        laidOut = true;
        placed = true;
        result.words += 1;
        result.rightmost = Math.max(result.rightmost, rect.right - left);
        if (inFigure) {
          const f =
            result.figure || (result.figure = { fontSize: size, left: Infinity, right: -Infinity });
          f.left = Math.min(f.left, rect.left - left);
          f.right = Math.max(f.right, rect.right - left);
        }
        if (rect.left < left - slack || rect.right > right + slack) {
          result.outside.push({
            text: match[0].slice(0, 40),
            left: +(rect.left - left).toFixed(2),
            right: +(rect.right - left).toFixed(2),
            visibleWidth: box.clientWidth,
          });
        }
      }
      if (!placed) result.unmeasured.push(match[0].slice(0, 40));
    }
    if (!laidOut || inFigure) continue;
    result.smallestFont = Math.min(result.smallestFont, size);
    if (size < minFontSize)
      result.small.push({ text: node.data.trim().slice(0, 40), fontSize: size });
  }
  return result;
}

// Scrolls the box through every row of each table in it, up and down only, and checks at each
// row that the row and the table's header are whole inside the box, the row not under the header.
// The row is tried just under the header and at the bottom of the box. Leaves the scroll as it was.
export function measureTables(selector = '#console', options = {}) {
  const { table = 'table', slack = 0.5 } = options;
  const box = document.querySelector(selector);
  const start = box.scrollTop;
  const inside = (rect, area) =>
    rect.left >= area.left - slack &&
    rect.right <= area.right + slack &&
    rect.top >= area.top - slack &&
    rect.bottom <= area.bottom + slack;
  const results = [];
  for (const element of box.querySelectorAll(table)) {
    const head = element.tHead;
    const problems = [];
    let checked = 0;
    for (const row of element.tBodies[0].rows) {
      for (const where of ['under the header', 'at the bottom']) {
        const boxRect = box.getBoundingClientRect();
        const area = {
          left: boxRect.left + box.clientLeft,
          right: boxRect.left + box.clientLeft + box.clientWidth,
          top: boxRect.top + box.clientTop,
          bottom: boxRect.top + box.clientTop + box.clientHeight,
        };
        const rowRect = row.getBoundingClientRect();
        // Rounded towards the side checked: an engine may keep whole pixels of scroll.
        if (where === 'under the header') {
          box.scrollTop += Math.floor(
            rowRect.top - (area.top + head.getBoundingClientRect().height),
          );
        } else {
          box.scrollTop += Math.ceil(rowRect.bottom - area.bottom);
        }
        const headRect = head.getBoundingClientRect();
        checked += 1;
        const cells = [...head.rows[0].cells, ...row.cells];
        const out = cells.filter((cell) => !inside(cell.getBoundingClientRect(), area));
        // The text of a row, not its padding (the empty line under it on a wide box), must
        // clear the header.
        const text = document.createRange();
        text.selectNodeContents(row);
        const textRect = text.getBoundingClientRect();
        if (out.length > 0 || textRect.top < headRect.bottom - slack) {
          problems.push({
            row: row.cells[0].textContent.trim(),
            where,
            outside: out.map((cell) => cell.textContent.trim()),
            underHeader: textRect.top < headRect.bottom - slack,
          });
        }
      }
    }
    results.push({
      label: element.getAttribute('aria-label'),
      width: element.getBoundingClientRect().width,
      headerHeight: head.getBoundingClientRect().height,
      rowHeight: element.tBodies[0].rows[0].getBoundingClientRect().height,
      checked,
      problems,
    });
  }
  box.scrollTop = start;
  return results;
}

// Where the question's line (the console's last line with text, its rows if it wraps) lies: each
// of its words whole inside the box's visible part and on the screen, and nothing over it (the
// page's topmost element at the middle of each word is the line's own). Words, not rows: a blank
// where a row wraps may hang past the line's box, and shows nothing.
export function measureQuestionLine(selector = '#console', options = {}) {
  const { slack = 0.5 } = options;
  const box = document.querySelector(selector);
  const walker = document.createTreeWalker(box.querySelector('.text'), NodeFilter.SHOW_TEXT);
  let node = null;
  for (let next = walker.nextNode(); next; next = walker.nextNode()) {
    if (/\S/.test(next.data)) node = next;
  }
  if (!node) return { text: '', rows: 0, outside: [], covered: [] };
  const end = node.data.trimEnd().length;
  const start = node.data.lastIndexOf('\n', end - 1) + 1;
  const text = node.data.slice(start, end);
  const outer = box.getBoundingClientRect();
  const view = window.visualViewport;
  const areas = {
    box: {
      left: outer.left + box.clientLeft,
      top: outer.top + box.clientTop,
      right: outer.left + box.clientLeft + box.clientWidth,
      bottom: outer.top + box.clientTop + box.clientHeight,
    },
    screen: { left: 0, top: 0, right: view.width, bottom: view.height },
  };
  const rounded = (rect) => [rect.left, rect.top, rect.right, rect.bottom].map(Math.round);
  const range = document.createRange();
  const rows = new Set();
  const outside = [];
  const covered = [];
  for (const word of text.matchAll(/\S+/g)) {
    range.setStart(node, start + word.index);
    range.setEnd(node, start + word.index + word[0].length);
    for (const rect of range.getClientRects()) {
      if (rect.width === 0) continue;
      rows.add(Math.round(rect.top));
      for (const [name, area] of Object.entries(areas)) {
        const inside =
          rect.left >= area.left - slack &&
          rect.right <= area.right + slack &&
          rect.top >= area.top - slack &&
          rect.bottom <= area.bottom + slack;
        if (!inside) outside.push({ word: word[0], at: rounded(rect), [name]: rounded(area) });
      }
      const hit = document.elementFromPoint(
        (rect.left + rect.right) / 2,
        (rect.top + rect.bottom) / 2,
      );
      if (hit !== node.parentElement) {
        covered.push({ word: word[0], at: rounded(rect), by: hit && (hit.id || hit.tagName) });
      }
    }
  }
  return { text, rows: rows.size, outside, covered };
}
