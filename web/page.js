// The terminal in the page and its line discipline, and the runs of the program (tirvo.js, the
// dialogue compiled to WebAssembly). The program reads and writes bytes; everything a console's
// terminal does with them (echo, editing, lines, the end-of-file key) happens here.
'use strict';

(function () {
  // The banner is 68 columns wide and the widest table 62: every screen gets at least 80
  // columns, a narrow one in a smaller font or scrolled sideways.
  const MIN_COLUMNS = 80;
  const MIN_ROWS = 12;
  const FONT_SIZE = 15;
  const MIN_FONT_SIZE = 7;
  const ENDED_LINE = 'Programma terminato: premi Invio o \u00abRicomincia\u00bb per una nuova sessione.';
  const END_OF_INPUT = null;

  // The program starts first: its WebAssembly compiles while the terminal's script loads, and what
  // it writes before the terminal exists waits for it here.
  let terminal = null;
  let fitAddon = null;
  let early = [];  // [text, callback] written before the terminal was opened
  function write(text, callback) {
    if (terminal) terminal.write(text, callback);
    else early.push([text, callback]);
  }

  const tirvo = {
    terminal: null,
    waiting: false,  // the program waits for a line
    waits: 0,  // how many times `waiting` has turned true
    ended: false,  // the program has returned
    firstQuestionAt: null,  // milliseconds from the start of the page's load to the first wait
    passes: [],  // what the chart shows: the run's last two passes that wrote a table, oldest first
    chart: null,
    // Enters bytes (a string of characters U+0000 to U+00FF, one byte each) into the line being
    // edited exactly as they are, for bytes that no key gives: "\n" alone ends the line.
    input: (text) => receive(text, true),
    restart: () => start(),
  };
  window.tirvo = tirvo;

  function openTerminal() {
    terminal = new Terminal({
      convertEol: true,  // the program ends its lines with a bare newline, as on a console
      cursorBlink: true,
      fontFamily: '"DejaVu Sans Mono", "Cascadia Mono", Consolas, Menlo, "Liberation Mono", monospace',
      fontSize: FONT_SIZE,
      scrollback: 10000,
      theme: { background: '#000000', foreground: '#e6e6e6' },
    });
    fitAddon = new FitAddon.FitAddon();
    terminal.loadAddon(fitAddon);
    terminal.open(document.getElementById('terminal'));
    tirvo.terminal = terminal;
    terminal.onData((data) => receive(data, false));
    fit();
    for (const [text, callback] of early) terminal.write(text, callback);
    early = null;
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
      tirvo.chart = createSpeedChart(document.getElementById('chart'));
      tirvo.chart.show(tirvo.passes);
    });
  }

  // --- fitting the terminal to its box

  function fit() {
    let fontSize = FONT_SIZE;
    terminal.options.fontSize = fontSize;
    let size = fitAddon.proposeDimensions();
    if (!size) return;
    while (size.cols < MIN_COLUMNS && fontSize > MIN_FONT_SIZE) {
      fontSize = Math.max(MIN_FONT_SIZE, fontSize - 0.5);
      terminal.options.fontSize = fontSize;
      size = fitAddon.proposeDimensions();
    }
    const cols = Math.max(size.cols, MIN_COLUMNS);
    const rows = Math.max(size.rows, MIN_ROWS);
    if (cols !== terminal.cols || rows !== terminal.rows) terminal.resize(cols, rows);
  }

  // --- one run of the program

  let run = null;  // the current run's state; a restart leaves the old one to the collector

  function latin1(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 8192) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    }
    return text;
  }

  function start() {
    const current = {
      line: [],  // the bytes of the line being edited
      queue: [],  // lines sent and not yet read (Uint8Array), or END_OF_INPUT
      wake: null,  // resolves the program's wait
      ended: false,
    };
    run = current;
    tirvo.waiting = false;
    tirvo.ended = false;
    tirvo.passes = [];
    if (tirvo.chart) tirvo.chart.show(tirvo.passes);
    if (terminal) terminal.reset();
    // Reverse wraparound: Backspace at the start of a row goes back over a wrapped line end.
    write('\x1b[?45h');
    const live = () => run === current;
    createTirvo({
      tirvoWrite(bytes) {
        if (live()) write(latin1(bytes));
      },
      tirvoTake(capacity) {
        if (current.queue.length === 0) return new Uint8Array(0);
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
          current.wake = resolve;
          // Waiting starts once the terminal shows everything written before the read.
          write('', () => {
            if (!live() || current.wake !== resolve) return;
            tirvo.waiting = true;
            tirvo.waits += 1;
            if (tirvo.firstQuestionAt === null) {
              tirvo.firstQuestionAt = performance.now();
              // Only now: focusing costs a layout, and the chart its drawing, which would delay
              // the first question.
              terminal.focus();
              setTimeout(openChart);
            }
          });
        });
      },
      tirvoPass(pass) {
        if (!live()) return;
        // A third pass replaces the older of the two.
        tirvo.passes = tirvo.passes.slice(-1).concat([pass]);
        // The chart opens at the first question, or here when answers typed ahead of it leave
        // the program nothing to wait for.
        if (tirvo.chart) tirvo.chart.show(tirvo.passes);
        else if (terminal) openChart();
      },
      tirvoEnded() {
        if (!live()) return;
        current.ended = true;
        write('', () => {
          if (!live()) return;
          const atLineStart = terminal.buffer.active.cursorX === 0;
          // Dim, and the cursor hidden: nothing waits for an answer any more.
          write((atLineStart ? '' : '\n') + '\x1b[2m' + ENDED_LINE + '\x1b[0m\x1b[?25l', () => {
            if (live()) tirvo.ended = true;
          });
        });
      },
    });
  }

  // --- the line discipline

  // How a byte is echoed: as its ISO 8859-1 character, control bytes as cat -v shows them.
  function echoOf(byte) {
    if (byte < 0x20 || byte === 0x7f) return '^' + String.fromCharCode(byte ^ 0x40);
    if (byte >= 0x80 && byte < 0xa0) return 'M-' + echoOf(byte - 0x80);
    return String.fromCharCode(byte);
  }

  function send(bytes) {
    run.queue.push(bytes);
    if (run.wake) {
      const wake = run.wake;
      run.wake = null;
      tirvo.waiting = false;
      wake();
    }
  }

  function endLine(withNewline) {
    const line = run.line;
    run.line = [];
    if (withNewline) line.push(0x0a);
    if (line.length > 0) send(Uint8Array.from(line));
    else send(END_OF_INPUT);  // the end-of-file key on an empty line
  }

  function erase(count) {
    let echo = '';
    for (let i = 0; i < count && run.line.length > 0; i++) {
      echo += '\b \b'.repeat(echoOf(run.line.pop()).length);
    }
    write(echo);
  }

  function insert(byte) {
    run.line.push(byte);
    write(echoOf(byte));
  }

  // Keys and pasted text arrive as characters: Enter (CR, or a pasted line end) sends the line
  // with its newline, Backspace deletes the last character, Ctrl-U the whole line, Ctrl-D sends
  // what is typed without a newline, or ends the input on an empty line. Other keys that give
  // control characters (arrows, function keys) and characters beyond ISO 8859-1 enter nothing.
  // `literal` input enters every byte as it is but "\n".
  function receive(data, literal) {
    if (run.ended) {
      if (!literal && /[\r\n]/.test(data)) start();
      return;
    }
    if (!literal && data.startsWith('\x1b')) return;  // a key's escape sequence
    for (const character of data) {
      const code = character.codePointAt(0);
      if (code === 0x0a || (!literal && code === 0x0d)) {
        write('\n');
        endLine(true);
      } else if (literal) {
        if (code <= 0xff) insert(code);
      } else if (code === 0x7f || code === 0x08) {
        erase(1);
      } else if (code === 0x15) {
        erase(run.line.length);
      } else if (code === 0x04) {
        endLine(false);
      } else if (code === 0x09 || (code >= 0x20 && code < 0x7f) || (code >= 0xa0 && code <= 0xff)) {
        insert(code);
      }
    }
  }

  start();
  document.addEventListener('DOMContentLoaded', () => {
    openTerminal();
    document.getElementById('restart').addEventListener('click', () => {
      start();
      terminal.focus();
    });
    window.addEventListener('resize', fit);
  });
})();
