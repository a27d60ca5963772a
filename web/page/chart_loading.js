// The chart's script (chart.js: uPlot and the speed chart) is read only once the page asks for it
// (page.js: when the rider has answered a first time), not while the page starts; until it is,
// the passes wait in tirvo.passes.

// The script's name beside the page, and what it defines.
export const CHART_SCRIPT = 'chart.js';
export const CHART_GLOBAL = 'createSpeedChart';

// Returns open(): reads the script, once, then puts tirvo.chart in `box` and shows the passes.
export function chartLoading(document, box, tirvo) {
  let loading = false;
  const window = document.defaultView;
  return function open() {
    if (loading) return;
    loading = true;
    // uPlot makes a number and a date format as its script is read; the page's first, they load
    // their locale's data, which takes as long as the rest of the script: they are made first, in
    // a task of their own, and the script is read in the next.
    window.setTimeout(() => {
      new Intl.NumberFormat(document.documentElement.lang);
      new Intl.DateTimeFormat().resolvedOptions();
      window.setTimeout(() => {
        const script = document.createElement('script');
        script.src = CHART_SCRIPT;
        script.onload = () => {
          tirvo.chart = window[CHART_GLOBAL](box);
          tirvo.chart.show(tirvo.passes);
        };
        document.body.append(script);
      });
    });
  };
}
