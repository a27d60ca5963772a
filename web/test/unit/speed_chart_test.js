// The speed chart: what it hands uPlot for a pass or two (series, data, scales, axes, size), its
// title, legend and text alternative, the tip, its reading by keys, on a jsdom page with a uPlot
// that records.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { createSpeedChart } from '../../page/speed_chart.js';
import {
  BACK_TO_TEXT,
  CHART_BEFORE_PASS,
  CHART_DESCRIPTION,
  DASHED_LINES,
  KMH,
  LATEST_PASS,
  OLDER_PASS,
  OLDER_PASS_TIP,
  RPM,
  SOLID_LINES,
} from '../../page/texts.js';
import { RecordingObserver, makePage, recordFocus } from './dom.js';

// uPlot as far as the chart uses it: what it was made with, its size, the cursor's place, and
// positions of 1 px per unit from the plot's corner. As uPlot's, a cursor set at a place is at
// the engine speed nearest it, the earlier of two as near, and calls the setCursor hooks.
class RecordingPlot {
  static made = [];
  constructor(options, data, target) {
    Object.assign(this, { options, data, target, width: options.width, height: options.height });
    this.destroyed = false;
    this.sizes = [];
    this.cursor = { idx: null, top: -1 };
    this.over = { offsetLeft: 30, offsetTop: 10 };
    target.append(target.ownerDocument.createElement('canvas'));
    RecordingPlot.made.push(this);
  }
  destroy() {
    this.destroyed = true;
  }
  setSize(size) {
    this.sizes.push(size);
    Object.assign(this, size);
  }
  valToPos(value, scale) {
    assert.ok(scale === 'x' || scale === 'y', scale);
    return scale === 'x' ? value / 100 : 200 - value;
  }
  setCursor({ left, top }) {
    const rpm = left * 100;
    const idx = this.data[0].reduce(
      (nearest, x, i) => (Math.abs(x - rpm) < Math.abs(this.data[0][nearest] - rpm) ? i : nearest),
      0,
    );
    this.cursor = { left, top, idx: left < 0 ? null : idx };
    for (const hook of this.options.hooks.setCursor) hook(this);
  }
}

const PASS_I = {
  title: 'Primaria 14/65, cambio a 4 marce e quarta corta, pneumatico 3.00-10',
  rpms: [1000, 6000, 12000],
  gears: [
    { name: '1a', gear: 0, speeds: [3.1, 18.6, 37.2], cells: ['3.1', '18.6', '37.2'] },
    { name: '4a corta', gear: 3, speeds: [8, 48, 96.4], cells: ['8.0', '48.0', '96.4'] },
  ],
};
const PASS_C = {
  title: 'Primaria 16/62, cambio a 3 marce, pneumatico 3.50-10',
  rpms: [1000, 12000],
  gears: [
    { name: '1a', gear: 0, speeds: [4, 48], cells: ['4.0', '48.0'] },
    { name: '2a', gear: 1, speeds: [6, 72], cells: ['6.0', '72.0'] },
    { name: '4a corta', gear: 3, speeds: [9, 108], cells: ['9.0', '108.0'] },
  ],
};
// A later pass: every pass of a session is at the table's engine speeds.
const PASS_L = {
  title: 'Primaria 16/62, cambio a 3 marce, pneumatico 3.50-10',
  rpms: PASS_I.rpms,
  gears: [
    { name: '1a', gear: 0, speeds: [4, 24, 48], cells: ['4.0', '24.0', '48.0'] },
    { name: '2a', gear: 1, speeds: [6, 36, 72], cells: ['6.0', '36.0', '72.0'] },
    { name: '4a corta', gear: 3, speeds: [9, 54, 108], cells: ['9.0', '54.0', '108.0'] },
  ],
};

function chart({ width = 0 } = {}) {
  globalThis.ResizeObserver = RecordingObserver;
  const window = makePage(
    '<div id="top"></div><input id="line"><section id="chart"><h2 class="chart-title">x</h2></section>',
  );
  const element = window.document.getElementById('chart');
  RecordingPlot.made = [];
  const speedChart = createSpeedChart(RecordingPlot, element, 'it');
  const [title, plotBox, legend, back] = element.children;
  Object.defineProperty(plotBox, 'clientWidth', { get: () => width, configurable: true });
  const frame = () => new Promise((done) => window.requestAnimationFrame(() => done()));
  const shown = async (passes) => {
    speedChart.show(passes);
    await frame();
    return RecordingPlot.made.at(-1);
  };
  const resize = (to) => {
    width = to;
    RecordingObserver.last.callback();
  };
  // A key pressed on `target`: whether the page kept it from the browser.
  const press = (key, target = element) => {
    const event = new window.KeyboardEvent('keydown', { key, bubbles: true, cancelable: true });
    target.dispatchEvent(event);
    return event.defaultPrevented;
  };
  return { window, element, speedChart, title, plotBox, legend, back, shown, resize, press };
}

