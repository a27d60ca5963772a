// "Ricomincia": at once with nothing to lose, else asked first in a dialog of its own, whose
// own "Ricomincia" alone starts a new run; on a jsdom page.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { offerRestart } from '../../page/restart.js';
import { CANCEL, RESTART, RESTART_QUESTION } from '../../page/texts.js';
import { makePage } from './dom.js';

// A dialog as a browser has it, which jsdom has not: showModal() opens it (and throws on an open
// one); close(value) closes
// an open one, `value` its returnValue when given, which stays otherwise (as in Firefox, from the
// dialog's last closing), and fires "close". Escape closes it with no value.
function withDialogs(window) {
  const proto = window.HTMLDialogElement.prototype;
  proto.returnValue = '';
  proto.showModal = function showModal() {
    if (this.open) throw new window.DOMException('already open', 'InvalidStateError');
    this.open = true;
  };
  proto.close = function close(value) {
    if (!this.open) return;
    this.open = false;
    if (value !== undefined) this.returnValue = value;
    this.dispatchEvent(new window.Event('close'));
  };
  return window;
}

// The button offered on a page of its own, with `atRisk` as the session's: what it did, in order.
function offered({ atRisk = true } = {}) {
  const window = withDialogs(makePage('<button id="restart"></button>', { own: true }));
  const button = window.document.getElementById('restart');
  const did = [];
  const session = { atRisk };
  const ask = offerRestart(button, {
    atRisk: () => session.atRisk,
    restart: () => did.push('restart'),
    done: () => did.push('done'),
  });
  const dialogs = () => [...window.document.querySelectorAll('dialog')];
  const choose = (value) => dialogs()[0].querySelector(`button[value="${value}"]`).click();
  const escape = () => dialogs()[0].close();
  return { button, did, session, dialogs, choose, escape, ask };
}

test('with nothing to lose a tap starts the new run at once, and asks nothing', () => {
  const { button, did, dialogs } = offered({ atRisk: false });
  button.click();
  assert.deepEqual(did, ['restart', 'done']);
  assert.deepEqual(dialogs(), []);
});

test('over a session with answers a tap asks first, the safe answer focused', () => {
  const { button, did, dialogs } = offered();
  button.click();
  assert.deepEqual(did, []);
  const [dialog, ...more] = dialogs();
  assert.deepEqual(more, []);
  assert.equal(dialog.id, 'restart-confirm');
  assert.equal(dialog.open, true);
  const question = dialog.querySelector('p');
  assert.equal(question.textContent, RESTART_QUESTION);
  assert.equal(dialog.getAttribute('aria-labelledby'), question.id);
  assert.equal(dialog.ownerDocument.getElementById(question.id), question);
  const choices = [...dialog.querySelectorAll('.choices button')].map((choice) => ({
    text: choice.textContent,
    value: choice.value,
    type: choice.type,
    autofocus: choice.autofocus,
  }));
  assert.deepEqual(choices, [
    { text: CANCEL, value: 'cancel', type: 'button', autofocus: true },
    { text: RESTART, value: 'restart', type: 'button', autofocus: false },
  ]);
});

test('only its own "Ricomincia" starts the new run; "Annulla" and Escape keep the session', () => {
  // Each step: what the rider does, and what the page then does.
  const cases = [
    ['cancel', []],
    ['escape', []],
    ['restart', ['restart']],
    // After a confirmed restart, the dialog's last value is no answer to the next question.
    ['escape', []],
    ['cancel', []],
    ['restart', ['restart']],
    ['restart', ['restart']],
    ['escape', []],
  ];
  const { button, did, dialogs, choose, escape } = offered();
  for (const [step, [what, then]] of cases.entries()) {
    did.length = 0;
    button.click();
    assert.equal(dialogs()[0].open, true, `step ${step}: asked`);
    assert.deepEqual(did, [], `step ${step}: nothing before the answer`);
    if (what === 'escape') escape();
    else choose(what);
    assert.deepEqual(did, [...then, 'done'], `step ${step}: ${what}`);
    assert.equal(dialogs()[0].open, false);
  }
  // One dialog, made at the first question and asked again since.
  assert.equal(dialogs().length, 1);
});

test('the session is looked at on each tap', () => {
  const { button, did, session, dialogs, choose } = offered({ atRisk: false });
  button.click();
  session.atRisk = true;
  button.click();
  assert.deepEqual(did, ['restart', 'done']);
  choose('restart');
  session.atRisk = false;
  button.click();
  assert.deepEqual(did, ['restart', 'done', 'restart', 'done', 'restart', 'done']);
  assert.equal(dialogs()[0].open, false);
});

// A link opened in the page's tab asks the same: what follows the new run comes after it, and
// only if it starts.
test('others who would start a new run ask the same, and go on only after it starts', () => {
  const { button, did, session, dialogs, choose, escape, ask } = offered({ atRisk: false });
  ask(() => did.push('then'));
  assert.deepEqual(did, ['restart', 'then', 'done']);
  session.atRisk = true;
  for (const [answer, then] of [
    [escape, []],
    [() => choose('cancel'), []],
    [() => choose('restart'), ['restart', 'then']],
  ]) {
    did.length = 0;
    ask(() => did.push('then'));
    assert.equal(dialogs()[0].open, true);
    assert.deepEqual(did, []);
    answer();
    assert.deepEqual(did, [...then, 'done']);
  }
  // What followed one asking does not follow the button's.
  did.length = 0;
  button.click();
  choose('restart');
  assert.deepEqual(did, ['restart', 'done']);
});

test('asked again while it asks, the one dialog stays, and the latest asking goes on', () => {
  const { did, dialogs, choose, ask } = offered();
  ask(() => did.push('first'));
  ask(() => did.push('latest'));
  assert.equal(dialogs().length, 1);
  choose('restart');
  assert.deepEqual(did, ['restart', 'latest', 'done']);
});
