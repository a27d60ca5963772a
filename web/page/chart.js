// The chart's script, bundled with uPlot into the page's chart.js, which the page reads once the
// first question is on screen (chart_loading.js) and then calls through the one name it defines.
/*! Bundles uPlot, MIT Licensed, Copyright (c) Leon Sorokin: https://github.com/leeoniya/uPlot */
// First, so that uPlot is read in the page's language.
import { PAGE_LANGUAGE, restore } from './page_language.js';
import uPlot from 'uplot';

import { CHART_GLOBAL } from './chart_loading.js';
import { createSpeedChart } from './speed_chart.js';

restore();
globalThis[CHART_GLOBAL] = (element) => createSpeedChart(uPlot, element, PAGE_LANGUAGE);
