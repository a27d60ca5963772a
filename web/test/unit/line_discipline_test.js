// The line discipline: the echo, the bytes sent, Enter, Ctrl-D, a paste of several lines and an
// answer's tap, on a field of a jsdom page.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { byteText, createLineDiscipline, echoOf } from '../../page/line_discipline.js';
import { END_OF_INPUT } from '../../page/handover.js';
import { makePage, recordingConsole, textOf } from './dom.js';

function discipline({ ended = false } = {}) {
  const window = makePage(
    '<form id="entry"><span id="pending" hidden></span><input id="line"></form>',
  );
  const byId = (id) => window.document.getElementById(id);
  const sent = [];
  const program = { ended, send: (bytes) => sent.push(bytes === null ? null : textOf(bytes)) };
  const consoleText = recordingConsole();
  let restarts = 0;
  const line = createLineDiscipline({
    form: byId('entry'),
    field: byId('line'),
    pendingBox: byId('pending'),
    consoleText,
    program,
    restart: () => (restarts += 1),
  });
  const field = byId('line');
  const key = (key, modifiers = {}) => {
    const event = new window.KeyboardEvent('keydown', { key, cancelable: true, ...modifiers });
    field.dispatchEvent(event);
    return event.defaultPrevented;
  };
  const paste = (text) => {
    const event = new window.Event('paste', { cancelable: true });
    event.clipboardData = { getData: (type) => (type === 'text/plain' ? text : '') };
    field.dispatchEvent(event);
    return event.defaultPrevented;
  };
  const enter = () => byId('entry').dispatchEvent(new window.Event('submit', { cancelable: true }));
  return {
    line,
    field,
    pending: byId('pending'),
    sent,
    echoed: () => consoleText.text(),
    restarts: () => restarts,
    program,
    key,
    paste,
    enter,
  };
}

test('a byte is echoed as its ISO 8859-1 character, a control byte as cat -v shows it', () => {
  const cases = [
    ['a 1~', 'a 1~'],
    ['\x00\x01\x1f', '^@^A^_'],
    ['\t\n\x1b', '^I^J^['],
    ['\x7f', '^?'],
    ['\x80\x85\x9f', 'M-^@M-^EM-^_'],
    ['\xa0\xe0\xff', '\xa0\xe0\xff'],
  ];
  for (const [text, echo] of cases) assert.equal(echoOf(text), echo, JSON.stringify(text));
});

test('the program is sent a byte per character up to U+00FF, and nothing of the others', () => {
  assert.equal(byteText('\xe0\u0100b\u20ac\u{1f6f5}\xff'), '\xe0b\xff');
  const { line, field, sent, echoed } = discipline();
  line.input('3.50-10 \xe0\u20ac\n');
  assert.deepEqual(sent, ['3.50-10 \xe0\n']);
  assert.equal(echoed(), '3.50-10 \xe0\n');
  assert.equal(field.value, '');
});

test('input() enters text after the line being edited, each line end sending a line', () => {
  const { line, field, pending, sent, echoed } = discipline();
  field.value = '1';
  line.input('4');
  assert.equal(field.value, '14');
  assert.deepEqual(sent, []);
  line.input('\n65\ni');
  assert.deepEqual(sent, ['14\n', '65\n']);
  assert.equal(echoed(), '14\n65\n');
  assert.equal(field.value, 'i');
  assert.equal(pending.hidden, true);
});

test('a control byte entered waits ahead of the field, echoed, until the line is sent', () => {
  const { line, field, pending, sent, echoed, enter } = discipline();
  line.input('\x01x');
  assert.equal(field.value, '');
  assert.equal(pending.textContent, '^Ax');
  assert.equal(pending.hidden, false);
  field.value = 'y';
  enter();
  assert.deepEqual(sent, ['\x01xy\n']);
  assert.equal(echoed(), '^Axy\n');
  assert.equal(pending.textContent, '');
  assert.equal(pending.hidden, true);
});

test('Enter sends the line with its newline, and restarts once the program has ended', () => {
  const running = discipline();
  running.field.value = '16';
  running.enter();
  running.enter();
  assert.deepEqual(running.sent, ['16\n', '\n']);
  assert.equal(running.echoed(), '16\n\n');
  assert.equal(running.restarts(), 0);

  const ended = discipline({ ended: true });
  ended.field.value = 'x';
  ended.enter();
  assert.deepEqual(ended.sent, []);
  assert.equal(ended.restarts(), 1);
});

test('Ctrl-D sends the line without its newline, or on an empty line ends the input', () => {
  const { field, sent, echoed, key } = discipline();
  field.value = '12';
  assert.equal(key('d', { ctrlKey: true }), true);
  assert.equal(field.value, '');
  assert.equal(key('D', { ctrlKey: true, shiftKey: true }), true);
  assert.deepEqual(sent, ['12', END_OF_INPUT]);
  assert.equal(echoed(), '12');
  // Other keys and chords are the field's own.
  field.value = '3';
  for (const [name, modifiers] of [
    ['d', {}],
    ['d', { ctrlKey: true, altKey: true }],
    ['d', { ctrlKey: true, metaKey: true }],
    ['e', { ctrlKey: true }],
  ]) {
    assert.equal(key(name, modifiers), false, `${name} ${JSON.stringify(modifiers)}`);
  }
  assert.equal(field.value, '3');
  assert.equal(sent.length, 2);
});

test('Ctrl-D once the program has ended sends nothing', () => {
  const { field, sent, key } = discipline({ ended: true });
  field.value = '12';
  assert.equal(key('d', { ctrlKey: true }), true);
  assert.deepEqual(sent, []);
  assert.equal(field.value, '12');
});

test('a paste of several lines over a selection sends each but the last, which stays', () => {
  const { field, sent, echoed, paste } = discipline();
  field.value = 'ab-cd-ef';
  field.setSelectionRange(2, 6); // '-cd-'
  assert.equal(paste('X\r\nY\rZ\nW'), true);
  assert.deepEqual(sent, ['abX\n', 'Y\n', 'Z\n']);
  assert.equal(echoed(), 'abX\nY\nZ\n');
  assert.equal(field.value, 'Wef');
  assert.deepEqual([field.selectionStart, field.selectionEnd], [1, 1]);
});

test('a paste of one line, or once the program has ended, is the field own', () => {
  const running = discipline();
  running.field.value = 'ab';
  assert.equal(running.paste('cd'), false);
  assert.equal(running.field.value, 'ab');
  const ended = discipline({ ended: true });
  assert.equal(ended.paste('c\nd'), false);
  for (const { sent } of [running, ended]) assert.deepEqual(sent, []);
});

test("an answer's tap sends its answer as the whole line, whatever was being edited", () => {
  const { line, field, pending, sent, echoed } = discipline();
  field.value = '3';
  line.answer('4');
  assert.deepEqual(sent, ['4\n']);
  assert.equal(echoed(), '4\n');
  line.input('\x02');
  line.answer('c');
  assert.deepEqual(sent, ['4\n', 'c\n']);
  assert.equal(pending.hidden, true);
  assert.equal(field.value, '');
});

test('input() once the program has ended enters nothing', () => {
  const { line, field, sent } = discipline({ ended: true });
  line.input('5\n6');
  assert.deepEqual(sent, []);
  assert.equal(field.value, '');
});

test('a new run starts with an empty line', () => {
  const { line, field, pending } = discipline();
  line.input('\x03a');
  field.value = 'b';
  line.clear();
  assert.equal(field.value, '');
  assert.equal(pending.textContent, '');
  assert.equal(pending.hidden, true);
});
