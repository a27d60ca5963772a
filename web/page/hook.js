// The page's hook for other scripts and tests, window.tirvo: the program's state as the page
// knows it, and what a rider can do. doc/page.md describes it, with the events that go with it.

// `state` is the program's current run (program.js), which the hook reads and does not hold;
// text(), input(text), restart() and focus() are what a rider can do.
export function createHook({ state, text, input, restart, focus }) {
  return {
    get waiting() {
      return state.waiting; // the program waits for a line
    },
    get waits() {
      return state.waits; // how many times `waiting` has turned true
    },
    get ended() {
      return state.ended; // the program has returned
    },
    get question() {
      return state.question; // the name of the question that waits, while one does
    },
    get passes() {
      return state.passes; // what the chart shows: the run's last two passes that wrote a table
    },
    firstQuestionAt: null, // milliseconds from the start of the page's load to the first wait
    // Whether the page's HTML held the program's first text (true), or another that the
    // program's replaced (false); null until the program has first read.
    prerendered: null,
    chart: null, // the speed chart, once its script is read
    // What the console shows: the program's output and the echoed lines.
    text,
    // Enters text (characters U+0000 to U+00FF, one byte each, others dropped) after what the
    // line being edited holds, as if typed: "\n" sends the line.
    input,
    restart,
    focus,
  };
}
