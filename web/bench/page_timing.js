// How long the page takes to show its first question, against the time the same browser takes
// to paint the page's own HTML with its scripts taken out: paired loads from disk in headless
// Chromium, alternately one first, and the medians. And, in the page's loads, whether the first
// contentful paint is the question's (its Element Timing), and the longest task after that paint
// up to the program's wait at the question (longtask entries: none under 50 ms). A measurement,
// not a test: run it by hand, on a quiet machine.
//
// Usage: NODE_PATH=build-web/npm/node_modules node web/bench/page_timing.js [PAGE_DIR [LOADS]]

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { launch, requirePuppeteer } from '../test/browser.js';
import { median, watchFirstPaint } from './paint_timing.js';

// From NODE_PATH, which an import does not search: the npm packages are in the build folder.
const puppeteer = requirePuppeteer('bash tools/build_web.sh');

const pageDir = path.resolve(process.argv[2] || 'build-web/page');
const loads = Number(process.argv[3] || 15);

async function main() {
  // Both from one folder: the page, and its HTML without a script.
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tirvo-timing-'));
  fs.cpSync(pageDir, folder, { recursive: true });
  const html = fs.readFileSync(path.join(folder, 'index.html'), 'utf8');
  fs.writeFileSync(
    path.join(folder, 'bare.html'),
    html.replace(/<script\b[^>]*>[^<]*<\/script>/g, ''),
  );
  const browser = await launch(puppeteer);
  const viewport = { width: 1400, height: 900 };
  // The first question: when the program has it on the page (tirvo.firstQuestionAt), and when
  // the browser painted it (Element Timing, for the console's line that holds it, which the
  // page's HTML has: marked as the parser adds it, unmarked after the first frame, for the page
  // compares its HTML with the program's text).
  const question = async () => {
    const page = await browser.newPage();
    await page.setViewport(viewport);
    await page.evaluateOnNewDocument(watchFirstPaint);
    await page.goto('file://' + path.join(folder, 'index.html'));
    try {
      await page.waitForFunction(() => window.timing.question !== null && tirvo.waiting, {
        timeout: 10000,
      });
    } catch {
      // Chromium reported no paint of the marked line: a load that cannot be counted.
      await page.close();
      return null;
    }
    // The tasks that follow the wait, the page's last work of its start.
    await page.evaluate(
      () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 200))),
    );
    const times = await page.evaluate(() => {
      const { question, paint, tasks } = window.timing;
      const after = tasks.filter((task) => task.start + task.duration > paint);
      return [
        tirvo.firstQuestionAt,
        question,
        Math.abs(question - paint) < 1,
        Math.max(0, ...after.map((task) => task.duration)),
      ];
    });
    await page.close();
    return times;
  };
  // The bare HTML, watched alike: when its question's line was painted.
  const bare = async () => {
    const page = await browser.newPage();
    await page.setViewport(viewport);
    await page.evaluateOnNewDocument(watchFirstPaint);
    await page.goto('file://' + path.join(folder, 'bare.html'));
    await page.waitForFunction(() => window.timing.question !== null, { timeout: 10000 });
    const painted = await page.evaluate(() => window.timing.question);
    await page.close();
    return painted;
  };
  try {
    await question(); // one load to warm the browser up, not counted
    await bare();
    const inPage = [];
    const drawn = [];
    const bares = [];
    const firstPaints = [];
    const longest = [];
    for (let i = 0; i < loads; i++) {
      let shown;
      if (i % 2 === 0) {
        shown = await question();
        bares.push(await bare());
      } else {
        bares.push(await bare());
        shown = await question();
      }
      if (shown === null) continue;
      inPage.push(shown[0]);
      drawn.push(shown[1]);
      firstPaints.push(shown[2]);
      longest.push(shown[3]);
    }
    const round = (ms) => Math.round(ms);
    console.log(
      `${loads} paired loads from disk (${drawn.length} with the question's paint seen), medians:`,
    );
    console.log(`  the page's HTML without scripts painted: ${round(median(bares))} ms`);
    console.log(`  the first question painted: ${round(median(drawn))} ms`);
    console.log(`  the program waits at the first question: ${round(median(inPage))} ms`);
    console.log(
      `  ratios: ${(median(drawn) / median(bares)).toFixed(2)}x painted, ` +
        `${(median(inPage) / median(bares)).toFixed(2)}x to the program's wait`,
    );
    console.log(
      `  the first contentful paint is the question's in ${firstPaints.filter(Boolean).length} ` +
        `of ${firstPaints.length} loads`,
    );
    console.log(
      `  the longest task after the first paint: median ${round(median(longest))} ms, ` +
        `at most ${round(Math.max(...longest))} ms (0: none of 50 ms or more)`,
    );
  } finally {
    await browser.close();
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
