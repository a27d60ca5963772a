// Writes the page's first text into its HTML: the start screen and the first question, as the
// program writes them before its first read, run here under node from the page's own tirvo.js,
// put into the console as the page's console module renders them (staticMarkup). The page then
// shows them on its first paint, before any script has run; web/page/page.js checks, when the
// program runs, that it writes the same. The page's own texts that its HTML shows then (the
// restart button's, the field's name, the chart's title before its script is read) are written
// in from texts.js.
//
// Usage: node prerender.js TIRVO_JS PAGE_HTML OUTPUT
// PAGE_HTML is the page with its style sheets inlined, whose --block-lines the console's blocks
// follow.

import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

import { staticMarkup } from '../page/console_text.js';
import { latin1, MUST_WAIT, programHooks } from '../page/handover.js';
import { ANSWER_LABEL, CHART_BEFORE_PASS, RESTART } from '../page/texts.js';

const [program, template, output] = process.argv.slice(2).map((p) => path.resolve(p));
if (!output) throw new Error('usage: node prerender.js TIRVO_JS PAGE_HTML OUTPUT');

// What the program writes before its first read, and where the start screen's banners are in it.
// Its reads find nothing queued, and its wait for a line never ends: the run stops there.
function firstText() {
  const createTirvo = createRequire(import.meta.url)(program);
  return new Promise((resolve, reject) => {
    let text = '';
    let figure = null;
    const hooks = programHooks({
      figure: (seen) => {
        figure = seen;
      },
      write: (bytes) => {
        text += latin1(bytes);
      },
      take: () => {
        resolve({ text, figure });
        return MUST_WAIT;
      },
      wait: () => new Promise(() => {}),
      pass: () => reject(new Error('the program tabled a pass before its first read')),
      end: () => reject(new Error('the program ended before its first read')),
    });
    createTirvo(hooks).catch(reject);
  });
}

const html = fs.readFileSync(template, 'utf8');
const blockLines = Number((html.match(/--block-lines:\s*(\d+)/) || [])[1]);
if (!blockLines) throw new Error(`${template} sets no --block-lines`);
// The console, empty in the page's source and of the class "start", which the style sheet shows
// from its end, at the question.
const console_ = /(<div id="console" class="start"[^>]*>)(<\/div>)/;
if (!console_.test(html))
  throw new Error(`${template} has no empty <div id="console" class="start">`);

// The page's own texts that its HTML shows before a script has run, each where it goes: after
// the start of an element, a pattern whose blanks match any blanks of the page's source.
const OWN_TEXTS = [
  ['<button id="restart" type="button">', RESTART],
  ['<input id="line"', ` aria-label="${ANSWER_LABEL}"`],
  ['<section id="chart" aria-label="[^"]*">', `<h2 class="chart-title">${CHART_BEFORE_PASS}</h2>`],
];

const { text, figure } = await firstText();
if (!text.includes('\n')) throw new Error(`the program's first text is not a screen: ${text}`);
const markup = staticMarkup(text, { views: figure ? [{ figure }] : [], blockLines });
let page = html.replace(console_, (_, open, close) => open + markup + close);
for (const [start, written] of OWN_TEXTS) {
  const found = new RegExp(start.replace(/ /g, '\\s+'));
  if (!found.test(page)) throw new Error(`${template} has no ${start}`);
  page = page.replace(found, (element) => element + written);
}
fs.writeFileSync(output, page);
