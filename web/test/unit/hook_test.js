// window.tirvo as the page starts: its state, and the rider's actions passed through.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { createHook } from '../../page/hook.js';

test("the hook starts with nothing waiting, asked or shown, and hands on the page's actions", () => {
  const actions = { text: () => 't', input: () => 'i', restart: () => 'r', focus: () => 'f' };
  const tirvo = createHook(actions);
  assert.deepEqual(tirvo, {
    waiting: false,
    waits: 0,
    ended: false,
    question: null,
    firstQuestionAt: null,
    prerendered: null,
    passes: [],
    chart: null,
    ...actions,
  });
});
