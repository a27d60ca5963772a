// Lighthouse (npm, pinned in web/package.json) auditing the built page as a rider's phone loads it
// from a static host: its mobile preset (a mid-range phone, a slow 4G network simulated), the
// page served compressed by server.js, in Debian's chromium started by puppeteer-core with the
// flags of this closed network. The browser test and web/bench/lighthouse.js share it.

import { createRequire } from 'node:module';

import { CHROMIUM_FLAGS, ENGINES } from './browser.js';
import { serve } from './server.js';
import { unavailable } from './skip.js';

const REMEDY = 'bash tools/setup.sh chromium; bash tools/build_web.sh';

// Lighthouse's module, found through NODE_PATH as puppeteer-core is; a test that lacks it, or
// chromium, is unavailable.
export async function requireLighthouse() {
  const require = createRequire(import.meta.url);
  let where;
  try {
    where = require.resolve('lighthouse');
  } catch (error) {
    unavailable(`lighthouse is not installed (${error.message.split('\n')[0]})`, REMEDY);
  }
  return (await import(where)).default;
}

// Audits the page in `pageDir` once for each of `categories` (Lighthouse's ids), in one browser:
// gives each run's Lighthouse result (its `categories` and `audits`).
export async function audit(pageDir, { categories, runs = 1 }) {
  const lighthouse = await requireLighthouse();
  const puppeteer = createRequire(import.meta.url)('puppeteer-core');
  const site = await serve(pageDir);
  const browser = await puppeteer.launch({
    executablePath: ENGINES.chromium.executable,
    headless: true,
    args: [...CHROMIUM_FLAGS, '--remote-debugging-port=0'],
  });
  try {
    const port = Number(new URL(browser.wsEndpoint()).port);
    const results = [];
    for (let run = 0; run < runs; run++) {
      const { lhr } = await lighthouse(site.url, {
        port,
        logLevel: 'error',
        output: 'json',
        onlyCategories: categories,
      });
      if (lhr.runtimeError) throw new Error(`Lighthouse: ${lhr.runtimeError.message}`);
      results.push(lhr);
    }
    return results;
  } finally {
    await browser.close();
    await site.close();
  }
}

// The audits of `category` in `lhr` that did not pass in full, each with its score and title.
export function shortcomings(lhr, category) {
  return lhr.categories[category].auditRefs
    .filter((ref) => ref.weight > 0)
    .map((ref) => lhr.audits[ref.id])
    .filter((audit) => audit.score !== null && audit.score < 1)
    .map((audit) => `${audit.id} (${audit.score}): ${audit.title}`);
}