const COLOUR = /^#[0-9a-f]{6}$/i;

test('before the first pass the chart names what is to come, and draws nothing', () => {
  const { element, speedChart, title, plotBox, legend, back } = chart();
  assert.equal(element.querySelectorAll('.chart-title').length, 1);
  assert.equal(title.textContent, CHART_BEFORE_PASS);
  assert.equal(plotBox.className, 'chart-plot');
  assert.equal(plotBox.getAttribute('role'), 'img');
  assert.equal(plotBox.getAttribute('aria-label'), CHART_BEFORE_PASS);
  assert.equal(legend.className, 'chart-legend');
  assert.deepEqual(
    [back.className, back.type, back.textContent, back.hidden],
    ['chart-back', 'button', BACK_TO_TEXT, true],
  );
  const tip = plotBox.querySelector('.chart-tip');
  assert.equal(tip.hidden, true);
  assert.equal(speedChart.plot, null);
  assert.equal(RecordingObserver.last.element, plotBox);
});

test('a pass is a line per gear, its engine speeds along x, its road speeds up y', async () => {
  const { title, plotBox, legend, back, shown } = chart();
  const plot = await shown([PASS_I]);
  const { series, scales, axes, legend: own, cursor } = plot.options;
  assert.deepEqual(plot.data, [PASS_I.rpms, ...PASS_I.gears.map((gear) => gear.speeds)]);
  assert.deepEqual(series[0], { label: RPM });
  assert.deepEqual(
    series.slice(1).map(({ label, width, dash, points }) => ({ label, width, dash, points })),
    PASS_I.gears.map((gear) => ({
      label: gear.name,
      width: 2.5,
      dash: undefined,
      points: { show: false },
    })),
  );
  assert.equal(plot.target, plotBox);
  assert.deepEqual(scales.x, { time: false });
  assert.deepEqual(
    axes.map((axis) => axis.label),
    [RPM, KMH],
  );
  for (const axis of axes) {
    for (const stroke of [axis.stroke, axis.grid.stroke, axis.ticks.stroke])
      assert.match(stroke, COLOUR);
    assert.deepEqual(axis.values(plot, [1000, 12000, 2.5]), ['1000', '12000', '2,5']);
  }
  assert.deepEqual(
    [own, cursor],
    [{ show: false }, { points: { show: false }, drag: { x: false, y: false } }],
  );
  // The title breaks only between its parts.
  assert.deepEqual(
    [...title.children].map((part) => [part.className, part.textContent]),
    [
      ['nowrap', 'Primaria 14/65,'],
      ['nowrap', 'cambio a 4 marce e quarta corta,'],
      ['nowrap', 'pneumatico 3.00-10'],
    ],
  );
  assert.equal(title.textContent, PASS_I.title);
  assert.equal(back.hidden, false);
  assert.equal(
    plotBox.getAttribute('aria-label'),
    `${CHART_DESCRIPTION} ${LATEST_PASS}${PASS_I.title} (${SOLID_LINES}).`,
  );
  const [entry] = legend.children;
  assert.equal(entry.className, 'pass');
  assert.equal(entry.querySelector('.pass-title').textContent, LATEST_PASS + PASS_I.title);
  assert.deepEqual(
    [...entry.querySelectorAll('.key')].map((key) => [
      key.textContent,
      key.style.getPropertyValue('--colour'),
    ]),
    PASS_I.gears.map((gear, i) => [gear.name, series[i + 1].stroke]),
  );
});

test('the y axis starts at 0 and ends at or above the fastest point, on a round ten', async () => {
  const { shown } = chart();
  const plot = await shown([PASS_I]);
  const range = plot.options.scales.y.range;
  const cases = [
    [0, 10],
    [9.9, 10],
    [10, 10],
    [10.1, 20],
    [96.4, 100],
    [108, 110],
  ];
  for (const [fastest, end] of cases)
    assert.deepEqual(range(plot, 0, fastest), [0, end], `${fastest}`);
  const fastest = Math.max(...PASS_I.gears.flatMap((gear) => gear.speeds));
  assert.ok(range(plot, 0, fastest)[1] >= fastest);
});

