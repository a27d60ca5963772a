// The page's own texts: each is there, and those made of others name what they say they name.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import * as texts from '../../page/texts.js';

test('every text the page writes is a text, none empty', () => {
  const constants = Object.entries(texts).filter(([, value]) => typeof value !== 'function');
  assert.ok(constants.length >= 15);
  for (const [name, value] of constants) {
    assert.equal(typeof value, 'string', name);
    assert.notEqual(value.trim(), '', name);
  }
});

test('the end line names the restart button, the chart its units', () => {
  assert.ok(texts.ENDED_LINE.includes(`\u00ab${texts.RESTART}\u00bb`));
  for (const unit of [texts.KMH, texts.RPM]) assert.ok(texts.CHART_DESCRIPTION.includes(unit));
});

test("a table's name gives its unit, its gears' count and its engine speeds' range", () => {
  const pass = { gears: [{}, {}, {}, {}, {}], rpms: [1000, 1500, 12000] };
  const name = texts.speedTableName(pass);
  const numbers = name.match(/\d+/g);
  assert.deepEqual(numbers, ['5', '1000', '12000']);
  assert.ok(name.includes(texts.KMH) && name.endsWith(texts.RPM), name);
  assert.notEqual(texts.speedTableName({ gears: [{}], rpms: [900, 950] }), name);
});
