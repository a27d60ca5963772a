// Editing and keys: the field edits the line (Backspace, over a line wider than the field too),
// Ctrl-D sends a line without its newline and on an empty line ends the input, pasted lines are
// typed ahead, Enter on the closing line starts a new run (the restart button: restart_test.js);
// from disk and served. And a paste of 300 passes, drawn as it runs, that ends with every table
// and the chart's last two passes. Usage: see feature.js.

import assert from 'node:assert/strict';

import { COLUMNS } from '../page/console_text.js';
import {
  ORIGINS,
  fromDisk,
  paste,
  pageTest,
  runSession,
  runTranscript,
  transcriptFile,
} from './feature.js';
import { chartDrawn, controlD, ended, line, press, typeKeys, waitFor } from './rider.js';
import { pageState, sequence } from './session.js';
import { speedTables } from './tables.js';

for (const [origin, url] of ORIGINS) {
  pageTest(
    `${origin}: the field edits the line, Backspace over a line wider than the field`,
    url,
    async (page) => {
      const long = 'x'.repeat(COLUMNS + 5);
      await runSession(page, 'Backspace', transcriptFile('pass_layout_4', 'out'), [
        // Backspace on an empty line leaves the question alone.
        {
          act: sequence(
            press('Backspace'),
            typeKeys('15'),
            press('Backspace'),
            typeKeys('4'),
            press('Enter'),
          ),
          echo: '14\n',
        },
        {
          act: sequence(typeKeys('6x'), press('Backspace'), typeKeys('5'), press('Enter')),
          echo: '65\n',
        },
        line('4'),
        {
          act: sequence(
            typeKeys(long),
            ...Array(long.length).fill(press('Backspace')),
            typeKeys('0'),
            press('Enter'),
          ),
          echo: '0\n',
        },
        line('n'),
        line('q'),
      ]);
    },
  );

  pageTest(
    `${origin}: Ctrl-D sends a line without its newline, and on an empty line ends the input`,
    url,
    async (page) => {
      // "1" Ctrl-D "4" Enter reads 14, as at a console; Ctrl-D at the bell question ends it.
      await runSession(page, 'Ctrl-D', transcriptFile('end_of_input_at_bell', 'out'), [
        { act: sequence(typeKeys('1'), controlD), echo: '1' },
        { act: sequence(typeKeys('4'), press('Enter')), echo: '4\n' },
        { act: controlD, echo: '' },
      ]);
    },
  );

  pageTest(
    `${origin}: pasted lines are typed ahead and answer the following questions`,
    url,
    async (page) => {
      const input = transcriptFile('pass_layout_4', 'in');
      // One wait: all six lines were queued before the program read the first. Line ends of any
      // kind end a line.
      const [first, second, ...rest] = input.split('\n');
      await runSession(page, 'paste', transcriptFile('pass_layout_4', 'out'), [
        { act: paste(`${first}\r\n${second}\r${rest.join('\n')}`), echo: input },
      ]);
    },
  );

  pageTest(`${origin}: Enter on the closing line starts a new run`, url, async (page) => {
    await runTranscript(page, 'pass_layout_4');
    const { waits } = await page.evaluate(pageState);
    await page.evaluate(() => tirvo.focus());
    await page.keyboard.press('Enter');
    await runTranscript(page, 'pass_layout_3', { since: waits });
  });
}

// 300 passes pasted at once: the console shows tables while the program still works through the
// paste (looked at every frame), and in the end has all 300, the chart the last two passes. How
// long its tasks take is web/bench/long_paste.js's to measure.
pageTest(
  'file: a paste of 300 passes is drawn as it runs, and ends with every table',
  fromDisk,
  async (page) => {
    await page.evaluate(() => {
      window.drawnMidway = false;
      const look = () => {
        if (!tirvo.waiting && document.querySelector('#console table')) window.drawnMidway = true;
        if (!tirvo.waiting || !window.pasted) requestAnimationFrame(look);
      };
      requestAnimationFrame(look);
    });
    const { waits } = await page.evaluate(pageState);
    await paste('14 65 i 0\ns\n'.repeat(299) + '16 62 c 5\n')(page);
    await page.evaluate(() => (window.pasted = true));
    // The program has read the whole paste when it waits again.
    await waitFor(
      page,
      (n) => tirvo.waiting && tirvo.waits > n && tirvo.question === 'go_on',
      waits,
      300000,
    );
    await chartDrawn(page);
    const session = await page.evaluate(() => ({
      midway: window.drawnMidway,
      layouts: tirvo.passes.map((p) => p.layout),
      text: tirvo.text(),
      rpms: tirvo.passes[0].rpms,
    }));
    assert.ok(session.midway, 'no table on screen before the program had read the whole paste');
    assert.equal(speedTables(session.text, session.rpms).length, 300);
    assert.deepEqual(session.layouts, ['i', 'c']);
    await page.evaluate(() => tirvo.input('n\nq\n'));
    await ended(page);
  },
);
