// The speed chart beside the console: road speed against engine speed, one line per gear, for
// the last pass the program computed (solid) and the one before it (dashed, thinner). It draws
// what the program hands over with each pass (see web/main.cpp): the table's engine speeds, each
// gear's name, physical gear, road speeds and cells as the table writes them, and the pass's
// title. It neither knows the engine speeds nor writes a number of its own.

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
} from './texts.js';

// Draws in `element`, with `uPlot` (the library's constructor), its numbers in `language` (the
// page's, whatever the browser's is); returns show(passes).
export function createSpeedChart(uPlot, element, language) {
  const document = element.ownerDocument;
  const window = document.defaultView;
  // Numbers as the program writes them: no grouping of thousands.
  const number = new Intl.NumberFormat(language, { useGrouping: false });
  const numbers = (u, ticks) => ticks.map((tick) => number.format(tick));
  // Okabe and Ito's palette, which riders with any common colour-blindness tell apart, by
  // physical gear (the lowest first), so a gear keeps its colour from one pass and one layout to
  // the next.
  const COLOURS = ['#E69F00', '#56B4E9', '#D55E00', '#009E73', '#CC79A7', '#F0E442'];
  const colourOf = (gear) => COLOURS[gear.gear % COLOURS.length];

  // The title the page's HTML shows until the chart is read, or a new one.
  const title = element.querySelector('.chart-title') || document.createElement('h2');
  const plotBox = document.createElement('div');
  const legend = document.createElement('div');
  const tip = document.createElement('div');
  const back = document.createElement('button');
  title.className = 'chart-title';
  plotBox.className = 'chart-plot';
  plotBox.setAttribute('role', 'img');
  legend.className = 'chart-legend';
  tip.className = 'chart-tip';
  tip.hidden = true;
  // Read out as it changes, moved by the keys.
  tip.setAttribute('role', 'status');
  back.type = 'button';
  back.className = 'chart-back';
  back.textContent = BACK_TO_TEXT;
  back.addEventListener('click', () => {
    const still = window.matchMedia('(prefers-reduced-motion: reduce)').matches;
    document.getElementById('top').scrollIntoView({ behavior: still ? 'auto' : 'smooth' });
    document.getElementById('line').focus({ preventScroll: true });
  });
  element.append(title, plotBox, legend, back);
  plotBox.append(tip);

  let plot = null;
  let shown = []; // the passes on the chart, oldest first
  let lines = []; // per series after the first: {pass, gear}
  let scheduled = false; // a redraw waits for the next frame

  // A title that breaks only between its parts, never inside "3.00-10".
  function setTitle(target, text) {
    target.textContent = '';
    text.split(', ').forEach((part, i, parts) => {
      const piece = document.createElement('span');
      piece.className = 'nowrap';
      piece.textContent = part + (i < parts.length - 1 ? ',' : '');
      target.append(piece, i < parts.length - 1 ? ' ' : '');
    });
  }

  // As wide as its box, and low enough to fit the screen with the title above it.
  function size() {
    const width = Math.max(280, plotBox.clientWidth);
    const height = Math.min(480, Math.round(width * 0.7), window.innerHeight - 60);
    return { width, height: Math.max(200, height) };
  }

  function showTip(u) {
    const index = u.cursor.idx;
    if (index === null || index === undefined || u.cursor.top < 0) {
      tip.hidden = true;
      return;
    }
    // The line nearest the pointer at the engine speed under it.
    let nearest = null;
    let distance = Infinity;
    lines.forEach((line, i) => {
      const y = u.valToPos(u.data[i + 1][index], 'y');
      if (Math.abs(y - u.cursor.top) < distance) {
        distance = Math.abs(y - u.cursor.top);
        nearest = line;
      }
    });
    if (!nearest || distance > 40) {
      tip.hidden = true;
      return;
    }
    const older = shown.length > 1 && nearest.pass === shown[0] ? OLDER_PASS_TIP : '';
    const rpm = nearest.pass.rpms[index];
    tip.textContent = `${nearest.gear.name}${older}: ${rpm} ${RPM}, ${nearest.gear.cells[index]} ${KMH}`;
    tip.hidden = false;
    const left = u.over.offsetLeft + u.valToPos(rpm, 'x');
    const top = u.over.offsetTop + u.valToPos(nearest.gear.speeds[index], 'y');
    tip.style.left = `${Math.max(0, Math.min(left + 8, plotBox.clientWidth - tip.offsetWidth))}px`;
    tip.style.top = `${Math.max(0, top - tip.offsetHeight - 8)}px`;
  }

  function draw() {
    scheduled = false;
    if (plot) plot.destroy();
    plot = null;
    lines = [];
    reading = null;
    tip.hidden = true;
    legend.textContent = '';
    const latest = shown[shown.length - 1];
    if (latest) setTitle(title, latest.title);
    else title.textContent = CHART_BEFORE_PASS;
    back.hidden = !latest;
    if (!latest) {
      // Named before the first pass as well: an image with no name is read as nothing at all.
      plotBox.setAttribute('aria-label', CHART_BEFORE_PASS);
      return;
    }
    const series = [{ label: RPM }];
    const data = [latest.rpms];
    const described = [];
    shown.forEach((pass) => {
      const older = pass !== latest;
      const heading = (older ? OLDER_PASS : LATEST_PASS) + pass.title;
      const entry = document.createElement('div');
      entry.className = older ? 'pass older' : 'pass';
      const headingBox = document.createElement('div');
      headingBox.className = 'pass-title';
      setTitle(headingBox, heading);
      entry.append(headingBox);
      for (const gear of pass.gears) {
        const colour = colourOf(gear);
        series.push({
          label: gear.name,
          stroke: colour,
          width: older ? 1.5 : 2.5,
          dash: older ? [6, 5] : undefined,
          points: { show: false },
        });
        data.push(gear.speeds);
        lines.push({ pass, gear });
        const key = document.createElement('span');
        key.className = 'key';
        key.style.setProperty('--colour', colour);
        key.textContent = gear.name;
        entry.append(key);
      }
      legend.append(entry);
      described.push(`${heading} (${older ? DASHED_LINES : SOLID_LINES})`);
    });
    plotBox.setAttribute('aria-label', `${CHART_DESCRIPTION} ${described.join('. ')}.`);
    const axis = { stroke: '#c8cad0', grid: { stroke: '#30333a' }, ticks: { stroke: '#30333a' } };
    plot = new uPlot(
      {
        ...size(),
        series,
        axes: [
          { ...axis, label: RPM, values: numbers },
          { ...axis, label: KMH, values: numbers },
        ],
        scales: {
          x: { time: false },
          y: { range: (u, min, max) => [0, Math.max(10, Math.ceil(max / 10) * 10)] },
        },
        legend: { show: false },
        cursor: { points: { show: false }, drag: { x: false, y: false } },
        hooks: { setCursor: [showTip] },
      },
      data,
      plotBox,
    );
    plotBox.append(tip);
  }

  // The readout by keys as well as by pointer or touch: with the focus on the chart, Left and
  // Right move along the engine speeds, Up and Down from line to line, from the last pass's
  // lowest gear at the lowest speed on.
  let reading = null; // {line, index}: the series after the first, the engine speed's
  element.addEventListener('keydown', (event) => {
    const move = { ArrowLeft: [0, -1], ArrowRight: [0, 1], ArrowDown: [-1, 0], ArrowUp: [1, 0] };
    if (!plot || !(event.key in move) || event.target.closest('button')) return;
    event.preventDefault();
    const latest = shown[shown.length - 1];
    const first = lines.findIndex((line) => line.pass === latest);
    const [dLine, dIndex] = reading ? move[event.key] : [0, 0];
    const at = reading || { line: first, index: 0 };
    const line = Math.max(0, Math.min(lines.length - 1, at.line + dLine));
    const rpms = lines[line].pass.rpms;
    const index = Math.max(0, Math.min(rpms.length - 1, at.index + dIndex));
    reading = { line, index };
    plot.setCursor({
      left: plot.valToPos(rpms[index], 'x'),
      top: plot.valToPos(lines[line].gear.speeds[index], 'y'),
    });
  });

  new ResizeObserver(() => {
    if (plot) {
      const { width, height } = size();
      if (width !== plot.width || height !== plot.height) plot.setSize({ width, height });
    }
  }).observe(plotBox);

  draw();
  return {
    // `passes` oldest first, at most two. Passes that come faster than the screen is drawn are
    // drawn once, at the next frame.
    show(passes) {
      shown = passes;
      if (scheduled) return;
      scheduled = true;
      requestAnimationFrame(draw);
    },
    // True while a redraw waits for the next frame.
    get pending() {
      return scheduled;
    },
    get plot() {
      return plot;
    },
  };
}