test('the pass before the last is dashed and thinner, a gear keeps its colour in both', async () => {
  const { plotBox, legend, shown } = chart();
  const plot = await shown([PASS_I, PASS_C]);
  const lines = plot.options.series.slice(1);
  assert.deepEqual(plot.data[0], PASS_C.rpms);
  assert.deepEqual(
    lines.map(({ label, width, dash }) => [label, width, dash]),
    [
      ...PASS_I.gears.map((gear) => [gear.name, 1.5, [6, 5]]),
      ...PASS_C.gears.map((gear) => [gear.name, 2.5, undefined]),
    ],
  );
  const strokes = lines.map((line) => line.stroke);
  for (const stroke of strokes) assert.match(stroke, COLOUR);
  // 1a and 4a corta of either pass, then 2a of the last.
  assert.equal(strokes[0], strokes[2]);
  assert.equal(strokes[1], strokes[4]);
  assert.equal(new Set(strokes).size, 3);
  assert.deepEqual(
    [...legend.children].map((entry) => [entry.className, entry.firstElementChild.textContent]),
    [
      ['pass older', OLDER_PASS + PASS_I.title],
      ['pass', LATEST_PASS + PASS_C.title],
    ],
  );
  assert.equal(
    plotBox.getAttribute('aria-label'),
    `${CHART_DESCRIPTION} ${OLDER_PASS}${PASS_I.title} (${DASHED_LINES}). ${LATEST_PASS}${PASS_C.title} (${SOLID_LINES}).`,
  );
});

test("six physical gears have six colours, which the seventh's repeats", async () => {
  const { shown } = chart();
  const gear = (n) => ({ name: `${n + 1}a`, gear: n, speeds: [n], cells: [`${n}`] });
  const plot = await shown([{ title: 't', rpms: [1000], gears: [0, 1, 2, 3, 4, 5, 6].map(gear) }]);
  const strokes = plot.options.series.slice(1).map((line) => line.stroke);
  for (const stroke of strokes) assert.match(stroke, COLOUR);
  assert.equal(new Set(strokes.slice(0, 6)).size, 6);
  assert.equal(strokes[6], strokes[0]);
});

test('passes shown faster than the screen is drawn are drawn once, at the next frame', async () => {
  const { speedChart, shown } = chart();
  speedChart.show([PASS_I]);
  assert.equal(speedChart.pending, true);
  speedChart.show([PASS_C]);
  const plot = await shown([PASS_I, PASS_C]);
  assert.equal(speedChart.pending, false);
  assert.equal(RecordingPlot.made.length, 1);
  assert.equal(speedChart.plot, plot);
  // A new draw replaces the plot; no pass (a new run) leaves none.
  const next = await shown([PASS_C]);
  assert.equal(plot.destroyed, true);
  assert.equal(next.destroyed, false);
  await shown([]);
  assert.equal(next.destroyed, true);
  assert.equal(speedChart.plot, null);
});

test('the chart back to the state before any pass once a new run has none', async () => {
  const { title, plotBox, legend, back, shown } = chart();
  await shown([PASS_I, PASS_C]);
  await shown([]);
  assert.deepEqual(
    [title.textContent, plotBox.getAttribute('aria-label'), legend.innerHTML, back.hidden],
    [CHART_BEFORE_PASS, CHART_BEFORE_PASS, '', true],
  );
});

test('the plot is as wide as its box, and low enough for the screen, within limits', async () => {
  const cases = [
    // [box width, window height, plot width and height]
    [0, 768, 280, 200],
    [300, 768, 300, 210],
    [1000, 768, 1000, 480],
    [600, 400, 600, 340],
    [600, 200, 600, 200],
  ];
  for (const [width, innerHeight, ...size] of cases) {
    const { window, shown } = chart({ width });
    window.innerHeight = innerHeight;
    const plot = await shown([PASS_I]);
    assert.deepEqual([plot.width, plot.height], size, `${width}x${innerHeight}`);
  }
});

