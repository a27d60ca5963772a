// What every engine's browser test checks a session against: what a console shows for each
// transcript (its expected output, with each typed line echoed where it was typed), the steps
// that type a transcript's input a line at a time, and one session run through them, checked at
// every wait. The engine's own test says how a page is looked at and how keys are typed.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import { ENDED_LINE } from '../page/texts.js';

// A typed byte's echo: its ISO 8859-1 character, control bytes as cat -v shows them.
export function echoOf(text) {
  let echo = '';
  for (const character of text) {
    const code = character.charCodeAt(0);
    if (code < 0x20 || code === 0x7f) echo += '^' + String.fromCharCode(code ^ 0x40);
    else if (code >= 0x80 && code < 0xa0) echo += 'M-^' + String.fromCharCode((code - 0x80) ^ 0x40);
    else echo += character;
  }
  return echo;
}

// The transcripts in `folder`: `names`, sorted, and `file(name, suffix)`, the text of NAME.in or
// NAME.out (ISO 8859-1, a byte a character), with `version` in place of @TIRVO_VERSION@ where given.
export function transcriptsIn(folder, version = '') {
  const file = (name, suffix) => {
    const text = fs.readFileSync(path.join(folder, `${name}.${suffix}`)).toString('latin1');
    return version ? text.replaceAll('@TIRVO_VERSION@', version) : text;
  };
  const names = fs
    .readdirSync(folder)
    .filter((f) => f.endsWith('.in'))
    .map((f) => f.slice(0, -3))
    .sort();
  assert.ok(names.length > 0, `no transcripts in ${folder}`);
  assert.ok(
    !file(names[0], 'out').includes('@TIRVO_VERSION@'),
    `the expected outputs in ${folder} name no version`,
  );
  return { names, file };
}

// What the page shows and asks at a wait; runs in the page.
export function pageState() {
  const field = document.getElementById('line');
  return {
    waits: tirvo.waits,
    ended: tirvo.ended,
    question: tirvo.question,
    prerendered: tirvo.prerendered,
    text: tirvo.text(),
    label: field.getAttribute('aria-label'),
    inputMode: field.inputMode,
    enterKeyHint: field.enterKeyHint,
    answers: [...document.querySelectorAll('#answers button')].map((b) => b.dataset.answer),
  };
}

export const keyboardTypes = (text) => /^[\x20-\x7e]*$/.test(text);

// Actions one after another.
export const sequence =
  (...actions) =>
  async (...args) => {
    for (const action of actions) await action(...args);
  };

// A transcript's input typed a line at a time: each line and Enter; a last line without its
// newline, then Ctrl-D, which at a console sends the line as it is. Bytes that no key types go in
// through the page's tirvo.input. `keys` gives the engine's actions: `line(text)` types a line
// and Enter, `type(text)` types keys, `controlD`, and `bytes(text)` enters bytes; `answer(text)`
// answers a line, by default `keys.line`.
export function transcriptSteps(input, keys, answer = keys.line) {
  const steps = [];
  for (const line of input.match(/[^\n]*\n|[^\n]+$/g) || []) {
    const content = line.endsWith('\n') ? line.slice(0, -1) : line;
    if (line.endsWith('\n') && keyboardTypes(content)) {
      steps.push({ act: answer(content), echo: content + '\n' });
    } else if (line.endsWith('\n')) {
      steps.push({ act: keys.bytes(line), echo: echoOf(content) + '\n' });
    } else {
      const typing = keyboardTypes(content) ? keys.type(content) : keys.bytes(content);
      steps.push({ act: sequence(typing, keys.controlD), echo: echoOf(content) });
    }
  }
  return steps;
}

// One session of the program: `steps` are what the rider does at each wait, in order, each with
// the echo it leaves (`act(view.driver, state)`). At every wait the console must show the expected
// output up to that point with the echoes so far, and the field be labelled by the question then
// on screen; at the end the whole of it, and the page's one closing line. `view` looks at the
// page: `driver` is what the engine's actions drive, `until(predicate, argument)` waits in it,
// `state()` gives pageState(), `text()` tirvo.text(); a wait that does not come is told with the
// step it followed and the end of the text. `since` is the count of waits before the run
// started. With `endOfInput`, Ctrl-D on an empty line (`controlD`) follows the steps whenever the
// program waits for more, as the end of a file does. `atWait(state, at)` checks the page at each
// wait.
export async function runSession(
  view,
  name,
  output,
  steps,
  { since = 0, endOfInput = false, controlD, atWait } = {},
) {
  let shown = ''; // what the console must show so far
  let position = 0; // how much of the program's output is in it
  let waits = since;
  let step = 0;
  for (;;) {
    try {
      await view.until((n) => tirvo.waits > n || tirvo.ended, waits);
    } catch (error) {
      const text = await view.text();
      throw new Error(`${name}: no wait after step ${step}; the text ends\n${text.slice(-400)}`, {
        cause: error,
      });
    }
    const state = await view.state();
    if (state.ended) break;
    waits = state.waits;
    const at = `${name}: wait ${step + 1}`;
    assert.equal(state.text.slice(0, shown.length), shown, `${at}: the text so far`);
    const written = state.text.slice(shown.length);
    assert.equal(written, output.slice(position, position + written.length), `${at}: the output`);
    assert.ok(state.question, `${at}: a question waits`);
    if (written !== '') {
      assert.ok(state.text.trimEnd().endsWith(state.label), `${at}: labelled "${state.label}"`);
    }
    if (atWait) await atWait(state, at);
    // After the end of input the program never reads again: one wait for a number that could go
    // on and the final wait are the most it can still have.
    assert.ok(
      step < steps.length + (endOfInput ? 2 : 0),
      `${name}: the program waits once more than a console would`,
    );
    const action = step < steps.length ? steps[step] : { act: controlD, echo: '' };
    shown = state.text + action.echo;
    position += written.length;
    await action.act(view.driver, state);
    step += 1;
  }
  assert.ok(step >= steps.length, `${name}: the program ended before all the input was typed`);
  shown += output.slice(position);
  const ending = (shown.endsWith('\n') || shown === '' ? '' : '\n') + ENDED_LINE;
  assert.equal(await view.text(), shown + ending, `${name}: the text at the end`);
}
