// When the program first reads (tirvo.firstQuestionAt: the program waits at its first question)
// on a slow phone: headless Chromium with its CPU four times slower, a network of 1.44 Mbit/s down
// and 150 ms of latency, each page served compressed from 127.0.0.1 (web/test/server.js) to a
// fresh browser context, so nothing is cached. Paired loads of two builds of the page, one first
// and then the other, alternately; the medians of each and their ratio. A measurement, not a
// test: run it by hand, on a quiet machine.
//
// Usage: NODE_PATH=build-web/npm/node_modules node web/bench/slow_phone.js BEFORE_DIR AFTER_DIR [PAIRS]
// where each folder is a built page (build-web/page of two checkouts).

import path from 'node:path';

import { launch, requirePuppeteer, serve } from '../test/browser.js';
import { median } from './paint_timing.js';

const puppeteer = requirePuppeteer('bash tools/build_web.sh');

const [before, after] = process.argv.slice(2, 4).map((dir) => dir && path.resolve(dir));
if (!after) throw new Error('usage: node slow_phone.js BEFORE_DIR AFTER_DIR [PAIRS]');
const pairs = Number(process.argv[4] || 7);

const CPU_SLOWDOWN = 4;
const NETWORK = { download: 1.44e6 / 8, upload: 675e3 / 8, latency: 150 }; // bytes/s, ms
const VIEWPORT = { width: 412, height: 823, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
const TIMEOUT = 120000;

async function main() {
  const browser = await launch(puppeteer);
  const sites = [await serve(before), await serve(after)];
  // Milliseconds from the start of the load to the program's first read that waits.
  const firstRead = async (site) => {
    const context = await browser.createBrowserContext();
    try {
      const page = await context.newPage();
      await page.setViewport(VIEWPORT);
      await page.emulateCPUThrottling(CPU_SLOWDOWN);
      await page.emulateNetworkConditions(NETWORK);
      await page.goto(site.url, { timeout: TIMEOUT });
      await page.waitForFunction(() => window.tirvo && window.tirvo.firstQuestionAt !== null, {
        timeout: TIMEOUT,
      });
      return await page.evaluate(() => window.tirvo.firstQuestionAt);
    } finally {
      await context.close();
    }
  };
  try {
    await firstRead(sites[0]); // a load of each to warm the browser up, not counted
    await firstRead(sites[1]);
    const times = [[], []];
    for (let i = 0; i < pairs; i++) {
      const order = i % 2 === 0 ? [0, 1] : [1, 0];
      for (const which of order) times[which].push(await firstRead(sites[which]));
    }
    const [old, now] = times.map(median);
    const round = (ms) => Math.round(ms);
    console.log(`${pairs} paired loads, slow phone (CPU ${CPU_SLOWDOWN}x, 1.44 Mbit/s, 150 ms):`);
    console.log(`  before: first read at ${round(old)} ms (${times[0].map(round).join(', ')})`);
    console.log(`  after:  first read at ${round(now)} ms (${times[1].map(round).join(', ')})`);
    console.log(`  ratio of the medians: ${(now / old).toFixed(2)}x`);
  } finally {
    await browser.close();
    await Promise.all(sites.map((site) => site.close()));
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