test('a box that changes its width resizes the plot, once it has one', async () => {
  const { window, shown, resize } = chart({ width: 400 });
  resize(500);
  const plot = await shown([PASS_I]);
  assert.deepEqual([plot.width, plot.height], [500, 350]);
  resize(500);
  assert.deepEqual(plot.sizes, []);
  resize(600);
  assert.deepEqual(plot.sizes, [{ width: 600, height: 420 }]);
  resize(1000);
  assert.deepEqual(plot.sizes.at(-1), { width: 1000, height: 480 });
  resize(1100);
  assert.deepEqual(plot.sizes.at(-1), { width: 1100, height: 480 });
  // A window that changes its height alone, as a phone's keyboard does.
  window.innerHeight = 400;
  resize(1100);
  assert.deepEqual(plot.sizes.at(-1), { width: 1100, height: 340 });
});

test("pointing near a line shows its gear, engine speed and cell, the older pass's named", async () => {
  const { plotBox, shown } = chart({ width: 600 });
  const plot = await shown([PASS_I, PASS_C]);
  const [showTip] = plot.options.hooks.setCursor;
  const tip = plotBox.querySelector('.chart-tip');
  assert.equal(plotBox.lastElementChild, tip);
  // Positions are 200 - speed px from the top, the cursor's index the engine speed's.
  const cases = [
    [{ idx: null, top: 100 }, null],
    [{ idx: undefined, top: 100 }, null],
    [{ idx: 1, top: -1 }, null],
    [{ idx: 1, top: 200 - 72 + 3 }, `2a: 12000 ${RPM}, 72.0 ${KMH}`],
    [{ idx: 1, top: 200 - 108 }, `4a corta: 12000 ${RPM}, 108.0 ${KMH}`],
    [{ idx: 1, top: 200 - 18.6 - 5 }, `1a${OLDER_PASS_TIP}: 6000 ${RPM}, 18.6 ${KMH}`],
    // Two lines as near: the first.
    [{ idx: 1, top: 200 - 48 }, `4a corta${OLDER_PASS_TIP}: 6000 ${RPM}, 48.0 ${KMH}`],
    [{ idx: 0, top: 200 - 9 - 0.5 }, `4a corta: 1000 ${RPM}, 9.0 ${KMH}`],
    [{ idx: 0, top: 200 - 9 - 40 }, `4a corta: 1000 ${RPM}, 9.0 ${KMH}`],
    [{ idx: 0, top: 200 - 9 - 41 }, null],
  ];
  for (const [cursor, text] of cases) {
    tip.hidden = false;
    plot.cursor = cursor;
    plot.data = [
      PASS_I.rpms,
      ...PASS_I.gears.map((g) => g.speeds),
      ...PASS_C.gears.map((g) => g.speeds),
    ];
    showTip(plot);
    assert.equal(tip.hidden, text === null, JSON.stringify(cursor));
    if (text) assert.equal(tip.textContent, text, JSON.stringify(cursor));
  }
});

test("the tip of a pass alone, and at the plot's top edge; none above it", async () => {
  const { plotBox, shown } = chart({ width: 600 });
  const plot = await shown([PASS_C]);
  const [showTip] = plot.options.hooks.setCursor;
  const tip = plotBox.querySelector('.chart-tip');
  // The first gear's line drawn at the top edge (y 0), or above it (y -1), where the cursor is.
  const cases = [
    [0, 200, `1a: 1000 ${RPM}, 4.0 ${KMH}`],
    [-1, 201, null],
  ];
  for (const [top, drawnAt, text] of cases) {
    tip.hidden = false;
    plot.cursor = { idx: 0, top };
    plot.data = [PASS_C.rpms, [drawnAt, 0], [0, 0], [0, 0]];
    showTip(plot);
    assert.equal(tip.hidden, text === null, `${top}`);
    if (text) assert.equal(tip.textContent, text);
  }
});

test('the tip sits above and right of the point, inside the plot', async () => {
  const { plotBox, shown } = chart({ width: 600 });
  const plot = await shown([PASS_C]);
  const [showTip] = plot.options.hooks.setCursor;
  const tip = plotBox.querySelector('.chart-tip');
  Object.defineProperty(tip, 'offsetWidth', { value: 100 });
  Object.defineProperty(tip, 'offsetHeight', { value: 20 });
  const cases = [
    // [the plot's corner in the box, index, gear, left, top]: the point at the corner plus
    // (rpm / 100, 200 - speed), the tip 8 px right and above it.
    [30, 10, 0, 0, 48, 178],
    [30, 10, 1, 2, 158, 74],
    [450, 10, 1, 2, 500, 74],
    [-100, -300, 0, 0, 0, 0],
  ];
  for (const [offsetLeft, offsetTop, idx, gear, left, top] of cases) {
    plot.over = { offsetLeft, offsetTop };
    plot.cursor = { idx, top: 200 - PASS_C.gears[gear].speeds[idx] };
    showTip(plot);
    assert.deepEqual([tip.style.left, tip.style.top], [`${left}px`, `${top}px`], `${idx} ${gear}`);
  }
});

