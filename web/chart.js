// The speed chart beside the terminal: road speed against engine speed, one line per gear, for
// the last pass the program computed (solid) and the one before it (dashed, fainter). It draws
// the numbers the program hands over with each pass (see web/main.cpp), never the terminal's text.
'use strict';

window.createSpeedChart = function (element) {
  const RPM = Array.from({ length: 23 }, (_, i) => 1000 + 500 * i);
  // Okabe and Ito's palette, which riders with any common colour-blindness tell apart; a gear
  // keeps its colour from one pass to the next.
  const COLOURS = { Prima: '#E69F00', Seconda: '#56B4E9', Terza: '#009E73', Quarta: '#F0E442', 'Quarta corta': '#CC79A7' };
  const LAYOUTS = {
    3: 'cambio a 3 marce',
    4: 'cambio a 4 marce',
    c: 'cambio a 4 marce con quarta corta',
    i: 'cambio a 4 marce e quarta corta',
  };
  const TYRES = { 0: 'pneumatico 3.00-10', 5: 'pneumatico 3.50-10' };

  const title = document.createElement('h2');
  const plotBox = document.createElement('div');
  const legend = document.createElement('div');
  const tip = document.createElement('div');
  title.className = 'chart-title';
  legend.className = 'chart-legend';
  tip.className = 'chart-tip';
  tip.hidden = true;
  element.append(title, plotBox, legend);
  plotBox.className = 'chart-plot';
  plotBox.append(tip);

  let plot = null;
  let shown = [];  // the passes on the chart, oldest first
  let lines = [];  // per series after the first: {pass, gear}

  // As the table writes a speed: printf's %g with three significant digits, rounded from the
  // double's exact value, ties to even. toExponential(99) is exact for every double of this range.
  function threeDigits(value) {
    const [mantissa, exponent] = Math.abs(value).toExponential(99).split('e');
    const digits = mantissa.replace('.', '');
    let kept = Number(digits.slice(0, 3));
    let power = Number(exponent);
    const rest = digits.slice(3);
    const half = /^50*$/.test(rest);
    if (rest[0] > '5' || (rest[0] === '5' && !half) || (half && kept % 2 === 1)) kept += 1;
    if (kept === 1000) {
      kept = 100;
      power += 1;
    }
    const sign = value < 0 ? '-' : '';
    const text = String(kept);
    if (power < -4 || power >= 3) {
      const fraction = text.slice(1).replace(/0+$/, '');
      return `${sign}${text[0]}${fraction ? '.' + fraction : ''}e${power < 0 ? '-' : '+'}${String(Math.abs(power)).padStart(2, '0')}`;
    }
    const fixed = power >= 2 ? text + '0'.repeat(power - 2) : power >= 0 ? text.slice(0, power + 1) + '.' + text.slice(power + 1) : '0.' + '0'.repeat(-power - 1) + text;
    return sign + (fixed.includes('.') ? fixed.replace(/\.?0+$/, '') : fixed);
  }

  const number = (value) => String(value);
  function passTitle(pass) {
    return `Primaria ${number(pass.pinion)}/${number(pass.bell)}, ${LAYOUTS[pass.layout]}, ${TYRES[pass.tyre]}`;
  }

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

  function size() {
    const width = Math.max(280, plotBox.clientWidth);
    return { width, height: Math.max(220, Math.min(480, Math.round(width * 0.7))) };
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
    const speed = nearest.gear.speeds[index];
    const older = shown.length > 1 && nearest.pass === shown[0] ? ` (${number(nearest.pass.pinion)}/${number(nearest.pass.bell)})` : '';
    tip.textContent = `${nearest.gear.label}${older}: ${RPM[index]} giri/min, ${threeDigits(speed)} km/h`;
    tip.hidden = false;
    const left = u.over.offsetLeft + u.valToPos(RPM[index], 'x');
    const top = u.over.offsetTop + u.valToPos(speed, 'y');
    tip.style.left = `${Math.min(left + 8, plotBox.clientWidth - tip.offsetWidth)}px`;
    tip.style.top = `${Math.max(0, top - tip.offsetHeight - 8)}px`;
  }

  function draw() {
    if (plot) plot.destroy();
    plot = null;
    lines = [];
    tip.hidden = true;
    legend.textContent = '';
    const latest = shown[shown.length - 1];
    if (latest) setTitle(title, passTitle(latest));
    else title.textContent = 'Il grafico delle velocit\u00e0 appare dopo il primo calcolo';
    const series = [{ label: 'giri/min' }];
    const data = [RPM];
    shown.forEach((pass) => {
      const older = pass !== latest;
      const entry = document.createElement('div');
      entry.className = older ? 'pass older' : 'pass';
      const heading = document.createElement('div');
      heading.className = 'pass-title';
      setTitle(heading, (older ? 'Calcolo precedente: ' : 'Ultimo calcolo: ') + passTitle(pass));
      entry.append(heading);
      for (const gear of pass.gears) {
        const colour = COLOURS[gear.label] || '#ffffff';
        series.push({
          label: gear.label,
          stroke: older ? colour + '99' : colour,
          width: older ? 1.5 : 2.5,
          dash: older ? [6, 5] : undefined,
          points: { show: false },
        });
        data.push(gear.speeds);
        lines.push({ pass, gear });
        const key = document.createElement('span');
        key.className = 'key';
        key.style.setProperty('--colour', colour);
        key.textContent = gear.label;
        entry.append(key);
      }
      legend.append(entry);
    });
    const axis = { stroke: '#c8cad0', grid: { stroke: '#30333a' }, ticks: { stroke: '#30333a' } };
    plot = new uPlot({
      ...size(),
      series,
      // Numbers as the program writes them: no grouping of thousands.
      axes: [
        { ...axis, label: 'giri/min', values: (u, ticks) => ticks.map(String) },
        { ...axis, label: 'km/h', values: (u, ticks) => ticks.map(String) },
      ],
      scales: { x: { time: false, range: [1000, 12000] }, y: { range: (u, min, max) => [0, Math.max(10, Math.ceil(max / 10) * 10)] } },
      legend: { show: false },
      cursor: { points: { show: false }, drag: { x: false, y: false } },
      hooks: { setCursor: [showTip] },
    }, data, plotBox);
    plotBox.append(tip);
  }

  new ResizeObserver(() => {
    if (plot) {
      const { width, height } = size();
      if (width !== plot.width || height !== plot.height) plot.setSize({ width, height });
    }
  }).observe(plotBox);

  draw();
  return {
    // `passes` oldest first, at most two.
    show(passes) {
      shown = passes;
      draw();
    },
    get plot() {
      return plot;
    },
  };
};
