// The chart: each pass drawn with the table's numbers, a rejected pass leaving it as it was, the
// last two passes kept (the older dashed), the physical gear's one colour, the tooltip's cell,
// from disk and served, the canvas holding each line where its numbers put it; and its lines and
// Italian numbers where the browser's language is no valid tag; in forced colours on a light
// background its numbers and lines stand out, its legend's keys in their gears' colours; on a
// phone "Grafico" gives it the focus, and its readout moves by the arrows. Usage: see feature.js.

import assert from 'node:assert/strict';
import path from 'node:path';

import { BACK_TO_TEXT, KMH, RPM } from '../page/texts.js';
import { ORIGINS, fromDisk, outputDir, pageTest, transcriptFile } from './feature.js';
import {
  PASSES,
  focused,
  frame,
  passAnswers,
  press,
  setupsOf,
  typePasses,
  waitFor,
} from './rider.js';
import { PHONES } from './views.js';
import { speedTables } from './tables.js';

// Passes the program rejects: the chart stays as it was.
const REJECTED = {
  'no such layout': ['20', '40', 'x', '0'],
  'no such drive': ['0', '65'],
};

// The line by which the program echoes the drive, learnt from a transcript whose rider typed a
// known pinion and bell: the first line of its output that holds both. Finds in a text the last
// drive echoed, as the listing writes it ("pinion" and "bell" as typed, and what is between).
function lastDrive(text) {
  const [pinion, bell] = transcriptFile('pass_layout_4', 'in').split('\n');
  const echo = transcriptFile('pass_layout_4', 'out')
    .split('\n')
    .find((line) => line.includes(pinion) && line.indexOf(bell) > line.indexOf(pinion));
  const from = echo.indexOf(pinion);
  const to = echo.indexOf(bell, from + pinion.length);
  const literal = (s) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  const pattern = new RegExp(
    `^${literal(echo.slice(0, from))}(\\S+)${literal(echo.slice(from + pinion.length, to))}` +
      `(\\S+)${literal(echo.slice(to + bell.length))}$`,
    'gm',
  );
  const found = [...text.matchAll(pattern)].at(-1);
  assert.ok(found, `no drive echoed like "${echo}"`);
  return found[0].slice(from, found[0].length - (echo.length - to - bell.length));
}

