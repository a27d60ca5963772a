// When the page's first question is painted, for web/bench/page_timing.js: run in the
// page before its scripts (evaluateOnNewDocument), it fills `window.timing` with the question's
// paint (Element Timing), the first contentful paint and the long tasks, in milliseconds from the
// start of the load.
//
// The console's last child is marked for Element Timing as the parser adds it (a block until the
// question's line comes: the latest of their paints is the question's), and unmarked once the
// question's paint is seen, not before (Chromium reports a paint once it is on screen, if still
// marked). The page compares its HTML with the program's first text, and a mark left there
// would tell it the two differ: the program starts once the marks are gone, through the one
// name its script defines, createTirvo, which the page reads when it starts the program.
export function watchFirstPaint() {
  window.timing = { question: null, paint: null, tasks: [] };
  const marked = new Set();
  let question = null;
  let unmarked;
  const marksGone = new Promise((resolve) => {
    unmarked = resolve;
  });
  let createTirvo;
  Object.defineProperty(window, 'createTirvo', {
    configurable: true,
    set: (defined) => {
      createTirvo = defined;
    },
    get: () => createTirvo && ((...args) => marksGone.then(() => createTirvo(...args))),
  });
  const marking = new MutationObserver(() => {
    const last = document.querySelector('#console.start > div > div:last-child');
    if (last && !marked.has(last)) {
      marked.add(last);
      last.setAttribute('elementtiming', 'question');
    }
    if (!document.getElementById('entry')) return; // the console is not whole yet
    marking.disconnect();
    question = last;
  });
  marking.observe(document, { childList: true, subtree: true });
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      if (entry.identifier === 'question') {
        timing.question = Math.max(timing.question || 0, entry.renderTime);
        if (entry.element === question) {
          for (const element of marked) element.removeAttribute('elementtiming');
          unmarked();
        }
      } else if (entry.name === 'first-contentful-paint') timing.paint = entry.startTime;
      else if (entry.entryType === 'longtask')
        timing.tasks.push({ start: entry.startTime, duration: entry.duration });
    }
  }).observe({ entryTypes: ['element', 'paint', 'longtask'] });
}

// The middle value of `values`, or the mean of the two in the middle.
export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}
