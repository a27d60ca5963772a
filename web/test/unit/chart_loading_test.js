// The chart's script read once the page asks for it, then the passes shown on the chart.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { CHART_GLOBAL, CHART_SCRIPT, chartLoading } from '../../page/chart_loading.js';
import { makePage, nextTask } from './dom.js';

test("the chart's script is the one built from page/chart.js, beside the page", () => {
  const source = new URL(`../../page/${CHART_SCRIPT}`, import.meta.url);
  assert.ok(fs.existsSync(source) && fs.statSync(source).isFile(), CHART_SCRIPT);
  assert.equal(path.basename(CHART_SCRIPT), CHART_SCRIPT);
  // It defines a global that a script can name.
  assert.match(CHART_GLOBAL, /^[A-Za-z_$][\w$]*$/);
});

test("the chart's script is read once, in the task after the one that makes its formats", async () => {
  const window = makePage('<section id="chart"></section>');
  const box = window.document.getElementById('chart');
  let passes = [{ title: 'a' }];
  const loading = chartLoading(window.document, box, () => passes);
  const open = () => loading.open();
  const scripts = () => [...window.document.body.querySelectorAll('script')];
  open();
  assert.deepEqual(scripts(), []);
  await nextTask(window);
  assert.deepEqual(scripts(), []);
  await nextTask(window);
  open();
  await nextTask(window);
  await nextTask(window);
  const [script, ...more] = scripts();
  assert.deepEqual(more, []);
  assert.equal(script.getAttribute('src'), CHART_SCRIPT);
  // Read, it defines the chart's maker, which makes the chart in the box, and shows the passes.
  const shown = [];
  const chart = { show: (passes) => shown.push(passes) };
  window[CHART_GLOBAL] = (element) => (element === box ? chart : null);
  assert.equal(loading.chart, null);
  loading.show();
  assert.deepEqual(shown, []);
  script.onload();
  assert.equal(loading.chart, chart);
  assert.deepEqual(shown, [passes]);
  // From then on, the passes as they are when shown.
  passes = [];
  loading.show();
  assert.deepEqual(shown, [[{ title: 'a' }], []]);
});
