// Lighthouse's performance score of the built page, mobile preset, served compressed: the median
// of three runs (or RUNS), with the median of each metric. A measurement, not a test: the score
// follows the machine's load, so run it by hand on a quiet machine (see doc/page.md).
//
// Usage: NODE_PATH=build-web/npm/node_modules node web/bench/lighthouse.js [PAGE_DIR [RUNS]]

import os from 'node:os';
import path from 'node:path';

import { audit } from '../test/lighthouse.js';
import { median } from './paint_timing.js';

const pageDir = path.resolve(process.argv[2] || 'build-web/page');
const runs = Number(process.argv[3] || 3);

const METRICS = {
  'first-contentful-paint': 'first contentful paint',
  'largest-contentful-paint': 'largest contentful paint',
  'total-blocking-time': 'total blocking time',
  'speed-index': 'speed index',
  'cumulative-layout-shift': 'cumulative layout shift',
};

const load = os.loadavg()[0];
const results = await audit(pageDir, { categories: ['performance'], runs });
const scores = results.map((lhr) => Math.round(lhr.categories.performance.score * 100));
console.log(`Lighthouse, mobile preset, ${runs} runs (load average ${load.toFixed(2)} before):`);
console.log(`  performance: median ${median(scores)} (${scores.join(', ')})`);
for (const [id, name] of Object.entries(METRICS)) {
  const values = results.map((lhr) => lhr.audits[id].numericValue);
  const unit = id === 'cumulative-layout-shift' ? '' : ' ms';
  const shown = unit ? Math.round(median(values)) : median(values).toFixed(3);
  console.log(`  ${name}: ${shown}${unit}`);
}
