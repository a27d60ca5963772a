// "Ricomincia": a new run, from disk and served. With nothing answered it starts one at once;
// over a session with answers it asks first, far from the answers, and one tap loses nothing:
// "Annulla" and Escape keep the session, Escape after a confirmed restart too, and only its own
// "Ricomincia" starts the new run, which runs to its end from its first question, the live region
// started again with it. On phones (tapped) and a desktop. Usage: see feature.js.

import assert from 'node:assert/strict';
import path from 'node:path';

import { RESTART, RESTART_QUESTION } from '../page/texts.js';
import {
  ORIGINS,
  fromDisk,
  outputDir,
  pageTest,
  runTranscript,
  transcriptFile,
} from './feature.js';
import { enterBytes, question, restart, tap, waitFor } from './rider.js';
import { pageState } from './session.js';
import { EVERY_VIEW, LANDSCAPE, PORTRAIT, SMALL_DESKTOP } from './views.js';

// A pass of layout "i": a table of five gears and 23 engine speeds.
const PASS_I = '14\n65\ni\n0\n';

// The question of "Ricomincia", as the page shows it. Runs in the page.
function dialogState() {
  const dialog = document.getElementById('restart-confirm');
  return {
    open: Boolean(dialog && dialog.open),
    text: dialog ? dialog.querySelector('p').textContent : null,
    buttons: dialog ? [...dialog.querySelectorAll('button')].map((b) => b.textContent) : [],
    focused: document.activeElement.textContent,
  };
}

for (const [view, viewport] of [
  ['phone 390x844', PORTRAIT],
  ['phone 844x390', LANDSCAPE],
  ['desktop 1280x800', SMALL_DESKTOP],
]) {
  pageTest(
    `${view}: one tap on "Ricomincia" after a pass loses nothing, and it is a finger's width and more from every answer`,
    fromDisk,
    async (page) => {
      const press = (selector) => (viewport.hasTouch ? tap(page, selector) : page.click(selector));
      const session = () =>
        page.evaluate(() => ({ text: tirvo.text(), passes: tirvo.passes, waits: tirvo.waits }));
      const asking = () => waitFor(page, () => document.getElementById('restart-confirm').open);
      const asked = () => waitFor(page, () => !document.getElementById('restart-confirm').open);
      // Before any answer there is nothing to lose: the tap starts a new run at once.
      const fresh = await session();
      await press('#restart');
      await waitFor(page, (n) => tirvo.waiting && tirvo.waits > n, fresh.waits);
      assert.equal((await page.evaluate(dialogState)).open, false, 'asked with nothing to lose');
      assert.equal((await session()).text, fresh.text);

      await enterBytes(PASS_I)(page);
      await question(page, 'go_on');
      // At every question with answers' buttons, "Ricomincia" is far from each of them: a
      // fingertip is about a centimetre, 38 px at 96 px to the inch, more on a phone's screen.
      const gap = await page.evaluate(() => {
        const restart = document.getElementById('restart').getBoundingClientRect();
        const apart = (a, b) =>
          Math.hypot(
            Math.max(0, a.left - b.right, b.left - a.right),
            Math.max(0, a.top - b.bottom, b.top - a.bottom),
          );
        return Math.min(
          ...[...document.querySelectorAll('#answers button')].map((b) =>
            apart(restart, b.getBoundingClientRect()),
          ),
        );
      });
      assert.ok(gap >= 48, `"${RESTART}" ${gap.toFixed(1)} px from an answer`);

      const before = await session();
      assert.equal(before.passes.length, 1);
      // One tap asks; the safe answer has the focus; nothing has changed.
      await press('#restart');
      await waitFor(page, () => document.getElementById('restart-confirm')?.open);
      const question_ = await page.evaluate(dialogState);
      assert.equal(question_.text, RESTART_QUESTION);
      assert.equal(question_.buttons.at(-1), RESTART);
      assert.notEqual(question_.focused, RESTART, 'the focus on the button that starts again');
      if (viewport === PORTRAIT)
        await page.screenshot({ path: path.join(outputDir, 'restart-phone.png') });
      // A second tap where the first landed starts nothing either.
      const spot = await page.evaluate(() => {
        const r = document.getElementById('restart').getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
      });
      if (viewport.hasTouch) await tap(page, spot);
      else await page.mouse.click(spot.x, spot.y);
      assert.equal((await page.evaluate(dialogState)).open, true);
      assert.deepEqual(await session(), before);
      // "Annulla": the session as it was, the field focused.
      await press('#restart-confirm button[value="cancel"]');
      await asked();
      assert.deepEqual(await session(), before);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'line');
      // Escape too.
      await press('#restart');
      await asking();
      await page.keyboard.press('Escape');
      await asked();
      assert.deepEqual(await session(), before);
      // Its own "Ricomincia" starts a new run, which shows what the first run showed.
      await press('#restart');
      await asking();
      await press('#restart-confirm button[value="restart"]');
      await waitFor(page, (n) => tirvo.waiting && tirvo.waits > n, before.waits);
      const after = await session();
      assert.equal(after.text, fresh.text);
      assert.deepEqual(after.passes, []);
      // An answer in the new run, then Escape at the question: the dialog's last answer, which
      // started this run, starts no other.
      await enterBytes('14\n')(page);
      await question(page, 'bell_teeth');
      const answered = await session();
      await press('#restart');
      await asking();
      await page.keyboard.press('Escape');
      await asked();
      assert.deepEqual(await session(), answered, 'Escape after a confirmed restart');
    },
    { viewport },
  );
}

for (const [origin, url] of ORIGINS) {
  pageTest(`${origin}: the button restarts a run that has not ended`, url, async (page) => {
    // What a run shows at its first question.
    const start = await page.evaluate(pageState);
    await page.keyboard.type('14');
    await page.keyboard.press('Enter');
    await waitFor(page, (n) => tirvo.waits > n, start.waits);
    await restart(page);
    await waitFor(page, (n) => tirvo.waits > n + 1, start.waits);
    // The new run starts from its first question, with the field's focus, and runs to its end.
    assert.equal(await page.evaluate(() => tirvo.text()), start.text);
    assert.ok(transcriptFile('pass_layout_3', 'out').startsWith(start.text));
    await runTranscript(page, 'pass_layout_3', { since: start.waits + 1 });
  });
}

for (const [view, viewport] of EVERY_VIEW) {
  pageTest(
    `${view}: a restart starts the live region again with the first question, the banners not read`,
    fromDisk,
    async (page) => {
      const announced = () =>
        page.evaluate(() => ({
          entries: [...document.getElementById('announcements').children].map(
            (entry) => entry.textContent,
          ),
          label: document.getElementById('line').getAttribute('aria-label'),
        }));
      const first = await announced();
      assert.deepEqual(first.entries, [first.label]);
      await enterBytes(PASS_I + 's\n' + PASS_I)(page);
      await waitFor(page, () => tirvo.waiting && tirvo.passes.length === 2);
      assert.ok((await announced()).entries.length > 1);
      await restart(page);
      await question(page, 'pinion_teeth');
      assert.deepEqual(await announced(), first);
    },
    { viewport },
  );
}