test('"Torna al testo" takes the rider back to the text and the field, at once with less motion', () => {
  for (const [reduced, behavior] of [
    [false, 'smooth'],
    [true, 'auto'],
  ]) {
    const { window, back } = chart();
    window.matchMedia = (query) => ({
      matches: reduced && query === '(prefers-reduced-motion: reduce)',
    });
    const scrolled = [];
    window.document.getElementById('top').scrollIntoView = (options) => scrolled.push(options);
    const focused = recordFocus(window.document.getElementById('line'));
    back.click();
    assert.deepEqual(scrolled, [{ behavior }]);
    assert.deepEqual(focused, [{ preventScroll: true }]);
    assert.equal(window.document.activeElement, window.document.getElementById('line'));
  }
});

test('a chart in a box with no title of its own makes one', () => {
  globalThis.ResizeObserver = RecordingObserver;
  const window = makePage('<section id="chart"></section>');
  const element = window.document.getElementById('chart');
  createSpeedChart(RecordingPlot, element, 'it');
  const title = element.firstElementChild;
  assert.deepEqual(
    [title.tagName, title.className, title.textContent],
    ['H2', 'chart-title', CHART_BEFORE_PASS],
  );
});

test('on the chart, Left and Right read along the engine speeds, Up and Down from line to line', async () => {
  const { window, plotBox, shown, press } = chart({ width: 600 });
  await shown([PASS_I, PASS_L]);
  const tip = plotBox.querySelector('.chart-tip');
  // Read out as it changes.
  assert.equal(tip.getAttribute('role'), 'status');
  const reading = (gear, index, older = '') =>
    `${gear.name}${older}: ${PASS_L.rpms[index]} ${RPM}, ${gear.cells[index]} ${KMH}`;
  const [olderFirst, olderFourth] = PASS_I.gears.map(
    (gear) => (index) => reading(gear, index, OLDER_PASS_TIP),
  );
  const [first, second, fourth] = PASS_L.gears.map((gear) => (index) => reading(gear, index));
  const steps = [
    // Whatever the first key, the last pass's lowest gear at the lowest engine speed.
    ['ArrowLeft', first(0)],
    ['ArrowRight', first(1)],
    ['ArrowUp', second(1)],
    ['ArrowUp', fourth(1)],
    // The top line, the highest engine speed, the bottom line and the lowest keep the reading.
    ['ArrowUp', fourth(1)],
    ['ArrowRight', fourth(2)],
    ['ArrowRight', fourth(2)],
    ['ArrowDown', second(2)],
    ['ArrowDown', first(2)],
    ['ArrowDown', olderFourth(2)],
    ['ArrowDown', olderFirst(2)],
    ['ArrowDown', olderFirst(2)],
    ['ArrowLeft', olderFirst(1)],
    ['ArrowLeft', olderFirst(0)],
    ['ArrowLeft', olderFirst(0)],
  ];
  for (const [i, [key, text]] of steps.entries()) {
    // The arrows move the reading, not the page.
    assert.equal(press(key), true, `${i} ${key}`);
    assert.deepEqual([tip.hidden, tip.textContent], [false, text], `${i} ${key}`);
  }
  assert.deepEqual(window.errors, []);
  // A new pass: the reading starts again, from its lowest gear.
  await shown([PASS_L, PASS_I]);
  assert.equal(tip.hidden, true);
  press('ArrowUp');
  assert.equal(tip.textContent, reading(PASS_I.gears[0], 0));
});

test('other keys, the arrows on "Torna al testo" and before the first pass are left to the browser', async () => {
  const { window, element, plotBox, back, shown, press } = chart({ width: 600 });
  const tip = plotBox.querySelector('.chart-tip');
  // Nothing to read yet.
  assert.equal(press('ArrowRight'), false);
  await shown([PASS_I]);
  for (const [key, target] of [
    ['Tab', element],
    ['Home', element],
    [' ', element],
    ['ArrowRight', back],
    ['ArrowDown', back],
  ]) {
    assert.equal(press(key, target), false, key);
    assert.equal(tip.hidden, true, key);
  }
  assert.deepEqual(window.errors, []);
});
