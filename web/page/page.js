// The page's console and the runs of the program (tirvo.js, the dialogue compiled to
// WebAssembly). The program reads and writes bytes; the page shows what it writes as text and
// the rider's line in a native field, and does what a console's line discipline does: the echo,
// lines, the end-of-file key, lines typed ahead.
'use strict';

(function () {
  // A console's width: a line up to this long is never broken, a longer one wraps.
  const COLUMNS = 80;
  const ENDED_LINE =
    'Programma terminato: premi Invio o \u00abRicomincia\u00bb per una nuova sessione.';
  const END_OF_INPUT = null;
  // A run that has worked this long without waiting lets the page draw before it goes on.
  const SLICE_MS = 15;
  const RENDER_MS = 100;

  const consoleBox = document.getElementById('console');
  const form = document.getElementById('entry');
  const field = document.getElementById('line');
  const pendingBox = document.getElementById('pending');
  const answersBox = document.getElementById('answers');
  const chartBox = document.getElementById('chart');
  const chartButton = document.getElementById('to-chart');

  const tirvo = {
    waiting: false, // the program waits for a line
    waits: 0, // how many times `waiting` has turned true
    ended: false, // the program has returned
    question: null, // the name of the question that waits, while one does
    firstQuestionAt: null, // milliseconds from the start of the page's load to the first wait
    passes: [], // what the chart shows: the run's last two passes that wrote a table, oldest first
    chart: null,
    // What the console shows: the program's output and the echoed lines.
    text: () => shown.join(''),
    // Enters text (characters U+0000 to U+00FF, one byte each, others dropped) after what the
    // line being edited holds, as if typed: "\n" sends the line.
    input: (text) => enter(text),
    restart: () => start(),
    focus: () => field.focus(),
  };
  window.tirvo = tirvo;

  // --- the console's text

  let shown = []; // what the console shows, in pieces
  let unrendered = ''; // shown, not yet on the page
  // On the page, the lines that have ended are in blocks: runs of lines up to a console's width
  // in one text (`white-space: pre`, so they never break: the box scrolls sideways), each longer
  // line in a block of its own that wraps. The last line, which more text may continue, is an
  // element of its own after them.
  const BLOCK_LINES = 100; // lines per block; a full one (page.css says how tall) is laid out only on screen
  let openLine = null; // the last line's element
  let openText = ''; // and its text
  let lines = null; // the last block of lines, while it may take more: its text and count
  let lineCount = 0;

  let renderedAt = 0;
  let scrolling = false;

  function show(text) {
    shown.push(text);
    unrendered += text;
  }

  function addBlock(className, text) {
    const block = document.createElement('div');
    block.className = className;
    const node = document.createTextNode(text);
    block.append(node);
    consoleBox.insertBefore(block, openLine);
    return node;
  }

  function endLine(text) {
    if (text.length > COLUMNS) {
      addBlock('w', text);
      lines = null;
    } else if (lines && lineCount < BLOCK_LINES) {
      lines.appendData(text + '\n');
      lineCount += 1;
      if (lineCount === BLOCK_LINES) lines.parentNode.classList.add('full');
    } else {
      lines = addBlock('p', text + '\n');
      lineCount = 1;
    }
  }

  // Puts what was shown since the last time on the page.
  function render() {
    if (unrendered === '') return;
    const parts = unrendered.split('\n');
    unrendered = '';
    if (!openLine) {
      openLine = document.createElement('div');
      consoleBox.append(openLine);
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
        consoleBox.scrollTop = consoleBox.scrollHeight;
        consoleBox.scrollLeft = 0;
      });
    }
  }

  function clearConsole() {
    shown = [];
    unrendered = '';
    openLine = null;
    openText = '';
    lines = null;
    consoleBox.textContent = '';
  }

  // How a byte is echoed: as its ISO 8859-1 character, control bytes as cat -v shows them.
  function echoOf(text) {
    let echo = '';
    for (const character of text) {
      const code = character.charCodeAt(0);
      if (code >= 0x80 && code < 0xa0) echo += 'M-' + echoOf(String.fromCharCode(code - 0x80));
      else if (code < 0x20 || code === 0x7f) echo += '^' + String.fromCharCode(code ^ 0x40);
      else echo += character;
    }
    return echo;
  }

  function latin1(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 8192) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    }
    return text;
  }

  // --- one run of the program

  let run = null; // the current run's state; a restart leaves the old one to the collector

  function start() {
    const current = {
      pending: '', // what tirvo.input entered into the line being edited, before the field's text
      queue: [], // lines sent and not yet read (Uint8Array), or END_OF_INPUT
      wake: null, // resolves the program's wait
      asked: null, // what the dialogue last said it asks
      sliceStart: performance.now(),
      ended: false,
    };
    run = current;
    tirvo.waiting = false;
    tirvo.ended = false;
    tirvo.question = null;
    tirvo.passes = [];
    if (tirvo.chart) tirvo.chart.show(tirvo.passes);
    chartButton.hidden = true;
    clearConsole();
    showPending();
    field.value = '';
    showAnswers(null);
    const live = () => run === current;
    createTirvo({
      tirvoWrite(bytes) {
        if (live()) show(latin1(bytes));
      },
      tirvoTake(capacity) {
        if (current.queue.length === 0) return new Uint8Array(0);
        // Nothing to read for a moment: the program's next read lets the page draw.
        if (performance.now() - current.sliceStart > SLICE_MS) return new Uint8Array(0);
        const front = current.queue[0];
        if (front === END_OF_INPUT) {
          current.queue.shift();
          return null;
        }
        if (front.length <= capacity) {
          current.queue.shift();
          return front;
        }
        current.queue[0] = front.subarray(capacity);
        return front.subarray(0, capacity);
      },
      tirvoAwait() {
        return new Promise((resolve) => {
          if (!live()) return;
          if (current.queue.length > 0) {
            // A long run pauses here only to let the page draw, and shows what it wrote a few
            // times a second.
            if (performance.now() - renderedAt > RENDER_MS) render();
            setTimeout(() => {
              current.sliceStart = performance.now();
              resolve();
            });
            return;
          }
          render();
          current.wake = resolve;
          startWaiting(current.asked);
        });
      },
      tirvoAsk(asked) {
        if (live()) current.asked = asked;
      },
      tirvoPass(pass) {
        if (!live()) return;
        // A third pass replaces the older of the two.
        tirvo.passes = tirvo.passes.slice(-1).concat([pass]);
        chartButton.hidden = false;
        // The chart opens at the first question, or here when answers typed ahead of it leave
        // the program nothing to wait for.
        if (tirvo.chart) tirvo.chart.show(tirvo.passes);
        else openChart();
        window.dispatchEvent(new CustomEvent('tirvo-pass', { detail: pass }));
      },
      tirvoEnded() {
        if (!live()) return;
        current.ended = true;
        const text = tirvo.text();
        show((text === '' || text.endsWith('\n') ? '' : '\n') + ENDED_LINE);
        render();
        openLine.classList.add('ended');
        showAnswers(null);
        field.inputMode = 'text';
        field.setAttribute('aria-label', ENDED_LINE);
        tirvo.ended = true;
      },
    });
  }

  function startWaiting(asked) {
    tirvo.waiting = true;
    tirvo.waits += 1;
    tirvo.question = asked ? asked.question : null;
    field.inputMode = asked && asked.count ? 'decimal' : 'text';
    field.setAttribute('aria-label', asked ? asked.label : 'Risposta');
    showAnswers(asked && asked.answers.length > 0 ? asked.answers : null);
    if (tirvo.firstQuestionAt === null) {
      tirvo.firstQuestionAt = performance.now();
      // Only once the first question is drawn: focusing costs a layout, and the chart its
      // scripts and drawing, which would delay it.
      requestAnimationFrame(() =>
        setTimeout(() => {
          field.focus({ preventScroll: true });
          openChart();
        }),
      );
    } else if (document.activeElement === document.body) {
      // The button that had focus went with its question.
      (asked && asked.answers.length > 0 ? answersBox.firstChild : field).focus();
    }
    window.dispatchEvent(new CustomEvent('tirvo-wait', { detail: { question: tirvo.question } }));
  }

  // The answers the question that waits offers, as buttons; none while nothing waits.
  let answersShown = null;
  function showAnswers(answers) {
    if (answers === answersShown) return;
    answersShown = answers;
    answersBox.textContent = '';
    for (const { answer, name } of answers || []) {
      const button = document.createElement('button');
      button.type = 'button';
      button.dataset.answer = answer;
      const code = document.createElement('span');
      code.className = 'code';
      code.textContent = answer;
      button.append(code, ' ' + name);
      answersBox.append(button);
    }
    answersBox.hidden = !answers;
  }

  // --- the line discipline

  function send(bytes) {
    run.queue.push(bytes);
    if (run.wake) {
      const wake = run.wake;
      run.wake = null;
      tirvo.waiting = false;
      tirvo.question = null;
      run.sliceStart = performance.now();
      wake();
    }
  }

  const bytesOf = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0));
  const byteText = (text) =>
    Array.from(text)
      .filter((c) => c.codePointAt(0) <= 0xff)
      .join('');

  // Sends the line being edited, with its newline or (the end-of-file key) without; the
  // end-of-file key on an empty line ends the input.
  function sendLine(withNewline) {
    const line = run.pending + byteText(field.value);
    run.pending = '';
    field.value = '';
    showPending();
    // The echo goes on the page with what the program writes next, at its next read.
    show(echoOf(line) + (withNewline ? '\n' : ''));
    if (withNewline) send(bytesOf(line + '\n'));
    else if (line !== '') send(bytesOf(line));
    else send(END_OF_INPUT);
  }

  function enter(text) {
    if (run.ended) return;
    const parts = byteText(text).split('\n');
    run.pending += byteText(field.value) + parts[0];
    field.value = '';
    for (const part of parts.slice(1)) {
      sendLine(true);
      run.pending = part;
    }
    // What the field can hold goes back into it, to be edited there.
    if (/^[\x20-\x7e\xa0-\xff]*$/.test(run.pending)) {
      field.value = run.pending;
      run.pending = '';
    }
    showPending();
  }

  function showPending() {
    pendingBox.textContent = echoOf(run.pending);
    pendingBox.hidden = run.pending === '';
  }

  form.addEventListener('submit', (event) => {
    event.preventDefault();
    if (run.ended) start();
    else sendLine(true);
  });

  field.addEventListener('keydown', (event) => {
    if (event.ctrlKey && !event.altKey && !event.metaKey && event.key.toLowerCase() === 'd') {
      event.preventDefault();
      if (!run.ended) sendLine(false);
    }
  });

  // A one-line field drops line ends: a paste of several lines sends each but the last.
  field.addEventListener('paste', (event) => {
    const text = event.clipboardData ? event.clipboardData.getData('text/plain') : '';
    if (!/[\r\n]/.test(text) || run.ended) return;
    event.preventDefault();
    const value = field.value;
    const before = value.slice(0, field.selectionStart);
    const after = value.slice(field.selectionEnd);
    field.value = before;
    enter(text.replace(/\r\n?/g, '\n'));
    const caret = field.value.length;
    field.value += after;
    field.setSelectionRange(caret, caret);
  });

  answersBox.addEventListener('click', (event) => {
    const button = event.target.closest('button[data-answer]');
    if (!button || !tirvo.waiting) return;
    run.pending = '';
    field.value = '';
    enter(button.dataset.answer + '\n');
  });

  // A tap on the text (not a selection) gives the field focus.
  consoleBox.addEventListener('click', () => {
    const selection = window.getSelection();
    if (!selection || selection.isCollapsed) field.focus({ preventScroll: true });
  });

  document.getElementById('restart').addEventListener('click', () => {
    start();
    field.focus({ preventScroll: true });
  });

  chartButton.addEventListener('click', () => chartBox.scrollIntoView({ behavior: 'smooth' }));

  // With a phone's keyboard up, the page fits the part of the screen that is left.
  if (window.visualViewport) {
    const fitViewport = () => {
      document.documentElement.style.setProperty(
        '--viewport-height',
        `${window.visualViewport.height}px`,
      );
      if (document.activeElement === field) field.scrollIntoView({ block: 'nearest' });
    };
    window.visualViewport.addEventListener('resize', fitViewport);
    fitViewport();
  }

  // The chart's scripts are read only once the first question is on screen, which they would
  // otherwise delay; until they are, the passes wait in tirvo.passes.
  let chartLoading = false;
  function openChart() {
    if (chartLoading) return;
    chartLoading = true;
    const load = (names, then) => {
      if (names.length === 0) return then();
      const script = document.createElement('script');
      script.src = names[0];
      script.onload = () => load(names.slice(1), then);
      document.body.append(script);
    };
    load(['uPlot.iife.min.js', 'chart.js'], () => {
      tirvo.chart = createSpeedChart(chartBox);
      tirvo.chart.show(tirvo.passes);
    });
  }

  start();
})();
