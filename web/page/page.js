// The page's script: the console, where the program (tirvo.js, the dialogue compiled to
// WebAssembly) runs; the answers' buttons; the chart, read later (chart_loading.js); the link
// that carries a setup; installing. Bundled with the modules it imports into the page's page.js,
// a classic script that tirvo.js precedes.

import { createAnnouncements } from './announcements.js';
import { createAnswers, typeIntoField } from './answers.js';
import { chartLoading } from './chart_loading.js';
import { createConsoleText, staticMarkup } from './console_text.js';
import { createHook } from './hook.js';
import { offerInstalling } from './install.js';
import { createLineDiscipline } from './line_discipline.js';
import { openLink, pageLink } from './link.js';
import { createProgram, loadProgram } from './program.js';
import { offerRestart } from './restart.js';
import { ANSWER_LABEL, ENDED_LINE, speedTableName } from './texts.js';
import { fitViewport } from './viewport.js';

// For the page's developer, where the start screen in the page's HTML is not the program's.
const PRERENDER_DIFFERS =
  "tirvo: the start screen in the page's HTML is not the program's: build the page again";

function openPage(window) {
  const { document } = window;
  const byId = (id) => document.getElementById(id);
  const consoleBox = byId('console');
  const field = byId('line');
  const chartBox = byId('chart');
  const chartButton = byId('to-chart');
  const restartButton = byId('restart');

  const consoleText = createConsoleText(consoleBox);
  const announcements = createAnnouncements(byId('announcements'));
  const program = createProgram({
    consoleText,
    loaded: afterNextPaint(window).then(() => loadProgram(document)),
    onFirstText: showFirstText,
    onWait: startWaiting,
    onPass: showPass,
    onEnd: end,
  });
  const run = program.state;
  const chart = chartLoading(document, chartBox, () => run.passes);
  // After a tap on an answer the field has the focus again: the next keys typed are the next
  // answer, whatever button has the focus.
  const answers = createAnswers(byId('answers'), (code) => {
    if (run.waiting) line.answer(code);
    field.focus({ preventScroll: true });
  });
  typeIntoField(byId('top'), field);

  function startWaiting(asked) {
    const offered = asked && asked.answers.length > 0 ? asked.answers : null;
    // Tooth counts are whole numbers: a pad of digits, with no decimal key (a comma, on an
    // Italian phone, which the program reads as the end of the number).
    field.inputMode = asked && asked.readsNumber ? 'numeric' : 'text';
    field.setAttribute('aria-label', asked ? asked.label : ANSWER_LABEL);
    // A rejected answer's error is announced with the question that follows it.
    if (asked) announcements.say(...(run.error ? [run.error] : []), asked.label);
    answers.show(offered);
    if (run.waits === 1) {
      // Only once the first question is drawn: focusing costs a layout, which would delay it,
      // and installing starts a worker that reads the page's files, which would compete with the
      // page's start.
      afterNextPaint(window).then(() => {
        field.focus({ preventScroll: true });
        offerInstalling(window);
      });
    } else {
      // The rider has answered: the chart, needed at the first pass, is read now, not while the
      // page is still starting.
      chart.open();
      // The button that had the focus went with its question: typing goes to the field.
      if (document.activeElement === document.body) field.focus({ preventScroll: true });
    }
    window.dispatchEvent(new CustomEvent('tirvo-wait', { detail: { question: run.question } }));
  }

  function showPass(pass) {
    announcements.table(speedTableName(pass));
    chartButton.hidden = false;
    // The chart opens at the second wait, or here when answers typed ahead of it leave the
    // program nothing to wait for.
    if (chart.chart) chart.show();
    else chart.open();
    window.dispatchEvent(new CustomEvent('tirvo-pass', { detail: pass }));
  }

  function end() {
    const text = consoleText.text();
    consoleText.show((text === '' || text.endsWith('\n') ? '' : '\n') + ENDED_LINE);
    consoleText.render();
    consoleText.markEnded();
    answers.show(null);
    field.inputMode = 'text';
    field.setAttribute('aria-label', ENDED_LINE);
    announcements.say(ENDED_LINE);
    // A link that was giving its answers has done.
    announcements.release();
  }

  // What the console showed when the current run started: the run before's text, which stays
  // until the new run's first text replaces it, or the start screen from the page's HTML.
  let shownBefore = 0;
  // Whether the page's HTML held the program's first text; null until the program has first read.
  let prerendered = null;
  // The program's text before its first read replaces what the console showed, in one go, with
  // the lines typed since the run started after it; on the first run, the page's HTML had it
  // already, which the page checks.
  function showFirstText(text, figure) {
    const typedAhead = consoleText.text().slice(shownBefore);
    const starting = consoleBox.classList.contains('start');
    if (starting) {
      const blockLines = Number(getComputedStyle(consoleBox).getPropertyValue('--block-lines'));
      const views = figure ? [{ figure }] : [];
      const onPage = consoleBox.firstElementChild;
      prerendered =
        Boolean(onPage) && onPage.outerHTML === staticMarkup(text, { views, blockLines });
      if (!prerendered) console.warn(PRERENDER_DIFFERS);
    }
    if (starting && prerendered) {
      consoleText.adopt(text, figure);
    } else {
      consoleText.clear();
      if (figure) consoleText.showFigure(figure);
      consoleText.show(text);
    }
    consoleText.show(typedAhead);
    consoleText.render();
    // Last: the page's style changes once, for the text as it now is.
    consoleBox.classList.remove('start');
  }

  const line = createLineDiscipline({
    form: byId('entry'),
    field,
    pendingBox: byId('pending'),
    consoleText,
    program,
    restart: () => start(),
  });

  function start() {
    chartButton.hidden = true;
    shownBefore = consoleText.text().length;
    announcements.clear();
    line.clear();
    answers.show(null);
    program.start();
    // The new run has no pass yet.
    chart.show();
  }

  // A tap on the text (not a selection) gives the field focus.
  consoleBox.addEventListener('click', () => {
    const selection = window.getSelection();
    if (!selection || selection.isCollapsed) field.focus({ preventScroll: true });
  });
  const askRestart = offerRestart(restartButton, {
    atRisk: () => run.answered,
    restart: () => start(),
    done: () => field.focus({ preventScroll: true }),
  });
  // A rider who asks for less motion is taken there at once.
  const still = window.matchMedia('(prefers-reduced-motion: reduce)');
  // The focus goes with the rider: on the chart, its readout moves by the arrows, and Tab
  // reaches "Torna al testo" next.
  chartBox.tabIndex = -1;
  chartButton.addEventListener('click', () => {
    chartBox.scrollIntoView({ behavior: still.matches ? 'auto' : 'smooth' });
    chartBox.focus({ preventScroll: true });
  });
  fitViewport(window, field);

  start();
  const input = (text) => line.input(text);
  // What the first paint does not need waits for it: the link's button.
  afterNextPaint(window).then(() =>
    openLink(window, { run, input, restart: askRestart, announcements }, byId('actions')),
  );
  // Last, for other scripts and tests: what the modules hold, read and never held.
  window.tirvo = createHook({
    state: run,
    chart: () => chart.chart,
    prerendered: () => prerendered,
    text: consoleText.text,
    input,
    restart: () => start(),
    focus: () => field.focus(),
    link: () => pageLink(window.location, run.passes),
  });
}

// The page's HTML shows the first question, which is drawn before the work that can wait: a
// promise of the task after the next paint. A tab opened in the background draws nothing until
// it is shown: its work is done at once.
function afterNextPaint(window) {
  return new Promise((resolve) => {
    if (window.document.visibilityState === 'hidden') window.setTimeout(resolve);
    else window.requestAnimationFrame(() => window.setTimeout(resolve));
  });
}

// In the page, which runs it once the page is parsed; node, importing the page's modules, only
// reads their definitions.
if (typeof window === 'object') openPage(window);
