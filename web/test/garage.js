// What the garage's browser tests share (offline, links, printing): the page served from a
// sub-folder of a static server, as a rider's host serves it, with a page of the same origin
// outside it; the page opened with the length of its text recorded at each wait; and what the
// console program shows for the same answers, with each answer echoed where it was typed.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, before } from 'node:test';

import { WAIT_TIMEOUT, openPage, serve } from './browser.js';
import { consoleProgram, engine, pageDir } from './feature.js';

export const FOLDER = '/garage/tirvo/'; // the page's folder on the server: not the root
// Two passes for the chart: the go-on answer "s" between them.
export const TWO_PASSES = ['14', '65', 'i', '0', 's', '16', '62', 'c', '5'];

// The page's folder served at FOLDER, and a blank page of the same origin at /blank; `options`
// go to server.js's serve.
export const serveGarage = (options = {}) =>
  serve(pageDir, {
    folder: FOLDER,
    pages: { '/blank': '<!DOCTYPE html><title>-</title>' },
    ...options,
  });

// The garage served for the tests of a file: `site` (serveGarage's) and its page's `url`, set
// before the first test, and the server closed after the last.
export function servedGarage() {
  const garage = {};
  before(async () => {
    garage.site = await serveGarage();
    garage.url = garage.site.url;
  });
  after(() => garage.site?.close());
  return garage;
}

// The link of the page at `url` that carries `answers`.
export const linkOf = (url, answers) => url + '#a=' + answers.map(encodeURIComponent).join(',');

// The console program's output for these lines of input, as text (ISO 8859-1, one byte each).
export function consoleOutput(lines) {
  const input = Buffer.from(lines.map((line) => line + '\n').join(''), 'latin1');
  return execFileSync(consoleProgram(), [], { input }).toString('latin1');
}

// The console's text when `answers` are typed one at a time at the program's waits: `output`
// with each answer's echo at the wait it answered, `atWaits` holding the length of the page's
// text at each wait, echoes included. Up to the last wait, where the program waits again.
export function typedText(output, answers, atWaits) {
  assert.equal(atWaits.length, answers.length + 1, 'one wait per answer, and one for the next');
  let text = '';
  let from = 0; // how much of the output is in `text`
  atWaits.forEach((length, index) => {
    const to = from + (length - text.length);
    assert.ok(
      to >= from && to <= output.length,
      `wait ${index + 1} at ${length} is not in the output`,
    );
    text += output.slice(from, to);
    from = to;
    if (index < answers.length) text += answers[index] + '\n';
  });
  return text;
}

// Records, before the page's scripts run, the length of the console's text at each wait, ahead
// of anything that answers it.
function recordWaits() {
  window.textAtWaits = [];
  window.addEventListener('tirvo-wait', () => window.textAtWaits.push(window.tirvo.text().length));
}

// The page opened in `context` (or a browser), the waits recorded (window.textAtWaits) where the
// engine runs a script before the page's, until the program waits for the `waits`th time.
export const openRecorded = (context, address, { waits = 1 } = {}) =>
  openPage(context, address, {
    beforeLoad: engine.features.includes('preloadScript') ? recordWaits : undefined,
    waits,
  });

// Until the page's service worker controls it.
export const controlled = (page) =>
  page.waitForFunction(() => navigator.serviceWorker.controller !== null, {
    timeout: WAIT_TIMEOUT,
  });
