// The answers' buttons and typing into the field from them.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { createAnswers, typeIntoField } from '../../page/answers.js';
import { makePage, recordFocus } from './dom.js';

const OFFERED = [
  { answer: 'c', name: 'cambio a 4 marce e quarta corta' },
  { answer: '4', name: 'cambio a 4 marce' },
];

function answersBox() {
  const window = makePage(
    '<div id="controls"><div id="console" role="region" tabindex="0"></div><input id="line">' +
      '<div id="answers" hidden></div></div>',
  );
  const box = window.document.getElementById('answers');
  const tapped = [];
  const answers = createAnswers(box, (code) => tapped.push(code));
  return { window, box, answers, tapped, field: window.document.getElementById('line') };
}

test("the question's answers are buttons, each with its code and name; none, the box is hidden", () => {
  const { box, answers } = answersBox();
  answers.show(OFFERED);
  assert.equal(box.hidden, false);
  const buttons = [...box.children].map((button) => [
    button.tagName,
    button.type,
    button.dataset.answer,
    button.firstElementChild.className,
    button.firstElementChild.textContent,
    button.textContent,
  ]);
  assert.deepEqual(
    buttons,
    OFFERED.map(({ answer, name }) => [
      'BUTTON',
      'button',
      answer,
      'code',
      answer,
      `${answer} ${name}`,
    ]),
  );
  answers.show(null);
  assert.equal(box.hidden, true);
  assert.equal(box.innerHTML, '');
});

test('a button says its code once: a name that starts with it goes on after it', () => {
  const { box, answers } = answersBox();
  const cases = [
    [{ answer: '3', name: '3 marce' }, '3 marce'],
    [{ answer: 'q', name: 'esci' }, 'q esci'],
    // The code at the start of a word, not of the name, is the name's own.
    [{ answer: 'n', name: 'nuovo' }, 'n nuovo'],
  ];
  answers.show(cases.map(([offered]) => offered));
  assert.deepEqual(
    [...box.children].map((button) => [button.firstElementChild.textContent, button.textContent]),
    cases.map(([offered, text]) => [offered.answer, text]),
  );
});

test('the same answers shown again keep their buttons; others replace them', () => {
  const { box, answers } = answersBox();
  answers.show(OFFERED);
  const first = box.firstElementChild;
  answers.show(OFFERED);
  assert.equal(box.firstElementChild, first);
  answers.show([...OFFERED]);
  assert.notEqual(box.firstElementChild, first);
  assert.equal(box.children.length, 2);
});

test('a tap anywhere on a button sends its answer, a tap beside the buttons nothing', () => {
  const { window, box, answers, tapped } = answersBox();
  answers.show(OFFERED);
  box.children[1].firstElementChild.click();
  box.children[0].click();
  box.click();
  box.append(window.document.createElement('span'));
  box.lastElementChild.click();
  assert.deepEqual(tapped, ['4', 'c']);
  assert.deepEqual(window.errors, []);
});

test('a character typed while a button or the text has the focus goes to the field', () => {
  const { window, box, answers, field } = answersBox();
  typeIntoField(window.document.getElementById('controls'), field);
  const focused = recordFocus(field);
  answers.show(OFFERED);
  const cases = [
    ['n', {}, true],
    ['\xe0', {}, true],
    ['\u{1f6f5}', {}, true],
    ['N', { shiftKey: true }, true],
    ['@', { ctrlKey: true, altKey: true, modifierAltGraph: true }, true],
    [' ', {}, false],
    ['Enter', {}, false],
    ['Tab', {}, false],
    ['c', { ctrlKey: true }, false],
    ['c', { ctrlKey: true, altKey: true }, false],
    ['v', { metaKey: true }, false],
  ];
  const text = window.document.getElementById('console');
  for (const target of [box.firstElementChild, text]) {
    for (const [key, modifiers, typed] of cases) {
      target.focus();
      target.dispatchEvent(
        new window.KeyboardEvent('keydown', { key, bubbles: true, ...modifiers }),
      );
      const focused = window.document.activeElement;
      assert.equal(
        focused,
        typed ? field : target,
        `${target.id} ${key} ${JSON.stringify(modifiers)}`,
      );
    }
  }
  // Without scrolling the page to the field.
  assert.deepEqual(focused, Array(10).fill({ preventScroll: true }));
  // A key on what is no button leaves the focus where it is.
  const other = window.document.createElement('input');
  box.append(other);
  other.focus();
  other.dispatchEvent(new window.KeyboardEvent('keydown', { key: 'n', bubbles: true }));
  assert.equal(window.document.activeElement, other);
});
