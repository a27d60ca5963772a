// The glue to the program (tirvo.js: the dialogue compiled to WebAssembly, whose createTirvo
// starts a run). The program reads and writes bytes: what it writes goes to the console's text,
// decoded as ISO 8859-1, and its reads take the lines sent, or, while none is queued, suspend it
// until one is. It also says which question each read answers, hands over each tabled pass, and
// says where the start screen's banners and each table are in its text.

import { END_OF_INPUT, MUST_WAIT, latin1, programHooks } from './handover.js';
import { speedTableName } from './texts.js';

// The program's script beside the page.
export const PROGRAM_SCRIPT = 'tirvo.js';
// A run that has worked this long without waiting lets the page draw before it goes on.
const SLICE_MS = 15;
const RENDER_MS = 100;

// Reads the program's script: gives a promise of its createTirvo, in a task after the one that
// ran the script (each is long enough on a phone). The page reads it once it has been drawn,
// which its reading and compiling would otherwise delay: that drawing shows the first question
// already, from the page's HTML.
export function loadProgram(document) {
  const window = document.defaultView;
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = PROGRAM_SCRIPT;
    script.onload = () => window.setTimeout(() => resolve(window.createTirvo));
    script.onerror = reject;
    document.head.append(script);
  });
}

// `loaded` is a promise of the program's createTirvo. What a run writes before its first read goes
// to `onFirstText(text, figure)`, whole, with where its banners are, and what it writes after to
// `consoleText`. The program's waits, passes and end go to `onWait(asked)`, `onPass(pass)` and
// `onEnd()`; `asked` is what the dialogue last said it asks (see handover.js), or null. The run's
// state is held here alone: `state` reads it.
export function createProgram({ consoleText, loaded, onFirstText, onWait, onPass, onEnd }) {
  let run = null; // the current run's state; a restart leaves the old one to the collector
  let waits = 0; // how many times a run has waited for a line, since the page opened
  let firstWaitAt = null; // when a run first did, in milliseconds from the start of the page's load

  // Starts a new run, leaving the one before to stop at its next read.
  function start() {
    const current = {
      queue: [], // lines sent and not yet read (Uint8Array), or END_OF_INPUT
      wake: null, // resolves the program's wait
      asked: null,
      error: null, // the last error the program told of since it last waited
      passes: [], // the last two passes that wrote a table, oldest first
      sliceStart: performance.now(),
      ended: false,
      firstText: '', // what the run wrote before its first read, until it is shown
      figure: null, // where the banners are in it, as the program says
      shown: false, // the first text has been shown
      answered: false, // the run has been sent a line (or the end of input)
    };
    run = current;
    const live = () => run === current;
    const showFirstText = () => {
      if (current.shown) return;
      current.shown = true;
      if (live()) onFirstText(current.firstText, current.figure);
    };
    const runProgram = (createTirvo) => {
      if (!live()) return;
      current.sliceStart = performance.now();
      createTirvo(hooks(current, live, showFirstText));
    };
    loaded.then(runProgram);
  }

  // What the program's run `current` calls (see handover.js).
  function hooks(current, live, showFirstText) {
    return programHooks({
      write(bytes) {
        if (!live()) return;
        if (current.shown) consoleText.show(latin1(bytes));
        else current.firstText += latin1(bytes);
      },
      take(capacity) {
        // The first read waits while the program's first text is shown.
        if (!current.shown) return MUST_WAIT;
        if (current.queue.length === 0) return MUST_WAIT;
        // The run has worked long enough: it waits while the page draws.
        if (performance.now() - current.sliceStart > SLICE_MS) return MUST_WAIT;
        const front = current.queue[0];
        if (front === END_OF_INPUT) {
          current.queue.shift();
          return END_OF_INPUT;
        }
        if (front.length <= capacity) {
          current.queue.shift();
          return front;
        }
        current.queue[0] = front.subarray(capacity);
        return front.subarray(0, capacity);
      },
      wait() {
        return new Promise((resolve) => {
          if (!live()) return;
          if (!current.shown) {
            // In a task of its own: the program's start is one already.
            setTimeout(() => {
              showFirstText();
              if (!live()) return;
              current.sliceStart = performance.now();
              resolve();
            });
            return;
          }
          if (current.queue.length > 0) {
            // A long run pauses here only to let the page draw, and shows what it wrote a few
            // times a second.
            if (performance.now() - consoleText.renderedAt > RENDER_MS) consoleText.render();
            setTimeout(() => {
              current.sliceStart = performance.now();
              resolve();
            });
            return;
          }
          consoleText.render();
          current.wake = resolve;
          waits += 1;
          if (firstWaitAt === null) firstWaitAt = performance.now();
          onWait(current.asked);
        });
      },
      // What the run is told is its own: a replaced run's is never read.
      ask(asked) {
        current.asked = asked;
        if (asked.error) current.error = asked.error;
      },
      // Comes before the program writes: where its first text holds the start screen's banners.
      figure(figure) {
        current.figure = figure;
      },
      // A pass whose table ends the text, handed over once, with the table: the table for the
      // console, the rest for the chart.
      pass({ table, ...pass }) {
        if (!live()) return;
        consoleText.showTable({ ...table, name: speedTableName(pass) });
        // A third pass replaces the older of the two.
        current.passes = current.passes.slice(-1).concat([pass]);
        onPass(pass);
      },
      end() {
        showFirstText();
        if (!live()) return;
        current.ended = true;
        onEnd();
      },
    });
  }

  return {
    start,
    // Queues bytes (a Uint8Array) or END_OF_INPUT for the program's reads, and wakes a read
    // that waits.
    send(bytes) {
      run.answered = true;
      run.queue.push(bytes);
      if (run.wake) {
        const wake = run.wake;
        run.wake = null;
        run.error = null;
        run.sliceStart = performance.now();
        wake();
      }
    },
    // The current run has returned: it reads no more.
    get ended() {
      return run.ended;
    },
    // The current run, and the page's runs so far, as the page and its hook read them.
    state: {
      get waiting() {
        return run !== null && run.wake !== null;
      },
      get waits() {
        return waits;
      },
      get question() {
        return run !== null && run.wake !== null && run.asked ? run.asked.question : null;
      },
      // The error message that came before the question that waits, since the wait before: the
      // answer to the question, or a line typed ahead of it, was rejected. Null when there is none.
      get error() {
        return run !== null && run.wake !== null ? run.error : null;
      },
      get ended() {
        return run !== null && run.ended;
      },
      get passes() {
        return run === null ? [] : run.passes;
      },
      // The current run has been sent a line: a new run would lose what it holds.
      get answered() {
        return run !== null && run.answered;
      },
      get firstWaitAt() {
        return firstWaitAt;
      },
    },
  };
}
