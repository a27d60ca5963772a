// The chart's script (chart.js: uPlot and the speed chart) is read only once the first question
// is on screen, which it would otherwise delay; until it is, the passes wait in tirvo.passes.

// The script's name beside the page, and what it defines.
export const CHART_SCRIPT = 'chart.js';
export const CHART_GLOBAL = 'createSpeedChart';

// Returns open(): reads the script, once, then puts tirvo.chart in `box` and shows the passes.
export function chartLoading(document, box, tirvo) {
  let loading = false;
  return function open() {
    if (loading) return;
    loading = true;
    const script = document.createElement('script');
    script.src = CHART_SCRIPT;
    script.onload = () => {
      tirvo.chart = document.defaultView[CHART_GLOBAL](box);
      tirvo.chart.show(tirvo.passes);
    };
    document.body.append(script);
  };
}
