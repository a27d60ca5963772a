// The start screen in the page's HTML: with the page's scripts held back by the server, the first
// paint holds the first question, in view, as the program writes it, and the page goes on with the
// HTML's own elements; lines typed before the program runs wait for it; a start screen that is not
// the program's is replaced, and said; the chart's script is read once the rider has answered;
// nothing moves as the page starts on a slow processor. Usage: see feature.js.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import { CHART_SCRIPT } from '../page/chart_loading.js';
import { ANSWER_LABEL, CHART_BEFORE_PASS, RESTART } from '../page/texts.js';
import { fileUrl, openPage, serve, waitForWaits } from './browser.js';
import { contextTest, pageDir, transcriptFile } from './feature.js';
import { chartDrawn, frame, question, waitFor } from './rider.js';
import { pageState } from './session.js';
import { DESKTOP, PORTRAIT } from './views.js';

// The console's text as the page's HTML gave it, before any script: its markup, and its last line,
// as laid out.
function staticConsole() {
  const box = document.getElementById('console');
  const wrapper = box.firstElementChild;
  const last = wrapper && wrapper.lastElementChild;
  const inBox = last && last.getBoundingClientRect();
  const outer = box.getBoundingClientRect();
  // Kept to tell whether the console goes on with these elements, or makes them again.
  window.startScreenBlocks = wrapper ? [...wrapper.children] : [];
  return {
    start: box.classList.contains('start'),
    markup: wrapper ? wrapper.outerHTML : '',
    ownTexts: [
      document.getElementById('restart').textContent,
      document.getElementById('line').getAttribute('aria-label'),
      document.querySelector('#chart .chart-title').textContent,
    ],
    lastLine: last ? last.textContent : '',
    inView:
      Boolean(last) &&
      inBox.top >= outer.top &&
      inBox.bottom <= outer.bottom &&
      inBox.bottom <= window.innerHeight &&
      inBox.left >= outer.left,
  };
}

// Opens in `context` the served page with the files `held` held back by the server, without waiting for its
// load; gives the page, what it reports, and release(), which lets the files go.
async function openHeld(context, held) {
  // A server of its own: its origin's files are in no browser cache yet.
  const scratch = await serve(pageDir);
  const releases = held.map((name) => scratch.hold(name));
  const page = await context.newPage();
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warn')
      problems.push(`console: ${message.text()}`);
  });
  await page.evaluateOnNewDocument(() => {
    window.firstPaint = null;
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) {
        if (entry.name === 'first-contentful-paint') window.firstPaint = entry.startTime;
      }
    }).observe({ type: 'paint', buffered: true });
  });
  await page.setViewport(DESKTOP);
  const loading = page.goto(scratch.url, { waitUntil: 'load' });
  return {
    page,
    problems,
    release: async () => {
      for (const release of releases) release();
      await loading;
    },
    close: async () => {
      for (const release of releases) release();
      await page.close();
      await scratch.close();
    },
  };
}

contextTest(
  "server: the page's HTML alone paints the first question, in view, as the program writes it",
  async (context) => {
    const { page, problems, release, close } = await openHeld(context, ['page.js', 'tirvo.js']);
    try {
      // Painted with no script run: the first paint holds what is laid out now.
      await waitFor(page, () => window.firstPaint !== null && !window.tirvo);
      const before = await page.evaluate(staticConsole);
      await release();
      await waitForWaits(page, 1);
      const first = await page.evaluate(() => tirvo.text());
      assert.ok(before.start, 'the console is of the class "start"');
      assert.equal(before.lastLine, first.split('\n').at(-1), 'the last line is the question');
      assert.ok(before.inView, 'the question is in view at the end of the console');
      assert.deepEqual(before.ownTexts, [RESTART, ANSWER_LABEL, CHART_BEFORE_PASS]);
      const after = await page.evaluate(() => ({
        prerendered: tirvo.prerendered,
        markup: document.getElementById('console').innerHTML,
        kept: [...document.querySelector('#console .text').children].every(
          (block, at) => block === window.startScreenBlocks[at],
        ),
      }));
      // The page found its HTML's text to be the program's (staticMarkup), and went on with the
      // HTML's own elements.
      assert.equal(after.prerendered, true);
      assert.equal(after.markup, before.markup, 'the page renders the text as the HTML had it');
      assert.ok(after.kept, "the console made the HTML's elements again");
      assert.deepEqual(problems, []);
    } finally {
      await close();
    }
  },
  { feature: 'preloadScript' },
);

// The same, where the page cannot be looked at while it loads: the page's HTML with its scripts
// taken out, then the page itself.
contextTest(
  "server: the page's HTML without its scripts shows the first question, in view, as the program writes it",
  async (context) => {
    const html = fs.readFileSync(path.join(pageDir, 'index.html'), 'utf8');
    const bare = html.replace(/<script\b[^>]*>[^<]*<\/script>/g, '');
    assert.notEqual(bare, html, 'the page has scripts');
    const scratch = await serve(pageDir, { pages: { '/bare.html': bare } });
    try {
      const page = await context.newPage();
      await page.setViewport(DESKTOP);
      await page.goto(scratch.origin + '/bare.html', { waitUntil: 'load' });
      const before = await page.evaluate(staticConsole);
      await page.close();
      const opened = await openPage(context, scratch.url);
      const after = await opened.page.evaluate(() => ({
        text: tirvo.text(),
        markup: document.getElementById('console').innerHTML,
      }));
      assert.ok(before.start, 'the console is of the class "start"');
      assert.equal(before.lastLine, after.text.split('\n').at(-1), 'the last line is the question');
      assert.ok(before.inView, 'the question is in view at the end of the console');
      assert.deepEqual(before.ownTexts, [RESTART, ANSWER_LABEL, CHART_BEFORE_PASS]);
      assert.equal(after.markup, before.markup, 'the page renders the text as the HTML had it');
      assert.deepEqual(opened.problems, []);
    } finally {
      await scratch.close();
    }
  },
);

