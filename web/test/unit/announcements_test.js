// What the live region tells a screen reader: each question, a table by its name once.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { createAnnouncements } from '../../page/announcements.js';
import { makePage } from './dom.js';

function announced() {
  const region = makePage('<div id="announcements" role="log"></div>').document.body.firstChild;
  const said = () => [...region.children].map((entry) => [entry.tagName, entry.textContent]);
  return { announcements: createAnnouncements(region), region, said };
}

const entries = (...texts) => texts.map((text) => ['P', text]);

test('a table is announced by its name with the next question, and not at the ones after', () => {
  const { announcements, said } = announced();
  announcements.say('Denti del pignone?');
  assert.deepEqual(said(), entries('Denti del pignone?'));
  announcements.table('Tabella 1');
  assert.deepEqual(said(), entries('Denti del pignone?'));
  announcements.say('Un altro calcolo?');
  announcements.say('Denti del pignone?');
  announcements.say('Denti della corona?');
  assert.deepEqual(
    said(),
    entries('Tabella 1', 'Un altro calcolo?', 'Denti del pignone?', 'Denti della corona?'),
  );
});

test('of the passes typed ahead of a question, the last table is announced, once', () => {
  const { announcements, said } = announced();
  announcements.table('Tabella 1');
  announcements.table('Tabella 2');
  announcements.say('Un altro calcolo?');
  assert.deepEqual(said(), entries('Tabella 2', 'Un altro calcolo?'));
});

test('the region keeps the last four entries', () => {
  const { announcements, said } = announced();
  for (const text of ['a', 'b', 'c']) announcements.say(text);
  announcements.table('t');
  announcements.say('d');
  assert.deepEqual(said(), entries('b', 'c', 't', 'd'));
  announcements.say('e');
  assert.deepEqual(said(), entries('c', 't', 'd', 'e'));
});

test('clear() empties the region and forgets a table not yet announced', () => {
  const { announcements, region, said } = announced();
  announcements.say('a');
  announcements.table('t');
  announcements.clear();
  assert.equal(region.innerHTML, '');
  announcements.say('b');
  assert.deepEqual(said(), entries('b'));
});

test('an error is announced before the question that follows it', () => {
  const { announcements, said } = announced();
  announcements.table('Tabella 1');
  announcements.say('ERRORE', 'Un altro calcolo?');
  assert.deepEqual(said(), entries('Tabella 1', 'ERRORE', 'Un altro calcolo?'));
});

test("a link's answers are announced once it has done: as the link's, with what came last", () => {
  const { announcements, said } = announced();
  announcements.say('Denti del pignone?');
  announcements.hold('Dal collegamento.');
  for (const text of ['Denti della corona?', 'Cambio?', 'Pneumatico?']) announcements.say(text);
  announcements.table('Tabella 1');
  announcements.say('Un altro calcolo?');
  assert.deepEqual(said(), entries('Denti del pignone?'), 'nothing while it gives them');
  announcements.release();
  assert.deepEqual(
    said(),
    entries('Denti del pignone?', 'Dal collegamento.', 'Tabella 1', 'Un altro calcolo?'),
  );
  // Once only; what comes after is said as it comes.
  announcements.release();
  announcements.say('Denti del pignone?');
  assert.deepEqual(said().slice(-2), entries('Un altro calcolo?', 'Denti del pignone?'));
});

test('a link taken over before the program asks again is announced by its heading alone', () => {
  const { announcements, said } = announced();
  announcements.say('Denti del pignone?');
  announcements.hold('Dal collegamento.');
  announcements.release();
  assert.deepEqual(said(), entries('Denti del pignone?', 'Dal collegamento.'));
});

test('a new run forgets what a link held', () => {
  const { announcements, said } = announced();
  announcements.hold('Dal collegamento.');
  announcements.say('Cambio?');
  announcements.clear();
  announcements.release();
  announcements.say('Denti del pignone?');
  assert.deepEqual(said(), entries('Denti del pignone?'));
});
