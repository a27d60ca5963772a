// Lighthouse's audits of the built page, mobile preset, served compressed from 127.0.0.1:
// accessibility, best practices and SEO must be 100. Its performance follows the machine's load as
// well as the page's: web/bench/lighthouse.js measures it, by hand.
//
// Usage: node lighthouse_test.js PAGE_DIR
// Exits 77 (skipped) when chromium or the npm packages are missing, except in CI (CI set), where
// that is a failure.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { before, test } from 'node:test';

import { ENGINES } from './browser.js';
import { audit, requireLighthouse, shortcomings } from './lighthouse.js';
import { unavailable } from './skip.js';

const pageDir = path.resolve(process.argv[2] || '');
assert.ok(fs.existsSync(path.join(pageDir, 'index.html')), `no page in ${pageDir}`);
if (!fs.existsSync(ENGINES.chromium.executable)) {
  unavailable(`no chromium at ${ENGINES.chromium.executable}`, 'bash tools/setup.sh chromium');
}
await requireLighthouse();

const CATEGORIES = ['accessibility', 'best-practices', 'seo'];
let lhr;
before(async () => {
  [lhr] = await audit(pageDir, { categories: CATEGORIES });
});

for (const category of CATEGORIES) {
  test(`Lighthouse, mobile: ${category} at 100`, () => {
    assert.deepEqual(
      shortcomings(lhr, category),
      [],
      `${category}: ${lhr.categories[category].score}`,
    );
  });
}
