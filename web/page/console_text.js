// The console's text on the page: what the program writes and the echo of what the rider sends,
// appended as page text, so that it scrolls, zooms, and is selected and copied as any text is.

// A console's width: a line up to this long is never broken, a longer one wraps.
export const COLUMNS = 80;

// How the page's HTML serialises a text: what an element's innerHTML gives for it.
const escaped = (text) =>
  text
    .replace(/&/g, '&amp;')
    .replace(/\u00a0/g, '&nbsp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;');

// The console's inner HTML for `text`, as createConsoleText renders it into an empty box with
// `blockLines` lines per block (the style sheet's --block-lines), and as the box's innerHTML
// then serialises it. The build writes the program's first text into the page with it, so that
// the page shows it before any script runs; keep it in step with endLine and render below.
export function staticMarkup(text, blockLines) {
  const parts = text.split('\n');
  const openText = parts.pop();
  const blocks = [];
  let lines = null; // the last block of lines while it may take more: { text, count }
  for (const line of parts) {
    if (line.length > COLUMNS) {
      blocks.push({ className: 'w', text: line });
      lines = null;
    } else if (lines && lines.count < blockLines) {
      lines.text += line + '\n';
      lines.count += 1;
      if (lines.count === blockLines) lines.className = 'p full';
    } else {
      lines = { className: 'p', text: line + '\n', count: 1 };
      blocks.push(lines);
    }
  }
  blocks.push({ className: openText.length > COLUMNS ? 'w' : 'p', text: openText });
  return blocks
    .map((block) => `<div class="${block.className}">${escaped(block.text)}</div>`)
    .join('');
}

// On the page, the lines that have ended are in blocks: runs of lines up to a console's width in
// one text (`white-space: pre`, so they never break: the box scrolls sideways), each longer line
// in a block of its own that wraps. The last line, which more text may continue, is an element of
// its own after them. A full block is laid out only on screen; how many lines fill one is the
// style sheet's --block-lines, which also makes it that tall off screen.
export function createConsoleText(box) {
  let shown = []; // what the console shows, in pieces
  let unrendered = ''; // shown, not yet on the page
  let openLine = null; // the last line's element
  let openText = ''; // and its text
  let lines = null; // the last block of lines, while it may take more: its text and count
  let lineCount = 0;
  let blockLines = 0; // read from the style sheet with the first block
  let renderedAt = 0;
  let scrolling = false;

  function addBlock(className, text) {
    const block = box.ownerDocument.createElement('div');
    block.className = className;
    const node = box.ownerDocument.createTextNode(text);
    block.append(node);
    box.insertBefore(block, openLine);
    return node;
  }

  function endLine(text) {
    if (text.length > COLUMNS) {
      addBlock('w', text);
      lines = null;
    } else if (lines && lineCount < blockLines) {
      lines.appendData(text + '\n');
      lineCount += 1;
      if (lineCount === blockLines) lines.parentNode.classList.add('full');
    } else {
      if (blockLines === 0) {
        const view = box.ownerDocument.defaultView;
        blockLines = Number(view.getComputedStyle(box).getPropertyValue('--block-lines'));
      }
      lines = addBlock('p', text + '\n');
      lineCount = 1;
    }
  }

  return {
    // What the console shows, with "\n" line ends.
    text: () => shown.join(''),
    // Adds text; it reaches the page at the next render().
    show(text) {
      shown.push(text);
      unrendered += text;
    },
    // Puts what was shown since the last time on the page.
    render() {
      if (unrendered === '') return;
      const parts = unrendered.split('\n');
      unrendered = '';
      if (!openLine) {
        openLine = box.ownerDocument.createElement('div');
        box.append(openLine);
      }
      openText += parts[0];
      for (let i = 1; i < parts.length; i++) {
        endLine(openText);
        openText = parts[i];
      }
      openLine.textContent = openText;
      openLine.className = openText.length > COLUMNS ? 'w' : 'p';
      renderedAt = performance.now();
      // The last line in view, at the start of its row, once per frame: where the page lays out
      // anyway.
      if (!scrolling) {
        scrolling = true;
        requestAnimationFrame(() => {
          scrolling = false;
          box.scrollTop = box.scrollHeight;
          box.scrollLeft = 0;
        });
      }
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
      shown = [];
      unrendered = '';
      openLine = null;
      openText = '';
      lines = null;
      box.textContent = '';
    },
  };
}
