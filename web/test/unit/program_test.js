// The glue to the program: its first text, its reads and waits, its passes and end, a restart,
// against a program of a few lines that calls the page as web/main.cpp does.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { test } from 'node:test';

import { END_OF_INPUT, MUST_WAIT } from '../../page/handover.js';
import { PROGRAM_SCRIPT, createProgram, loadProgram } from '../../page/program.js';
import { speedTableName } from '../../page/texts.js';
import { makePage, nextTask, textOf } from './dom.js';
import { bytesOf, calledAs, recordOf } from './handed.js';

// A clock for performance.now(), which the glue reads to let the page draw in a long run: the
// test `t`'s, until it ends.
let clock = 0;
function useClock(t) {
  const realNow = performance.now;
  performance.now = () => clock;
  t.after(() => {
    performance.now = realNow;
  });
}

const FIGURE = { begin: 0, end: 5, label: 'MRD' };
const ASKED = {
  question: 'pinion_teeth',
  label: 'Denti?',
  error: null,
  readsNumber: true,
  answers: [],
};
// Asked after the line "e", which the program rejects.
const REJECTED = { ...ASKED, error: 'ERRORE' };
const TABLE = { length: 4, rows: [{ head: '1', fields: [' 2'] }] };
const PASS = { gears: [{ name: '1a', cells: ['2'] }], rpms: [1000], title: 'p' };
// The pass as the program hands it over.
const PASS_RECORD = recordOf({ gears: [{ name: '1a' }], rpms: [1000], title: 'p', table: TABLE });

// The program as web/main.cpp runs the dialogue: its start screen and question, then for each
// line read its echo in brackets and the question again; "p" writes a table and hands its pass
// over, the table with it; "e" is rejected, the question after it told of an error; the end of
// input ends it. Each read takes at most `capacity` bytes and
// moves the clock `step` ms on. What it read is in `takes`, and its runs' page hooks in `runs`,
// each by what it does (handover.js).
function fakeProgram({ capacity = 4096, step = 0 } = {}) {
  const takes = [];
  const runs = [];
  async function dialogue(hooks) {
    const write = (text) => hooks.write(bytesOf(text));
    let pending = '';
    async function readLine() {
      for (;;) {
        const newline = pending.indexOf('\n');
        if (newline >= 0) {
          const line = pending.slice(0, newline);
          pending = pending.slice(newline + 1);
          return line;
        }
        const bytes = hooks.take(capacity);
        if (bytes === null) return null;
        if (bytes === MUST_WAIT) {
          await hooks.wait();
        } else {
          clock += step;
          takes.push(textOf(bytes));
          pending += textOf(bytes);
        }
      }
    }
    hooks.figure(recordOf(FIGURE));
    write('MRD\n\nDenti? ');
    for (let asked = ASKED; ;) {
      hooks.ask(recordOf(asked));
      const line = await readLine();
      if (line === null) break;
      asked = line === 'e' ? REJECTED : ASKED;
      if (line === 'p') {
        write('tab\n');
        hooks.pass(PASS_RECORD);
      }
      write(`<${line}>\nDenti? `);
    }
    hooks.end();
  }
  const createTirvo = (module) => {
    const hooks = calledAs(module);
    runs.push(hooks);
    dialogue(hooks);
    return Promise.resolve({});
  };
  return { createTirvo, takes, runs };
}

// The glue over a program, recording what it tells the page, in order.
function glued(t, program, { loaded = Promise.resolve(program.createTirvo) } = {}) {
  useClock(t);
  const told = [];
  const consoleText = {
    renderedAt: 0,
    show: (text) => told.push(['show', text]),
    render() {
      told.push(['render']);
      consoleText.renderedAt = clock;
    },
    showTable: (table) => told.push(['table', table]),
  };
  const glue = createProgram({
    consoleText,
    loaded,
    onFirstText: (text, figure) => told.push(['first', text, figure]),
    onWait: (asked) => told.push(['wait', asked]),
    onPass: (pass) => told.push(['pass', pass]),
    onEnd: () => told.push(['end']),
  });
  // What it told since the last call, once the program has done what it can.
  let seen = 0;
  const since = async () => {
    for (let i = 0; i < 8; i++) await nextTask();
    const news = told.slice(seen);
    seen = told.length;
    return news;
  };
  return { glue, tirvo: glue.state, since, consoleText };
}

