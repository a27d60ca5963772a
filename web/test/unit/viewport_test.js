// The page's height with a phone's keyboard up.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { fitViewport } from '../../page/viewport.js';
import { makePage } from './dom.js';

test("the page follows the visual viewport's height, not a pinch's zoom, and keeps the focused field in view", () => {
  const window = makePage('<input id="line"><button>b</button>', { own: true });
  const viewport = new window.EventTarget();
  viewport.height = 500;
  Object.defineProperty(window, 'visualViewport', { value: viewport });
  const field = window.document.getElementById('line');
  const scrolled = [];
  field.scrollIntoView = (options) => scrolled.push(options);
  fitViewport(window, field);
  const height = () => window.document.documentElement.style.getPropertyValue('--viewport-height');
  assert.equal(height(), '');
  window.document.querySelector('button').focus();
  viewport.dispatchEvent(new window.Event('resize'));
  assert.equal(height(), '500px');
  assert.deepEqual(scrolled, []);
  field.focus();
  viewport.height = 321.5;
  viewport.dispatchEvent(new window.Event('resize'));
  assert.equal(height(), '321.5px');
  assert.deepEqual(scrolled, [{ block: 'nearest' }]);
  // Zoomed in twice by a pinch, the keyboard still up: the page's height is what it was.
  viewport.height = 160.75;
  viewport.scale = 2;
  viewport.dispatchEvent(new window.Event('resize'));
  assert.equal(height(), '321.5px');
});

test('a browser with no visual viewport keeps the style sheet height', () => {
  const window = makePage('<input id="line">', { own: true });
  fitViewport(window, window.document.getElementById('line'));
  assert.equal(window.document.documentElement.getAttribute('style'), null);
});