for (const [origin, url] of ORIGINS) {
  for (const [layout, { answers, setup, gears }] of Object.entries(PASSES)) {
    pageTest(
      `${origin}: the chart draws a pass of layout ${layout} with the table's numbers`,
      url,
      async (page) => {
        const seen = await typePasses(page, answers);
        assert.equal(seen.passes.length, 1);
        const [pass] = seen.passes;
        for (const [key, value] of Object.entries(setup)) assert.equal(pass[key], value, key);
        assert.equal(pass.gears.length, gears);
        // The title's drive is the listing's.
        const drive = lastDrive(seen.text);
        assert.ok(pass.title.includes(drive), `"${pass.title}" for the drive ${drive}`);
        const table = speedTables(seen.text, pass.rpms).at(-1);
        assert.deepEqual(
          pass.gears.map((g) => g.name),
          table.header.trim().split(/ {2,}/),
          'the gears are named as the table names them',
        );
        assert.equal(table.rows.length, pass.rpms.length);
        table.rows.forEach((row, index) => {
          const cells = row.trim().split(/ +/);
          assert.equal(cells[0], `${pass.rpms[index]}:`);
          assert.deepEqual(
            cells.slice(1),
            pass.gears.map((g) => g.cells[index]),
            `the row of ${cells[0]}`,
          );
          // Each speed is the value its cell shows, to three significant digits.
          for (const gear of pass.gears) {
            const speed = gear.speeds[index];
            assert.ok(
              Math.abs(speed - Number(gear.cells[index])) <= speed * 0.005,
              `${speed} shown as ${gear.cells[index]}`,
            );
          }
        });
        assert.equal(seen.strokes.length, gears, 'the chart has a line per gear');
        assert.equal(seen.dashed, 0, 'a pass of its own is not dashed');
        assert.ok(seen.description.includes(pass.title), seen.description);
      },
    );
  }

  for (const [what, answers] of Object.entries(REJECTED)) {
    pageTest(
      `${origin}: a rejected pass (${what}) leaves the chart as it was`,
      url,
      async (page) => {
        const before = await typePasses(page, PASSES.c.answers);
        const seen = await typePasses(page, ['s', ...answers]);
        assert.deepEqual(seen.passes, before.passes);
        assert.deepEqual(seen.strokes, before.strokes);
      },
    );
  }

  pageTest(
    `${origin}: the chart keeps the last two passes, the older one dashed`,
    url,
    async (page) => {
      let expected = [];
      for (const layout of ['3', 'i', 'c']) {
        const { answers } = PASSES[layout];
        const seen = await typePasses(page, expected.length > 0 ? ['s', ...answers] : answers);
        expected = expected.slice(-1).concat([seen.passes.at(-1)]);
        assert.deepEqual(seen.passes, expected, 'the previous pass stays, the one before it goes');
        assert.deepEqual(setupsOf(seen.passes).at(-1), PASSES[layout].setup);
        const older = expected.length > 1 ? expected[0].gears.length : 0;
        assert.equal(
          seen.strokes.length,
          older + PASSES[layout].gears,
          'the chart has a line per gear of the two passes',
        );
        assert.equal(seen.dashed, older, 'the previous pass is dashed');
        for (const shown of expected)
          assert.ok(seen.description.includes(shown.title), seen.description);
      }
    },
  );

  pageTest(
    `${origin}: the chart colours the physical gear: the short fourth of i and c is one colour`,
    url,
    async (page) => {
      const seen = await typePasses(page, passAnswers(PASSES.i.answers, PASSES.c.answers));
      // The short fourth of "i" (its fifth column) and of "c" (its fourth), not the fourth of "i".
      const [layoutI, layoutC] = seen.passes;
      const c = layoutI.gears.length; // where the lines of "c" start
      assert.equal(layoutI.gears[4].gear, layoutC.gears[3].gear);
      assert.notEqual(layoutI.gears[3].gear, layoutC.gears[3].gear);
      assert.equal(seen.strokes[4], seen.strokes[c + 3], 'the short fourth has one colour');
      assert.notEqual(seen.strokes[3], seen.strokes[c + 3]);
    },
  );

  pageTest(
    `${origin}: pointing at a chart line names its gear, the engine speed and the table's cell`,
    url,
    async (page) => {
      await typePasses(page, passAnswers(PASSES.i.answers, PASSES.c.answers));
      const point = await page.evaluate(() => {
        const plot = tirvo.chart.plot;
        const box = plot.over.getBoundingClientRect();
        const pass = tirvo.passes[1];
        const gear = pass.gears[2];
        return {
          x: box.x + plot.valToPos(pass.rpms[14], 'x'),
          y: box.y + plot.valToPos(gear.speeds[14], 'y'),
          gear: gear.name,
          rpm: pass.rpms[14],
          cell: gear.cells[14],
        };
      });
      await page.mouse.move(point.x, point.y);
      const tip = await page.evaluate(() => document.querySelector('.chart-tip').textContent);
      assert.equal(tip, `${point.gear}: ${point.rpm} ${RPM}, ${point.cell} ${KMH}`);
      if (origin === 'file') await page.screenshot({ path: path.join(outputDir, 'page.png') });
    },
  );
}