contextTest(
  'server: lines typed before the program runs wait for it, echoed after the question',
  async (context) => {
    const { page, problems, release, close } = await openHeld(context, ['tirvo.js']);
    try {
      await waitFor(page, () => window.tirvo && document.getElementById('line'));
      const before = await page.evaluate(staticConsole);
      const [pinion, bell] = transcriptFile('pass_layout_4', 'in').split('\n');
      await page.focus('#line');
      for (const answer of [pinion, bell]) {
        await page.keyboard.type(answer);
        await page.keyboard.press('Enter');
      }
      assert.equal(await page.evaluate(() => tirvo.waits), 0, 'the program has not run');
      await release();
      await question(page, 'gearbox_layout');
      const { text, waits, prerendered } = await page.evaluate(pageState);
      const output = transcriptFile('pass_layout_4', 'out');
      // The question in the page's HTML, the lines typed after it, then the program goes on.
      const shown = text.indexOf(`${pinion}\n${bell}\n`);
      assert.ok(shown > 0, `no typed lines in ${text.slice(-300)}`);
      const echoed = text.slice(0, shown) + text.slice(shown + pinion.length + bell.length + 2);
      assert.equal(echoed, output.slice(0, echoed.length), 'the program read the typed lines');
      assert.ok(text.slice(0, shown).endsWith(before.lastLine), 'the lines follow the question');
      assert.equal(waits, 1, 'the program waited only at the layout question');
      assert.equal(prerendered, true);
      assert.deepEqual(problems, []);
    } finally {
      await close();
    }
  },
  { feature: 'preloadScript' },
);

contextTest(
  "server: a start screen in the HTML that is not the program's is replaced, and said",
  async (context) => {
    const html = fs.readFileSync(path.join(pageDir, 'index.html'), 'utf8');
    // One asterisk of the banner, changed where the console holds it.
    const consoleAt = html.indexOf('id="console"');
    const changed = html.slice(0, consoleAt) + html.slice(consoleAt).replace('*', '#');
    assert.notEqual(changed, html, 'no question in the HTML to change');
    const scratch = await serve(pageDir, { pages: { '/changed.html': changed } });
    try {
      const { page, problems } = await openPage(context, scratch.origin + '/changed.html');
      const seen = await page.evaluate(() => ({
        prerendered: tirvo.prerendered,
        text: tirvo.text(),
        markup: document.getElementById('console').innerHTML,
      }));
      await page.close();
      assert.equal(seen.prerendered, false);
      assert.ok(seen.text.includes('*') && !seen.text.includes('#'), seen.text.slice(0, 600));
      assert.ok(transcriptFile('pass_layout_4', 'out').startsWith(seen.text));
      assert.ok(seen.markup.includes('class="figure"') && !seen.markup.includes('#'), 'rendered');
      assert.equal(problems.length, 1, problems.join('\n'));
      assert.match(problems[0], /not the program's/);
    } finally {
      await scratch.close();
    }
  },
);

contextTest(
  "file: the chart's script is read once the rider has answered, not as the page starts",
  async (context) => {
    const { page, problems } = await openPage(context, fileUrl(pageDir));
    await frame(page, 300);
    // The page reads a script with an element of its own.
    const chartRead = () =>
      page.evaluate(
        (name) => document.querySelector(`script[src="${name}"]`) !== null,
        CHART_SCRIPT,
      );
    assert.equal(await chartRead(), false, 'read at the first question');
    assert.equal(await page.evaluate(() => tirvo.chart), null);
    await page.evaluate(() => tirvo.input('14\n'));
    await chartDrawn(page);
    assert.equal(await chartRead(), true);
    await page.close();
    assert.deepEqual(problems, []);
  },
);

// On a phone's slower processor the parser hands over the start screen in parts, and a paint
// between them would move the field and the buttons once they come.
contextTest(
  'file: nothing moves as the page starts, on a processor four times slower',
  async (context) => {
    for (let load = 0; load < 3; load++) {
      const page = await context.newPage();
      await page.setViewport(PORTRAIT);
      const cdp = await page.createCDPSession();
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
      await page.evaluateOnNewDocument(() => {
        window.shifts = [];
        new PerformanceObserver((list) => {
          for (const entry of list.getEntries()) {
            const moved = entry.sources.map((source) => source.node && source.node.id);
            window.shifts.push({ value: entry.value, moved });
          }
        }).observe({ type: 'layout-shift', buffered: true });
      });
      await page.goto(fileUrl(pageDir));
      await waitForWaits(page, 1);
      await frame(page, 300);
      const shifts = await page.evaluate(() => window.shifts);
      await page.close();
      const total = shifts.reduce((sum, shift) => sum + shift.value, 0);
      assert.ok(total < 0.001, `load ${load}: ${JSON.stringify(shifts)}`);
    }
  },
  { feature: 'cdp' },
);
