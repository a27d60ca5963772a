// What a console's line discipline does, on the page: the rider's line is edited in a native
// field and sent with Enter, echoed into the text where it was typed; Ctrl-D sends the line
// without its newline, or on an empty line ends the input; a paste of several lines sends each
// but the last; lines sent before the program asks wait for the questions that follow.

import { END_OF_INPUT } from './handover.js';

// How a byte is echoed: as its ISO 8859-1 character, control bytes as cat -v shows them.
export function echoOf(text) {
  let echo = '';
  for (const character of text) {
    const code = character.charCodeAt(0);
    if (code >= 0x80 && code < 0xa0) echo += 'M-' + echoOf(String.fromCharCode(code - 0x80));
    else if (code < 0x20 || code === 0x7f) echo += '^' + String.fromCharCode(code ^ 0x40);
    else echo += character;
  }
  return echo;
}

// The program reads bytes: a character from U+0000 to U+00FF is one, the others are dropped.
export const byteText = (text) =>
  Array.from(text)
    .filter((c) => c.codePointAt(0) <= 0xff)
    .join('');
const bytesOf = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0));

// `field` the rider's line, `form` the form it sends, `pendingBox` what is entered ahead of the
// field's text and cannot be edited there (a control byte); `consoleText` takes the echo and
// `program` the bytes; `restart` starts a new run, which Enter does once the program has ended.
export function createLineDiscipline({ form, field, pendingBox, consoleText, program, restart }) {
  // What input() entered into the line being edited, before the field's text.
  let pending = '';

  function showPending() {
    pendingBox.textContent = echoOf(pending);
    pendingBox.hidden = pending === '';
  }

  // Sends the line being edited, with its newline or (the end-of-file key) without; the
  // end-of-file key on an empty line ends the input.
  function sendLine(withNewline) {
    const line = pending + byteText(field.value);
    pending = '';
    field.value = '';
    showPending();
    // The echo goes on the page with what the program writes next, at its next read.
    consoleText.show(echoOf(line) + (withNewline ? '\n' : ''));
    if (withNewline) program.send(bytesOf(line + '\n'));
    else if (line !== '') program.send(bytesOf(line));
    else program.send(END_OF_INPUT);
  }

  // Enters text after what the line being edited holds, as if typed: "\n" sends the line.
  function input(text) {
    if (program.ended) return;
    const parts = byteText(text).split('\n');
    pending += byteText(field.value) + parts[0];
    field.value = '';
    for (const part of parts.slice(1)) {
      sendLine(true);
      pending = part;
    }
    // What the field can hold goes back into it, to be edited there.
    if (/^[\x20-\x7e\xa0-\xff]*$/.test(pending)) {
      field.value = pending;
      pending = '';
    }
    showPending();
  }

  form.addEventListener('submit', (event) => {
    event.preventDefault();
    if (program.ended) restart();
    else sendLine(true);
  });

  field.addEventListener('keydown', (event) => {
    if (event.ctrlKey && !event.altKey && !event.metaKey && event.key.toLowerCase() === 'd') {
      event.preventDefault();
      if (!program.ended) sendLine(false);
    }
  });

  // A one-line field drops line ends: a paste of several lines sends each but the last.
  field.addEventListener('paste', (event) => {
    const text = event.clipboardData ? event.clipboardData.getData('text/plain') : '';
    if (!/[\r\n]/.test(text) || program.ended) return;
    event.preventDefault();
    const value = field.value;
    const before = value.slice(0, field.selectionStart);
    const after = value.slice(field.selectionEnd);
    field.value = before;
    input(text.replace(/\r\n?/g, '\n'));
    const caret = field.value.length;
    field.value += after;
    field.setSelectionRange(caret, caret);
  });

  return {
    input,
    // An answer's button: its answer sent as the whole line, whatever was being edited.
    answer(code) {
      pending = '';
      field.value = '';
      input(code + '\n');
    },
    // A new run starts with an empty line.
    clear() {
      pending = '';
      field.value = '';
      showPending();
    },
  };
}
