// window.tirvo: the program's state, the chart and whether the page's HTML held the first text,
// read from their owners and never held, and the rider's actions passed through.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { createHook } from '../../page/hook.js';

test("the hook reads the page's state from its owners, holds none of it, and hands on the rider's actions", () => {
  const actions = {
    text: () => 't',
    input: () => 'i',
    restart: () => 'r',
    focus: () => 'f',
    link: () => 'l',
  };
  const state = {
    waiting: false,
    waits: 0,
    ended: false,
    question: null,
    error: null,
    passes: [],
    firstWaitAt: null,
  };
  const owned = { chart: null, prerendered: null };
  const tirvo = createHook({
    state,
    chart: () => owned.chart,
    prerendered: () => owned.prerendered,
    ...actions,
  });
  const { firstWaitAt, ...read } = state;
  assert.deepEqual({ ...tirvo }, { ...read, firstQuestionAt: firstWaitAt, ...owned, ...actions });
  const pass = { layout: 'i' };
  const chart = { plot: {} };
  Object.assign(state, {
    waiting: true,
    waits: 1,
    question: 'go_on',
    error: 'ERRORE',
    passes: [pass],
    firstWaitAt: 12.5,
    ended: true,
  });
  Object.assign(owned, { chart, prerendered: true });
  assert.deepEqual(
    [
      tirvo.waiting,
      tirvo.waits,
      tirvo.question,
      tirvo.error,
      tirvo.passes,
      tirvo.firstQuestionAt,
      tirvo.ended,
    ],
    [true, 1, 'go_on', 'ERRORE', [pass], 12.5, true],
  );
  assert.equal(tirvo.chart, chart);
  assert.equal(tirvo.prerendered, true);
});
