// The hand-over with the program: the hooks web/main.cpp calls are the ones handover.js names,
// each handed on to what the page has for it, and the records decoded.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { test } from 'node:test';

import {
  END_OF_INPUT,
  HOOKS,
  MUST_WAIT,
  latin1,
  passOf,
  programHooks,
} from '../../page/handover.js';
import { bytesOf, calledAs, recordOf } from './handed.js';

const MAIN_CPP = fs.readFileSync(new URL('../../main.cpp', import.meta.url), 'utf8');

test('the hooks web/main.cpp calls are those the page gives a run, each named once', () => {
  const called = new Set([...MAIN_CPP.matchAll(/Module\["(\w+)"\]/g)].map((found) => found[1]));
  const names = Object.values(HOOKS);
  assert.equal(new Set(names).size, names.length);
  assert.deepEqual([...called].sort(), [...names].sort());
  assert.deepEqual(Object.keys(programHooks({})).sort(), [...names].sort());
});

test("a read's answers are those web/main.cpp tells apart: bytes, the wait, the end of input", () => {
  const take = MAIN_CPP.match(/EM_JS\(int, take_from_page,[^]*?\n\}\);/);
  assert.ok(take, 'no take_from_page in web/main.cpp');
  const [, wait] = take[0].match(/if \(bytes == ("\w*")\) return 0;/);
  assert.equal(MUST_WAIT, JSON.parse(wait));
  assert.match(take[0], /if \(bytes == null\) return -1;/);
  assert.equal(END_OF_INPUT, null);
});

// Each EM_JS or EM_ASYNC_JS of web/main.cpp, with the text of its arguments.
const scripts = [...MAIN_CPP.matchAll(/EM_(?:ASYNC_)?JS\(\s*[\w:*\s]+,\s*(\w+),\s*\(([^)]*)\)/g)];

test("web/main.cpp's scripts take a few arguments, and split no text into lines", () => {
  assert.ok(scripts.length >= Object.keys(HOOKS).length, `${scripts.length} scripts`);
  for (const [, name, args] of scripts) {
    const count = args.trim() === '' ? 0 : args.split(',').length;
    assert.ok(count <= 4, `${name} takes ${count} arguments`);
  }
  assert.doesNotMatch(MAIN_CPP, /split\(/);
});

test('the bytes the program writes are ISO 8859-1, however many', () => {
  const bytes = Uint8Array.from({ length: 20000 }, (_, i) => (i * 7) % 256);
  let expected = '';
  for (const byte of bytes) expected += String.fromCharCode(byte);
  assert.equal(latin1(bytes), expected);
  assert.equal(latin1(bytesOf('3.00-10 \xe0')), '3.00-10 \xe0');
  assert.equal(latin1(new Uint8Array(0)), '');
});

// Two gears, two rows, as web/main.cpp writes a pass.
const RECORD = {
  pinion: 14.5,
  bell: 65,
  layout: 'i',
  tyre: '0',
  goOn: 's',
  title: 'Primaria 14.5/65, cambio \xe0',
  rpms: [1000, 2000],
  gears: [
    { name: '1a', gear: 1, speeds: [5.25, 10.5] },
    { name: '4a corta', gear: 4, speeds: [20.125, 40.25] },
  ],
  table: {
    length: 40,
    rows: [
      { head: ' 1000 ', fields: ['    5.3', '  20.1'] },
      { head: ' 2000 ', fields: ['   10.5', '100.25'] },
    ],
  },
};

test("a pass's record gives the chart's gears, each cell its field unpadded, and the table", () => {
  const { table, gears, ...rest } = RECORD;
  assert.deepEqual(passOf(recordOf(RECORD)), {
    ...rest,
    gears: [
      { ...gears[0], cells: ['5.3', '10.5'] },
      { ...gears[1], cells: ['20.1', '100.25'] },
    ],
    table: { ...table, names: ['1a', '4a corta'] },
  });
});

test('each hook hands on to what the page has for it, records decoded, and the rest is ignored', () => {
  const heard = [];
  const on = {};
  for (const does of Object.keys(HOOKS)) {
    on[does] = (value) => {
      heard.push([does, value]);
      return `${does} done`;
    };
  }
  const program = calledAs(programHooks(on));
  const bytes = bytesOf('ab\xe0');
  const figure = { begin: 1, end: 9, label: 'Marchio, \xe0' };
  const asked = {
    question: 'go_on',
    label: 'Altro "calcolo"?',
    readsNumber: false,
    answers: [{ answer: 's', name: 'S\xec' }],
  };
  const results = [
    program.write(bytes),
    program.take(4096),
    program.wait(),
    program.figure(recordOf(figure)),
    program.ask(recordOf(asked)),
    program.pass(recordOf(RECORD)),
    program.end(),
  ];
  assert.deepEqual(heard, [
    ['write', bytes],
    ['take', 4096],
    ['wait', undefined],
    ['figure', figure],
    ['ask', asked],
    ['pass', passOf(recordOf(RECORD))],
    ['end', undefined],
  ]);
  assert.deepEqual(
    results,
    Object.keys(HOOKS).map((does) => `${does} done`),
  );
  // A run given nothing for a hook goes on.
  const deaf = calledAs(programHooks({}));
  for (const [does, call] of Object.entries(deaf)) {
    assert.equal(call(does === 'write' ? bytes : recordOf(figure)), undefined, does);
  }
});
