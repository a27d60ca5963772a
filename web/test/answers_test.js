// Answers and focus, on a desktop and in each phone view (tapped there): a whole session answered
// with the buttons, the field with the focus after a tap, a key typed on a focused button going to
// the field, Enter and Space on a focused button pressing it; each button saying its code once.
// Usage: see feature.js.

import assert from 'node:assert/strict';

import { fromDisk, pageTest, runSession, transcriptFile } from './feature.js';
import { enterBytes, focused, question, tap } from './rider.js';
import { EVERY_VIEW } from './views.js';

const answerButton = (code) => `#answers button[data-answer="${code}"]`;

for (const [view, viewport] of EVERY_VIEW) {
  const url = fromDisk;
  // A rider's tap on a phone, a click elsewhere.
  const press = (page, selector) =>
    viewport.hasTouch ? tap(page, selector) : page.click(selector);
  // Three passes, the answers of one letter given by the buttons alone; the program's text as a
  // console shows it for them typed.
  pageTest(
    `${view}: a whole session answered with the buttons: layout, tyre, s, again, n, q`,
    url,
    async (page) => {
      const buttonsOnly = (text) => async (page, state) => {
        if (state.question === 'pinion_teeth' || state.question === 'bell_teeth') {
          await page.keyboard.type(text);
          await page.keyboard.press('Enter');
          return;
        }
        assert.ok(state.answers.includes(text), `no button for ${text} at ${state.question}`);
        await press(page, answerButton(text));
        assert.equal(await focused(page), 'line', `the field has the focus after ${text}`);
      };
      // The rider of the transcript types "s 22 72 4 5" on one line and "no" for "n", which
      // leave the same output.
      const answers = ['14', '65', '4', '0', 's', '14', '65', '4', '0', 's'];
      answers.push('22', '72', '4', '5', 'n', 'q');
      const steps = answers.map((text) => ({ act: buttonsOnly(text), echo: text + '\n' }));
      await runSession(page, 'buttons', transcriptFile('repeated_passes', 'out'), steps);
    },
    { viewport },
  );

  pageTest(
    `${view}: after a tap on an answer, "n" and Enter send "n"`,
    url,
    async (page) => {
      await page.evaluate(() => tirvo.input('14\n65\n4\n'));
      await question(page, 'tyre_size');
      await press(page, answerButton('0'));
      await question(page, 'go_on');
      assert.equal(await focused(page), 'line');
      await page.keyboard.type('n');
      await page.keyboard.press('Enter');
      // Not another pass: the end of the calculations.
      await question(page, 'final_wait');
    },
    { viewport },
  );

  pageTest(
    `${view}: a key typed on a focused button goes to the field; Enter presses the button`,
    url,
    async (page) => {
      await page.evaluate(() => tirvo.input('14\n65\n4\n0\n'));
      await question(page, 'go_on');
      // Tab from the field to the first answer, "s".
      await page.keyboard.press('Tab');
      assert.equal(await focused(page), 's');
      await page.keyboard.type('n');
      assert.equal(await focused(page), 'line', 'the key took the focus to the field');
      assert.equal(await page.evaluate(() => document.getElementById('line').value), 'n');
      // Enter on a button presses it, and leaves the focus in the field.
      await page.evaluate(() => (document.getElementById('line').value = ''));
      await page.keyboard.press('Tab');
      await page.keyboard.press('Enter');
      await question(page, 'pinion_teeth');
      assert.equal(await focused(page), 'line');
    },
    { viewport },
  );

  // Enter and Space on a focused answer send it, as a tap does, the field empty, and leave the
  // focus in the field.
  for (const [name, key] of [
    ['Enter', 'Enter'],
    ['Space', ' '],
  ]) {
    pageTest(
      `${view}: ${name} on a focused answer sends it`,
      url,
      async (page) => {
        await page.evaluate(() => tirvo.input('14\n65\n'));
        await question(page, 'gearbox_layout');
        const before = await page.evaluate(() => tirvo.text());
        await page.keyboard.press('Tab');
        assert.equal(await focused(page), '3');
        await page.keyboard.press(key);
        await question(page, 'tyre_size');
        const text = await page.evaluate(() => tirvo.text());
        assert.equal(text.slice(before.length, before.length + 2), '3\n', 'the answer echoed');
        assert.equal(await focused(page), 'line');
        assert.equal(await page.evaluate(() => document.getElementById('line').value), '');
      },
      { viewport },
    );
  }
}

pageTest("the answers' buttons say each code once", fromDisk, async (page) => {
  await enterBytes('14\n65\n')(page);
  await question(page, 'gearbox_layout');
  const buttons = await page.evaluate(() =>
    [...document.querySelectorAll('#answers button')].map((b) => [b.dataset.answer, b.textContent]),
  );
  assert.equal(buttons.length, 4);
  for (const [code, label] of buttons) {
    assert.equal(label.split(' ').filter((word) => word === code).length, 1, label);
    assert.ok(label.startsWith(code + ' '), label);
  }
});