const FIRST = [['first', 'MRD\n\nDenti? ', FIGURE], ['render'], ['wait', ASKED]];

test("a run's first text is shown whole, with its banners, then the program waits", async (t) => {
  const { glue, since } = glued(t, fakeProgram());
  glue.start();
  assert.deepEqual(await since(), FIRST);
  assert.equal(glue.ended, false);
});

test('a line sent wakes the waiting program, which reads it and writes on', async (t) => {
  const program = fakeProgram({ capacity: 3 });
  const { glue, tirvo, since } = glued(t, program);
  glue.start();
  await since();
  glue.send(bytesOf('16\xe0\n'));
  assert.equal(tirvo.waiting, false);
  assert.equal(tirvo.question, null);
  assert.deepEqual(await since(), [['show', '<16\xe0>\nDenti? '], ['render'], ['wait', ASKED]]);
  // A line longer than a read takes comes in pieces.
  glue.send(bytesOf('abcdefg\n'));
  await since();
  assert.deepEqual(program.takes, ['16\xe0', '\n', 'abc', 'def', 'g\n']);
});

test("a pass's table is handed to the console, named after the pass, before the pass", async (t) => {
  const { glue, since } = glued(t, fakeProgram());
  glue.start();
  await since();
  glue.send(bytesOf('p\n'));
  const table = { ...TABLE, names: ['1a'], name: speedTableName(PASS) };
  assert.deepEqual(await since(), [
    ['show', 'tab\n'],
    ['table', table],
    ['pass', PASS],
    ['show', '<p>\nDenti? '],
    ['render'],
    ['wait', ASKED],
  ]);
  assert.deepEqual(glue.state.passes, [PASS]);
});

test('the end of input ends the run', async (t) => {
  const { glue, since } = glued(t, fakeProgram());
  glue.start();
  await since();
  glue.send(END_OF_INPUT);
  assert.deepEqual(await since(), [['end']]);
  assert.equal(glue.ended, true);
});

test('lines sent before the program runs are read after its first text, without a wait', async (t) => {
  let load;
  const program = fakeProgram();
  const { glue, since } = glued(t, program, { loaded: new Promise((done) => (load = done)) });
  glue.start();
  glue.send(bytesOf('1\n2\n'));
  glue.send(END_OF_INPUT);
  assert.deepEqual(await since(), []);
  load(program.createTirvo);
  assert.deepEqual(await since(), [
    ['first', 'MRD\n\nDenti? ', FIGURE],
    ['show', '<1>\nDenti? '],
    ['show', '<2>\nDenti? '],
    ['end'],
  ]);
});

test('a run that ends before its first read shows its first text', async (t) => {
  const createTirvo = (module) => {
    const hooks = calledAs(module);
    hooks.write(bytesOf('bye\n'));
    hooks.end();
  };
  const { glue, since } = glued(t, {}, { loaded: Promise.resolve(createTirvo) });
  glue.start();
  assert.deepEqual(await since(), [['first', 'bye\n', null], ['end']]);
});

test('a long run of lines sent lets the page draw between reads, and shows its text at times', async (t) => {
  const program = fakeProgram({ step: 50 });
  const { glue, since, consoleText } = glued(t, program);
  glue.start();
  await since();
  consoleText.renderedAt = clock;
  glue.send(bytesOf('1\n'));
  glue.send(bytesOf('2\n'));
  glue.send(bytesOf('3\n'));
  glue.send(bytesOf('4\n'));
  glue.send(bytesOf('5\n'));
  // Each line is read in a slice of its own, 50 ms each; the text is shown once more than 100 ms
  // have passed since it last was.
  assert.deepEqual(await since(), [
    ['show', '<1>\nDenti? '],
    ['show', '<2>\nDenti? '],
    ['show', '<3>\nDenti? '],
    ['render'],
    ['show', '<4>\nDenti? '],
    ['show', '<5>\nDenti? '],
    ['render'],
    ['wait', ASKED],
  ]);
  assert.deepEqual(program.takes, ['1\n', '2\n', '3\n', '4\n', '5\n']);
});

