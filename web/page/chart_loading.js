// The chart's script (chart.js: uPlot and the speed chart) is read only once the page asks for it
// (page.js: when the rider has answered a first time), not while the page starts; until it is,
// the passes wait in the program's run.

// The script's name beside the page, and what it defines.
export const CHART_SCRIPT = 'chart.js';
export const CHART_GLOBAL = 'createSpeedChart';

// Returns {open(), show(), chart}: open() reads the script, once, then makes the chart in `box`
// and shows `passes()` on it, as show() does from then on; `chart` is the chart, or null until
// then.
export function chartLoading(document, box, passes) {
  let loading = false;
  let chart = null;
  const window = document.defaultView;
  const show = () => {
    if (chart) chart.show(passes());
  };
  const open = () => {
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
          chart = window[CHART_GLOBAL](box);
          show();
        };
        document.body.append(script);
      });
    });
  };
  return {
    open,
    show,
    get chart() {
      return chart;
    },
  };
}
