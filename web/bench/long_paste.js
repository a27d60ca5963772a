// How long the page's tasks are while it works through a paste of 300 passes: the paste the page
// test makes ("a paste of 300 passes is drawn as it runs"), in headless Chromium, from disk, a run
// after another on one page, started again with Enter; for each run its longest task (longtask
// entries: none under 50 ms) and the time to the end of the paste, then the medians. A
// measurement, not a test: run it by hand, on a quiet machine (see doc/page.md).
//
// Usage: NODE_PATH=build-web/npm/node_modules node web/bench/long_paste.js [PAGE_DIR [RUNS]]

import os from 'node:os';
import path from 'node:path';

import { fileUrl, launch, openPage, requirePuppeteer } from '../test/browser.js';
import { median } from './paint_timing.js';

const puppeteer = requirePuppeteer('bash tools/build_web.sh');
const pageDir = path.resolve(process.argv[2] || 'build-web/page');
const runs = Number(process.argv[3] || 5);
const PASTE = '14 65 i 0\ns\n'.repeat(299) + '16 62 c 5\n';

// One run of the paste, from the first question to the go-on question after the last pass, and
// on to the program's end; gives its long tasks and how long the paste took.
async function pasteRun(page) {
  return page.evaluate(
    (text) =>
      new Promise((resolve) => {
        const tasks = [];
        const observer = new PerformanceObserver((list) => {
          for (const entry of list.getEntries()) tasks.push(entry.duration);
        });
        observer.observe({ type: 'longtask' });
        const start = performance.now();
        const data = new DataTransfer();
        data.setData('text/plain', text);
        document
          .getElementById('line')
          .dispatchEvent(
            new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }),
          );
        const look = () => {
          if (!tirvo.waiting) return requestAnimationFrame(look);
          const took = performance.now() - start;
          // The long tasks of the last frames are reported a little later.
          setTimeout(() => {
            observer.disconnect();
            tirvo.input('n\nq\n');
            resolve({ tasks, took });
          }, 200);
        };
        requestAnimationFrame(look);
      }),
    PASTE,
  );
}

const load = os.loadavg()[0];
const browser = await launch(puppeteer);
try {
  const { page } = await openPage(browser, fileUrl(pageDir), { focused: true });
  const longest = [];
  const took = [];
  for (let run = 0; run < runs; run++) {
    if (run > 0) {
      const waits = await page.evaluate(() => tirvo.waits);
      await page.waitForFunction(() => tirvo.ended, { timeout: 60000 });
      await page.evaluate(() => tirvo.focus());
      await page.keyboard.press('Enter');
      await page.waitForFunction(
        (n) => tirvo.waiting && tirvo.waits > n,
        { timeout: 60000 },
        waits,
      );
    }
    const result = await pasteRun(page);
    longest.push(Math.max(0, ...result.tasks));
    took.push(result.took);
  }
  const round = (values) => values.map((v) => Math.round(v)).join(', ');
  console.log(`A paste of 300 passes, ${runs} runs (load average ${load.toFixed(2)} before):`);
  console.log(`  the longest task: median ${Math.round(median(longest))} ms (${round(longest)})`);
  console.log(`  to the end of the paste: median ${Math.round(median(took))} ms (${round(took)})`);
} finally {
  await browser.close();
}