test('a run that has worked a slice long reads nothing until the page has drawn', async (t) => {
  const program = fakeProgram();
  const { glue, since } = glued(t, program);
  glue.start();
  await since();
  const [hooks] = program.runs;
  glue.send(bytesOf('1\n'));
  clock += 16;
  assert.equal(hooks.take(10), MUST_WAIT);
  await since();
  assert.deepEqual(program.takes, ['1\n']);
  glue.send(bytesOf('2\n'));
  clock += 15;
  assert.equal(textOf(hooks.take(10)), '2\n');
});

test('a read takes what was sent up to its capacity, line after line, in one slice', async (t) => {
  const program = fakeProgram();
  const { glue, since } = glued(t, program);
  glue.start();
  await since();
  const [hooks] = program.runs;
  glue.send(bytesOf('abc'));
  glue.send(bytesOf('de\n'));
  assert.equal(textOf(hooks.take(3)), 'abc');
  assert.equal(textOf(hooks.take(3)), 'de\n');
  assert.equal(hooks.take(3), MUST_WAIT);
});

test('a run replaced before its first text was shown shows nothing, ending or not', async (t) => {
  const runs = [];
  const createTirvo = (module) => {
    const hooks = calledAs(module);
    runs.push(hooks);
    hooks.write(bytesOf(`run ${runs.length}\n`));
    if (runs.length === 1) hooks.wait();
  };
  const { glue, since } = glued(t, {}, { loaded: Promise.resolve(createTirvo) });
  glue.start();
  await Promise.resolve();
  await Promise.resolve();
  assert.equal(runs.length, 1);
  glue.start();
  runs[0].end();
  assert.deepEqual(await since(), []);
  runs[1].end();
  assert.deepEqual(await since(), [['first', 'run 2\n', null], ['end']]);
});

test('a restart starts a new run, and the one before does nothing more', async (t) => {
  const program = fakeProgram();
  const { glue, since } = glued(t, program);
  glue.start();
  await since();
  glue.start();
  assert.deepEqual(await since(), FIRST);
  const [old] = program.runs;
  old.figure(recordOf({ begin: 1, end: 2, label: 'x' }));
  old.write(bytesOf('old'));
  old.ask(recordOf({ ...ASKED, question: 'old' }));
  old.pass(PASS_RECORD);
  old.end();
  let woke = false;
  old.wait().then(() => (woke = true));
  glue.send(bytesOf('7\n'));
  assert.deepEqual(await since(), [['show', '<7>\nDenti? '], ['render'], ['wait', ASKED]]);
  assert.equal(woke, false);
  assert.equal(glue.ended, false);
  assert.equal(program.runs.length, 2);
});

test('runs restarted before the program is read start it once, for the last', async (t) => {
  let load;
  const program = fakeProgram();
  const { glue, since } = glued(t, program, { loaded: new Promise((done) => (load = done)) });
  glue.start();
  glue.start();
  load(program.createTirvo);
  assert.deepEqual(await since(), FIRST);
  assert.equal(program.runs.length, 1);
});

// The state the page and its hook read, of the current run and of the page's runs so far.
const stateOf = (state) => ({
  waiting: state.waiting,
  waits: state.waits,
  question: state.question,
  error: state.error,
  ended: state.ended,
  passes: state.passes,
  answered: state.answered,
  firstWaitAt: state.firstWaitAt,
});
const NO_RUN = {
  waiting: false,
  waits: 0,
  question: null,
  error: null,
  ended: false,
  passes: [],
  answered: false,
  firstWaitAt: null,
};

