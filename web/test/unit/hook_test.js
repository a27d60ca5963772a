// window.tirvo: the program's state read from its owner, never held, and the rider's actions
// passed through.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { createHook } from '../../page/hook.js';

test("the hook reads the program's state, holds none of it, and hands on the page's actions", () => {
  const actions = { text: () => 't', input: () => 'i', restart: () => 'r', focus: () => 'f' };
  const state = { waiting: false, waits: 0, ended: false, question: null, passes: [] };
  const tirvo = createHook({ state, ...actions });
  assert.deepEqual(
    { ...tirvo },
    { ...state, firstQuestionAt: null, prerendered: null, chart: null, ...actions },
  );
  const pass = { layout: 'i' };
  Object.assign(state, { waiting: true, waits: 1, question: 'go_on', passes: [pass] });
  assert.deepEqual(
    [tirvo.waiting, tirvo.waits, tirvo.question, tirvo.passes],
    [true, 1, 'go_on', [pass]],
  );
  state.ended = true;
  assert.equal(tirvo.ended, true);
});
