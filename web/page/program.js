// The glue to the program (tirvo.js: the dialogue compiled to WebAssembly, whose createTirvo
// starts a run). The program reads and writes bytes: what it writes goes to the console's text,
// decoded as ISO 8859-1, and its reads take the lines sent, or, while none is queued, suspend it
// until one is. It also says which question each read answers, hands over each tabled pass, and
// says where the start screen's banners and each table are in its text.

import { speedTableName } from './texts.js';

// What send() queues for the end of the input (Ctrl-D on an empty line).
export const END_OF_INPUT = null;
// A run that has worked this long without waiting lets the page draw before it goes on.
const SLICE_MS = 15;
const RENDER_MS = 100;

export function latin1(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 8192) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
  }
  return text;
}

// `tirvo` is the page's hook, whose `waiting` and `question` follow the program's reads. The
// program's waits, passes and end go to `onWait(asked)`, `onPass(pass)` and `onEnd()`; `asked`
// is what the dialogue last said it asks (see web/main.cpp), or null.
export function createProgram({ consoleText, tirvo, onWait, onPass, onEnd }) {
  let run = null; // the current run's state; a restart leaves the old one to the collector

  // Starts a new run, leaving the one before to stop at its next read.
  function start() {
    const current = {
      queue: [], // lines sent and not yet read (Uint8Array), or END_OF_INPUT
      wake: null, // resolves the program's wait
      asked: null,
      table: null, // the table of the pass that comes next
      sliceStart: performance.now(),
      ended: false,
    };
    run = current;
    const live = () => run === current;
    createTirvo({
      tirvoWrite(bytes) {
        if (live()) consoleText.show(latin1(bytes));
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
            if (performance.now() - consoleText.renderedAt > RENDER_MS) consoleText.render();
            setTimeout(() => {
              current.sliceStart = performance.now();
              resolve();
            });
            return;
          }
          consoleText.render();
          current.wake = resolve;
          onWait(current.asked);
        });
      },
      tirvoAsk(asked) {
        if (live()) current.asked = asked;
      },
      tirvoFigure(figure) {
        if (live()) consoleText.showFigure(figure);
      },
      tirvoTable(table) {
        if (live()) current.table = table;
      },
      // The pass whose table, handed over just before it, ends the text.
      tirvoPass(pass) {
        if (!live()) return;
        if (current.table) consoleText.showTable({ ...current.table, name: speedTableName(pass) });
        current.table = null;
        onPass(pass);
      },
      tirvoEnded() {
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
      run.queue.push(bytes);
      if (run.wake) {
        const wake = run.wake;
        run.wake = null;
        tirvo.waiting = false;
        tirvo.question = null;
        run.sliceStart = performance.now();
        wake();
      }
    },
    // The current run has returned: it reads no more.
    get ended() {
      return run.ended;
    },
  };
}