test("the runs' state: its waits, question, passes, answers and end, a restart's new run", async (t) => {
  const program = fakeProgram();
  const { glue, tirvo, since } = glued(t, program);
  assert.deepEqual(stateOf(tirvo), NO_RUN, 'before any run');
  clock = 40;
  glue.start();
  assert.deepEqual(stateOf(tirvo), NO_RUN, 'before the program has read');
  await since();
  const atFirst = { ...NO_RUN, waiting: true, waits: 1, question: ASKED.question, firstWaitAt: 40 };
  assert.deepEqual(stateOf(tirvo), atFirst, 'at the first wait');
  clock = 90;
  glue.send(bytesOf('p\n'));
  const reading = { ...atFirst, waiting: false, question: null, answered: true };
  assert.deepEqual(stateOf(tirvo), reading, 'reading');
  await since();
  // The first wait's time stays; the chart keeps the last two passes, a third replacing the first.
  const after = (waits, passes) => ({ ...atFirst, waits, passes, answered: true });
  assert.deepEqual(stateOf(tirvo), after(2, [PASS]));
  glue.send(bytesOf('p\n'));
  await since();
  assert.deepEqual(stateOf(tirvo), after(3, [PASS, PASS]));
  const [first, second] = tirvo.passes;
  glue.send(bytesOf('p\np\n'));
  await since();
  assert.deepEqual(stateOf(tirvo), after(4, [PASS, PASS]));
  assert.ok(!tirvo.passes.includes(first) && !tirvo.passes.includes(second), 'the older passes');
  glue.send(END_OF_INPUT);
  await since();
  assert.deepEqual(stateOf(tirvo), {
    ...after(4, [PASS, PASS]),
    waiting: false,
    question: null,
    ended: true,
  });
  // A new run: nothing answered, no pass, not ended; the page's waits go on counting.
  glue.start();
  await since();
  assert.deepEqual(stateOf(tirvo), { ...atFirst, waits: 5 });
});

test('a run replaced while its first text waits to be shown is never resumed', async (t) => {
  let load;
  const program = fakeProgram();
  const { glue, since } = glued(t, program, { loaded: new Promise((done) => (load = done)) });
  glue.start();
  load(program.createTirvo);
  await Promise.resolve();
  await Promise.resolve();
  const [old] = program.runs;
  assert.ok(old, 'the first run has started');
  let woke = false;
  old.wait().then(() => (woke = true));
  glue.start();
  await since();
  assert.equal(woke, false);
});

test("the program's script is read beside the page, its createTirvo given a task later", async () => {
  const window = makePage();
  const loading = loadProgram(window.document);
  const script = window.document.head.querySelector('script');
  assert.equal(script.getAttribute('src'), PROGRAM_SCRIPT);
  // The program's script as the build names it.
  const build = fs.readFileSync(new URL('../../CMakeLists.txt', import.meta.url), 'utf8');
  const [, name, suffix] = build.match(/OUTPUT_NAME (\S+) SUFFIX (\S+)/);
  assert.equal(PROGRAM_SCRIPT, name + suffix);
  window.createTirvo = () => 'program';
  let given = null;
  loading.then((createTirvo) => (given = createTirvo));
  script.onload();
  await Promise.resolve();
  assert.equal(given, null);
  await nextTask(window);
  assert.equal(given, window.createTirvo);

  const failing = loadProgram(window.document);
  window.document.head.lastElementChild.onerror(new Error('no file'));
  await assert.rejects(failing);
});

test('the error before the question that waits: told since the wait before, typed ahead too', async (t) => {
  const { glue, tirvo, since } = glued(t, fakeProgram());
  glue.start();
  await since();
  assert.equal(tirvo.error, null, 'at the first question');
  for (const [sent, error] of [
    ['e\n', 'ERRORE'],
    ['x\n', null],
    // The line typed ahead of the question was rejected, the one after it was not.
    ['e\nx\n', 'ERRORE'],
    ['x\ne\n', 'ERRORE'],
    ['p\n', null],
  ]) {
    glue.send(bytesOf(sent));
    assert.equal(tirvo.error, null, `${JSON.stringify(sent)}: none while it reads`);
    await since();
    assert.equal(tirvo.waiting, true);
    assert.equal(tirvo.error, error, JSON.stringify(sent));
  }
  // A run that ends at a rejected line has no question for the error to come before.
  glue.send(bytesOf('e\n'));
  glue.send(END_OF_INPUT);
  await since();
  assert.deepEqual([tirvo.ended, tirvo.error], [true, null], 'ended');
  // A new run starts with none.
  glue.start();
  await since();
  assert.equal(tirvo.error, null, "a new run's");
});