// A browser whose language is no valid tag (WebKitGTK started with LANG=C says "C"): the chart
// draws its lines all the same, its numbers in the page's language, and the browser's language
// is left as it was.
pageTest(
  'the chart draws its lines, numbers in Italian, where navigator.language is "C"',
  fromDisk,
  async (page) => {
    const seen = await typePasses(page, PASSES.i.answers);
    assert.equal(seen.strokes.length, PASSES.i.gears, 'a line per gear');
    const shown = await page.evaluate(() => ({
      language: navigator.language,
      lines: tirvo.chart.plot.series.slice(1).map((s) => s.show),
      axes: tirvo.chart.plot.axes.map((a) => a._values),
    }));
    assert.equal(shown.language, 'C');
    assert.ok(shown.lines.every(Boolean), 'every line shown');
    const [rpms, speeds] = shown.axes;
    // Italian: a decimal comma, and no grouping of thousands, as the program writes them.
    for (const value of [...rpms, ...speeds]) assert.match(value, /^\d+(,\d+)?$/);
    assert.ok(
      rpms.some((value) => Number(value) >= 10000),
      `engine speeds on the axis: ${rpms.join(' ')}`,
    );
  },
  {
    beforeLoad: () =>
      Object.defineProperty(Navigator.prototype, 'language', {
        get: () => 'C',
        configurable: true,
      }),
  },
);

// Where each gear's line of the latest pass should be drawn, by the pass's own numbers, at a few
// engine speeds, and what the canvas holds there: the colour nearest the line's within 3 device
// pixels. Runs in the page.
function chartPixels() {
  const plot = tirvo.chart.plot;
  const context = plot.ctx;
  const pass = tirvo.passes[tirvo.passes.length - 1];
  const parse = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
  const series = plot.series.slice(1);
  const first = series.length - pass.gears.length;
  // The canvas read once: a browser warns of a canvas read back again and again.
  const { width, height } = context.canvas;
  const pixels = context.getImageData(0, 0, width, height).data;
  const seen = [];
  pass.gears.forEach((gear, g) => {
    const line = series[first + g];
    const stroke = parse(line._stroke || line.stroke);
    for (const index of [4, 11, 18]) {
      const x = Math.round(plot.valToPos(pass.rpms[index], 'x', true));
      const y = Math.round(plot.valToPos(gear.speeds[index], 'y', true));
      let nearest = Infinity;
      for (let py = Math.max(0, y - 3); py <= Math.min(height - 1, y + 3); py++) {
        for (let px = Math.max(0, x - 3); px <= Math.min(width - 1, x + 3); px++) {
          const p = (py * width + px) * 4;
          const d = Math.max(...stroke.map((c, i) => Math.abs(c - pixels[p + i])));
          if (pixels[p + 3] > 200) nearest = Math.min(nearest, d);
        }
      }
      seen.push({ gear: gear.name, rpm: pass.rpms[index], nearest });
    }
  });
  return seen;
}

pageTest(
  "file: the canvas holds the last pass's lines where its numbers put them",
  fromDisk,
  async (page) => {
    await typePasses(page, passAnswers(PASSES.i.answers, PASSES.c.answers));
    // A frame for the drawing.
    await frame(page, 0);
    const seen = await page.evaluate(chartPixels);
    assert.equal(seen.length, PASSES.c.gears * 3);
    for (const { gear, rpm, nearest } of seen) {
      assert.ok(nearest <= 40, `no pixel of the colour of ${gear} at ${rpm} ${RPM}: ${nearest}`);
    }
  },
);

// The chart as forced colours show it: the colours its canvas draws (the axes' numbers, each
// gear's line) as they reach the screen, through the canvas's own filter, and the contrast of
// each with the chart's background; and the colour of each legend key. Runs in the page.
function forcedChart() {
  const plot = tirvo.chart.plot;
  const canvas = plot.root.querySelector('canvas');
  const background = getComputedStyle(document.getElementById('chart')).backgroundColor;
  const scratch = document.createElement('canvas').getContext('2d', { willReadFrequently: true });
  const shown = (colour) => {
    scratch.filter = 'none';
    scratch.fillStyle = background;
    scratch.fillRect(0, 0, 1, 1);
    scratch.filter = getComputedStyle(canvas).filter;
    scratch.fillStyle = colour;
    scratch.fillRect(0, 0, 1, 1);
    return [...scratch.getImageData(0, 0, 1, 1).data.slice(0, 3)];
  };
  const luminance = ([r, g, b]) =>
    [r, g, b]
      .map((v) => v / 255)
      .map((s) => (s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4))
      .reduce((sum, s, i) => sum + s * [0.2126, 0.7152, 0.0722][i], 0);
  scratch.filter = 'none';
  scratch.fillStyle = background;
  scratch.fillRect(0, 0, 1, 1);
  const behind = luminance([...scratch.getImageData(0, 0, 1, 1).data.slice(0, 3)]);
  const ratio = (colour) => {
    const [light, dark] = [luminance(shown(colour)), behind].sort((a, b) => b - a);
    return +((light + 0.05) / (dark + 0.05)).toFixed(2);
  };
  const colour = (c) => (typeof c === 'function' ? c(plot, 1) : c);
  return {
    forced: window.matchMedia('(forced-colors: active)').matches,
    numbers: plot.axes.map((axis) => ratio(colour(axis.stroke))),
    lines: plot.series.slice(1).map((series) => ({
      line: series.label,
      ratio: ratio(series._stroke || colour(series.stroke)),
    })),
    keys: [...document.querySelectorAll('#chart .chart-legend .key')].map((key) => ({
      name: key.textContent,
      colour: getComputedStyle(key, '::before').borderTopColor,
    })),
  };
}

