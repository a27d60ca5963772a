// The page's hook for other scripts and tests, window.tirvo: the program's state as the page
// knows it, and what a rider can do. doc/page.md describes it, with the events that go with it.
// No module of the page reads it: it is built last, of getters over what the modules own.

// `state` is the program's current run (program.js), `chart()` the speed chart once its script
// is read (chart_loading.js), and `prerendered()` whether the page's HTML held the program's
// first text (page.js); the hook reads them and holds none. text(), input(text), restart(),
// focus() and link() are what a rider can do.
export function createHook({ state, chart, prerendered, text, input, restart, focus, link }) {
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
    get error() {
      return state.error; // the error message the program wrote before it, or null
    },
    get passes() {
      return state.passes; // what the chart shows: the run's last two passes that wrote a table
    },
    // Milliseconds from the start of the page's load to the first wait, or null before it.
    get firstQuestionAt() {
      return state.firstWaitAt;
    },
    // Whether the page's HTML held the program's first text (true), or another that the
    // program's replaced (false); null until the program has first read.
    get prerendered() {
      return prerendered();
    },
    get chart() {
      return chart(); // the speed chart, once its script is read, or null
    },
    // What the console shows: the program's output and the echoed lines.
    text,
    // Enters text (characters U+0000 to U+00FF, one byte each, others dropped) after what the
    // line being edited holds, as if typed: "\n" sends the line.
    input,
    restart,
    focus,
    // The link that opens the page to the passes on the chart.
    link,
  };
}
