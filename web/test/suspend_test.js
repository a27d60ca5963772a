// Every transcript through the page's tirvo.js under node, the program suspended (ASYNCIFY) at
// every byte it reads: each read finds nothing at first and waits for the page, and only then
// gets its byte. What it writes must be the transcript's output byte for byte. A function on the
// stack at a read that ASYNCIFY has not instrumented traps there, so this guards the list of
// functions that can suspend in web/CMakeLists.txt.
//
// Usage: node suspend_test.js TIRVO_JS TRANSCRIPT_DIR

import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { test } from 'node:test';

import { END_OF_INPUT, MUST_WAIT, programHooks } from '../page/handover.js';

const [program, transcriptDir] = process.argv.slice(2).map((p) => path.resolve(p));
if (!transcriptDir) throw new Error('usage: node suspend_test.js TIRVO_JS TRANSCRIPT_DIR');
const createTirvo = createRequire(import.meta.url)(program);

// A trap or an abort in a resumed run surfaces here, outside the run's promise.
let failRun = null;
process.on('unhandledRejection', (error) => failRun(error));
process.on('uncaughtException', (error) => failRun(error));

// Runs the program on `input`: what it writes, and how often it waited.
function run(input) {
  return new Promise((resolve, reject) => {
    failRun = reject;
    const written = [];
    let next = 0;
    let waited = false; // the byte asked for now has been waited for
    let waits = 0;
    let ended = false;
    const passes = [];
    const hooks = programHooks({
      write: (bytes) => written.push(Buffer.from(bytes)),
      take: () => {
        if (!waited) return MUST_WAIT;
        waited = false;
        if (next === input.length) {
          ended = true;
          return END_OF_INPUT;
        }
        next += 1;
        return input.subarray(next - 1, next);
      },
      wait: () =>
        new Promise((wake) => {
          waited = true;
          waits += 1;
          setImmediate(wake);
        }),
      // Each pass decoded as the page decodes it: a record the page cannot read fails here.
      pass: (pass) => passes.push(pass),
      end: () => resolve({ output: Buffer.concat(written), read: next, ended, waits, passes }),
    });
    createTirvo(hooks).catch(reject);
  });
}

const names = fs
  .readdirSync(transcriptDir)
  .filter((name) => name.endsWith('.in'))
  .map((name) => name.slice(0, -'.in'.length))
  .sort();

test('there are transcripts', () => assert.ok(names.length > 0, transcriptDir));

for (const name of names) {
  test(`${name}: the same bytes, suspended at every read`, async () => {
    const input = fs.readFileSync(path.join(transcriptDir, `${name}.in`));
    const expected = fs.readFileSync(path.join(transcriptDir, `${name}.out`));
    const { output, read, ended, waits, passes } = await run(input);
    assert.ok(output.equals(expected), `${name}: the output differs from the transcript's`);
    // Every speed a number, an infinite one included, where its table shows "inf".
    for (const pass of passes) {
      for (const gear of pass.gears) {
        assert.ok(
          gear.speeds.every((speed) => typeof speed === 'number'),
          name,
        );
        gear.cells.forEach((cell, row) => {
          if (cell === 'inf') assert.equal(gear.speeds[row], Infinity, name);
        });
      }
    }
    // A wait for every byte read, and for the end of input when the run got that far.
    assert.equal(
      waits,
      read + (ended ? 1 : 0),
      `${name}: read ${read} bytes, waited ${waits} times`,
    );
  });
}