// Forced colours on a light background (Windows' contrast themes, light): the numbers 4.5:1 and
// every line 3:1 against the chart's background, and the legend's keys as many colours as the
// last pass has gears.
pageTest(
  "forced colours, light: the chart's numbers and lines stand out, its keys in their colours",
  fromDisk,
  async (page) => {
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setEmulatedMedia', {
      features: [
        { name: 'forced-colors', value: 'active' },
        { name: 'prefers-color-scheme', value: 'light' },
      ],
    });
    await typePasses(page, passAnswers(PASSES.i.answers, PASSES.c.answers));
    const seen = await page.evaluate(forcedChart);
    await cdp.detach();
    assert.ok(seen.forced, 'forced colours');
    for (const ratio of seen.numbers) assert.ok(ratio >= 4.5, `the numbers at ${ratio}:1`);
    for (const { line, ratio } of seen.lines) assert.ok(ratio >= 3, `${line} at ${ratio}:1`);
    const latest = seen.keys.slice(-PASSES.c.gears);
    assert.equal(
      new Set(latest.map((key) => key.colour)).size,
      PASSES.c.gears,
      JSON.stringify(latest),
    );
  },
  { feature: 'cdp' },
);

// By keys alone, on a phone's view (where the chart is under the text): "Grafico" gives the chart
// the focus; the arrows move its readout along the last pass's lines, from its lowest gear at the
// lowest engine speed; Tab goes on to "Torna al testo".
const [phoneView, phone] = PHONES[1];
pageTest(
  `${phoneView}: after "Grafico" the chart has the focus, and its readout moves by the arrows`,
  fromDisk,
  async (page) => {
    const passes = await typePasses(page, passAnswers(PASSES.i.answers, PASSES.c.answers));
    const latest = passes.passes.at(-1);
    await page.evaluate(() => document.getElementById('to-chart').click());
    assert.equal(await focused(page), 'chart');
    const readout = (gear, index) =>
      `${latest.gears[gear].name}: ${latest.rpms[index]} ${RPM}, ${latest.gears[gear].cells[index]} ${KMH}`;
    const tip = () =>
      waitFor(page, () => !document.querySelector('.chart-tip').hidden).then(() =>
        page.evaluate(() => document.querySelector('.chart-tip').textContent),
      );
    for (const [key, gear, index] of [
      ['ArrowRight', 0, 0],
      ['ArrowRight', 0, 1],
      ['ArrowRight', 0, 2],
      ['ArrowUp', 1, 2],
      ['ArrowLeft', 1, 1],
    ]) {
      await press(key)(page);
      await waitFor(
        page,
        (text) => document.querySelector('.chart-tip').textContent === text,
        readout(gear, index),
      ).catch(async (error) => {
        throw new Error(`after ${key}: "${await tip()}"`, { cause: error });
      });
    }
    await press('Tab')(page);
    assert.equal(await page.evaluate(() => document.activeElement.textContent), BACK_TO_TEXT);
  },
  { viewport: phone },
);
