// uPlot read in the page's language: navigator says the page's while it is, then the browser's.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { makePage } from './dom.js';

let instance = 0;
// page_language.js read afresh with `window`'s document and navigator as the page's globals,
// which `check` then has.
async function readOn(window, check) {
  Object.assign(globalThis, { document: window.document, navigator: window.navigator });
  try {
    await check(await import(`../../page/page_language.js?${++instance}`));
  } finally {
    delete globalThis.document;
    delete globalThis.navigator;
  }
}

test("while uPlot is read navigator says the page's language, then the browser's again", async () => {
  const window = makePage('', { own: true });
  const browsers = window.navigator.language;
  assert.notEqual(browsers, 'it');
  await readOn(window, ({ PAGE_LANGUAGE, restore }) => {
    assert.equal(PAGE_LANGUAGE, 'it');
    assert.equal(window.navigator.language, 'it');
    restore();
  });
  assert.equal(window.navigator.language, browsers);
  assert.equal(Object.getOwnPropertyDescriptor(window.navigator, 'language'), undefined);
});

test("a navigator's own language, as an engine may have, is given back as it was", async () => {
  const window = makePage('', { own: true });
  const own = { get: () => 'C', set: undefined, configurable: true, enumerable: true };
  Object.defineProperty(window.navigator, 'language', own);
  await readOn(window, ({ restore }) => {
    assert.equal(window.navigator.language, 'it');
    restore();
  });
  assert.deepEqual(Object.getOwnPropertyDescriptor(window.navigator, 'language'), own);
});

test('with no page, as node reads it, it changes nothing and gives nothing back', async () => {
  assert.equal(typeof document, 'undefined');
  const { PAGE_LANGUAGE, restore } = await import(`../../page/page_language.js?${++instance}`);
  assert.equal(PAGE_LANGUAGE, undefined);
  restore();
});
