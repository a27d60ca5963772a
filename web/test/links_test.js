// Links: the page served from a sub-folder, opened by a link that carries answers, replays them,
// its text exactly what the console program shows for them with each answer echoed where it was
// typed, and never markup; a fragment that is no typable setup is ignored; tirvo.link() and the
// "Condividi" button give the link of the chart's passes, copied or through the browser's share
// sheet, and from disk say that the page cannot be shared; on a phone the note for the link
// leaves the question in view, and goes by itself and at the next answer. Usage: see feature.js
// (with CONSOLE_PROGRAM).

import assert from 'node:assert/strict';

import {
  LINK_COPIED,
  LINK_SETUP,
  LINK_STOPPED,
  LINK_TOO_LONG,
  LINK_UNREADABLE,
  NOT_SHAREABLE,
} from '../page/texts.js';
import { contextTest, engine, fromDisk, pageTest } from './feature.js';
import {
  TWO_PASSES,
  consoleOutput,
  linkOf,
  openRecorded as openPage,
  servedGarage,
  typedText,
} from './garage.js';
import {
  enterBytes,
  frame,
  keepsQuestion,
  question,
  setupsOf as setups,
  tap,
  typeAnswers,
  waitFor,
} from './rider.js';
import { pageState } from './session.js';
import { PORTRAIT } from './views.js';

const garage = servedGarage();

const link = (answers) => linkOf(garage.url, answers);

// What the page shows at its first question, opened with no setup.
async function firstScreen(context) {
  const { page } = await openPage(context, garage.url);
  const text = await page.evaluate(() => tirvo.text());
  await page.close();
  return text;
}

// A short while in which the page would go on if it were to, the time of a few answers.
const settle = (page) => frame(page, 300);

contextTest(
  'a link with two passes shows what the console shows for them typed, and waits',
  async (context) => {
    const { page, problems } = await openPage(context, link(TWO_PASSES), {
      waits: TWO_PASSES.length + 1,
    });
    await settle(page);
    const seen = await page.evaluate(() => ({
      text: tirvo.text(),
      atWaits: window.textAtWaits,
      waits: tirvo.waits,
      waiting: tirvo.waiting,
      passes: tirvo.passes,
      shareHidden: document.getElementById('share').hidden,
    }));
    assert.equal(
      seen.waits,
      TWO_PASSES.length + 1,
      "a wait for each answer, and one for the rider's",
    );
    assert.ok(seen.waiting);
    assert.equal(seen.text, typedText(consoleOutput(TWO_PASSES), TWO_PASSES, seen.atWaits));
    assert.deepEqual(setups(seen.passes), [
      { pinion: 14, bell: 65, layout: 'i', tyre: '0' },
      { pinion: 16, bell: 62, layout: 'c', tyre: '5' },
    ]);
    assert.equal(seen.shareHidden, false, 'after a pass "Condividi" is offered');
    assert.equal(await page.evaluate(() => tirvo.link()), link(TWO_PASSES));
    assert.deepEqual(problems, []);
  },
  { feature: 'preloadScript' },
);

contextTest(
  'a link with two passes shows the text and the passes of its answers typed',
  async (context) => {
    const typed = await openPage(context, garage.url);
    await typeAnswers(typed.page, TWO_PASSES);
    const expected = await typed.page.evaluate(() => ({
      text: tirvo.text(),
      passes: tirvo.passes,
    }));
    await typed.page.close();
    const { page, problems } = await openPage(context, link(TWO_PASSES), {
      waits: TWO_PASSES.length + 1,
    });
    assert.deepEqual(
      await page.evaluate(() => ({ text: tirvo.text(), passes: tirvo.passes })),
      expected,
    );
    assert.deepEqual(typed.problems, []);
    assert.deepEqual(problems, []);
  },
);

// Two wrong answers, each the last a link gives: the program rejects it, and the link stops.
for (const answers of [['<img src=x onerror="window.injected=1">'], ['14', '<b>65</b>']]) {
  contextTest(
    `a link's answers are typed text, never markup: ${answers.at(-1)}`,
    async (context) => {
      const { page, problems } = await openPage(context, link(answers), {
        waits: answers.length + 1,
      });
      await settle(page);
      const seen = await page.evaluate(() => ({
        text: tirvo.text(),
        atWaits: window.textAtWaits,
        markup: document.querySelectorAll('#console img, #console b').length,
        injected: window.injected,
      }));
      assert.equal(seen.text, typedText(consoleOutput(answers), answers, seen.atWaits));
      assert.equal(seen.markup, 0);
      assert.equal(seen.injected, undefined);
      assert.deepEqual(problems, []);
    },
    { feature: 'preloadScript' },
  );
}

// The error the console program writes for these answers, the line before its go-on question.
function errorFor(answers) {
  const lines = consoleOutput(answers).split('\n');
  const goOn = lines.findIndex((line, index) => index > 0 && line.includes('[s]'));
  return lines
    .slice(0, goOn)
    .findLast((line) => line.trim() !== '')
    .trim();
}

// Links whose answers the program rejects, and the answers it gets up to the rejected one.
const REJECTED = [
  [['0', '0', '4', '0'], 2],
  [['-14', '65', 'i', '0'], 2],
  [['1e309', '65', 'i', '0'], 1],
  [['14', '65', 'x', '0', 's', '16', '62', 'c', '5'], 4],
];
for (const [answers, given] of REJECTED) {
  contextTest(
    `a link stops at the answer the program rejects (${answers.join(',')}): the rider sees the error and its question`,
    async (context) => {
      const { page, problems } = await openPage(context, link(answers), { waits: given + 1 });
      await settle(page);
      const seen = await page.evaluate(() => ({
        text: tirvo.text(),
        atWaits: window.textAtWaits,
        waits: tirvo.waits,
        question: tirvo.question,
        error: tirvo.error,
        note: document.getElementById('share-status').textContent,
        announced: [...document.getElementById('announcements').children].map(
          (entry) => entry.textContent,
        ),
        label: document.getElementById('line').getAttribute('aria-label'),
      }));
      const typed = answers.slice(0, given);
      assert.equal(seen.waits, given + 1, 'the link gave no answer after the rejected one');
      assert.equal(seen.question, 'go_on');
      assert.equal(seen.text, typedText(consoleOutput(typed), typed, seen.atWaits));
      assert.equal(seen.error, errorFor(typed));
      assert.ok(seen.text.includes(seen.error), 'the error on screen');
      assert.equal(seen.note, LINK_STOPPED);
      // Announced as the link's, then the error and the question that waits.
      assert.deepEqual(seen.announced.slice(-3), [LINK_SETUP, seen.error, seen.label]);
      // The rider goes on from there.
      await page.evaluate(() => tirvo.input('s\n'));
      await question(page, 'pinion_teeth');
      assert.equal(await page.evaluate(() => tirvo.error), null);
      assert.equal(
        await page.evaluate(() => document.getElementById('share-status').textContent),
        '',
        'the note at the next question',
      );
      assert.deepEqual(problems, []);
    },
    { feature: 'preloadScript' },
  );
}

// Links that carry a setup the page cannot read, and one that carries none of the page's.
const NOT_SETUPS = {
  'a line end': ['#a=14%0A65,i', LINK_UNREADABLE],
  'a character beyond U+00FF': ['#a=14,65,%E2%82%AC', LINK_UNREADABLE],
  'a control character': ['#a=14,%09', LINK_UNREADABLE],
  'no percent-encoding': ['#a=14,%ZZ', LINK_UNREADABLE],
  'no answers': ['#a=', LINK_UNREADABLE],
  'a capital A': ['#A=14,65', LINK_UNREADABLE],
  'a setup in the query': ['?a=14,65,i,0', LINK_UNREADABLE],
  'far too long': [`#a=${'14,65,i,0,s,'.repeat(30000)}14`, LINK_TOO_LONG],
  'something else': ['#b=14,65', ''],
};
for (const [what, [address, note]] of Object.entries(NOT_SETUPS)) {
  contextTest(
    `a link that carries no setup the page gives (${what}): the page starts as usual${note ? ', with a note' : ''}`,
    async (context) => {
      const first = await firstScreen(context);
      const { page, problems } = await openPage(context, garage.url + address);
      await settle(page);
      const seen = await page.evaluate(() => ({
        text: tirvo.text(),
        waits: tirvo.waits,
        note: document.getElementById('share-status').textContent,
      }));
      assert.equal(seen.waits, 1, 'the program was answered');
      assert.equal(seen.text, first, 'the text at the first question');
      assert.equal(seen.note, note);
      assert.deepEqual(problems, []);
    },
  );
}

// A link of many passes, its answers being given, and a rider's finger on the text: the link
// gives no answer after the touch but the one under way.
const MANY_PASSES = Array.from({ length: 100 }, () => ['14', '65', 'i', '0']).flatMap(
  (pass, index) => (index > 0 ? ['s', ...pass] : pass),
);
pageTest(
  "phone: a tap stops a link's answers at once",
  () => link(MANY_PASSES),
  async (page) => {
    await page.evaluate(() => {
      window.touchedAt = null;
      const touched = (event) => {
        if (event.isTrusted && window.touchedAt === null) window.touchedAt = tirvo.waits;
      };
      for (const type of ['touchstart', 'pointerdown'])
        window.addEventListener(type, touched, true);
    });
    await waitFor(page, () => tirvo.waits >= 6);
    await tap(page, '#console');
    await waitFor(page, () => window.touchedAt !== null);
    await settle(page);
    const { touchedAt, waits, waiting } = await page.evaluate(() => ({
      touchedAt: window.touchedAt,
      waits: tirvo.waits,
      waiting: tirvo.waiting,
    }));
    assert.ok(touchedAt < MANY_PASSES.length, 'touched while the link gave its answers');
    assert.ok(waits - touchedAt <= 1, `touched at wait ${touchedAt}, still given at ${waits}`);
    assert.ok(waiting, "the program waits for the rider's answer");
  },
  { viewport: PORTRAIT },
);

// A link opened in the page's tab over a session asks first, as "Ricomincia" does: kept, the
// session stays; confirmed, the link's setup runs in a new run.
contextTest('a link opened over a session asks first', async (context) => {
  const { page, problems } = await openPage(context, link(['16', '62', 'c', '5']), { waits: 5 });
  const before = await page.evaluate(() => tirvo.text());
  const opened = async (answers) => {
    await page.evaluate((address) => (window.location.hash = address), link(answers).split('#')[1]);
    await waitFor(page, () => document.getElementById('restart-confirm')?.open === true);
  };
  await opened(['12', '60', 'c', '5']);
  await page.click('#restart-confirm button[value="cancel"]');
  await frame(page, 100);
  assert.equal(await page.evaluate(() => tirvo.text()), before, 'kept');
  await opened(['14', '65', 'i', '0']);
  await page.click('#restart-confirm button[value="restart"]');
  await waitFor(page, () => tirvo.waiting && tirvo.waits === 10 && tirvo.passes.length === 1);
  assert.deepEqual(setups(await page.evaluate(() => tirvo.passes)), [
    { pinion: 14, bell: 65, layout: 'i', tyre: '0' },
  ]);
  assert.deepEqual(problems, []);
});

contextTest(
  'tirvo.link() after a typed session gives the chart\'s passes, and "Condividi" copies it',
  async (context) => {
    const typed = [
      ['14.5', '64', 'i', '5'],
      // The table's numbers need not be round; the link's must read back as the same double.
      ['12.000000000000002', '70.25', '3', '0'],
      ['16', '62', 'c', '5'],
    ];
    const readable = engine.features.includes('clipboardPermission');
    if (readable) {
      await context.overridePermissions(garage.site.origin, [
        'clipboard-read',
        'clipboard-write',
        'clipboard-sanitized-write',
      ]);
    }
    const { page, problems } = await openPage(context, garage.url);
    // Where the browser has no share sheet; a phone's is checked below.
    await page.evaluate(() => delete Navigator.prototype.share);
    assert.equal(
      await page.evaluate(() => document.getElementById('share').hidden),
      true,
      '"Condividi" before any pass',
    );
    await typeAnswers(
      page,
      typed.flatMap((pass, index) => (index > 0 ? ['s', ...pass] : pass)),
    );
    const session = await page.evaluate(() => ({ passes: tirvo.passes, link: tirvo.link() }));
    // What the chart shows: the last two passes.
    const expected = typed
      .slice(-2)
      .map(([pinion, bell, layout, tyre]) => [
        String(Number(pinion)),
        String(Number(bell)),
        layout,
        tyre,
      ]);
    assert.equal(session.link, link([...expected[0], 's', ...expected[1]]));
    assert.deepEqual(
      setups(session.passes),
      typed.slice(-2).map(([pinion, bell, layout, tyre]) => ({
        pinion: Number(pinion),
        bell: Number(bell),
        layout,
        tyre,
      })),
    );

    await page.click('#share');
    await waitFor(page, () => document.getElementById('share-status').textContent !== '');
    assert.equal(
      await page.evaluate(() => document.getElementById('share-status').textContent),
      LINK_COPIED,
    );
    assert.equal(await clipboardText(page, readable), session.link);
    assert.deepEqual(problems, []);

    // Opened, the link gives the same passes, numbers and all.
    const opened = await openPage(context, session.link, { waits: 10 });
    assert.deepEqual(await opened.page.evaluate(() => tirvo.passes), session.passes);
    assert.deepEqual(opened.problems, []);
  },
);

// What the clipboard holds: read by the page where the engine grants that, else pasted with
// Ctrl+V into a scratch text area, as a rider would.
async function clipboardText(page, readable) {
  if (readable) return page.evaluate(() => navigator.clipboard.readText());
  await page.evaluate(() => {
    const scratch = document.createElement('textarea');
    scratch.id = 'scratch-paste';
    document.body.append(scratch);
    scratch.focus();
  });
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyV');
  await page.keyboard.up('Control');
  return page.evaluate(() => {
    const scratch = document.getElementById('scratch-paste');
    scratch.remove();
    return scratch.value;
  });
}

contextTest('"Condividi" uses the browser\'s share sheet where there is one', async (context) => {
  const { page, problems } = await openPage(context, link(['16', '62', 'c', '5']), { waits: 5 });
  await page.evaluate(() => {
    window.shared = null;
    navigator.share = async (data) => {
      window.shared = data;
    };
    document.getElementById('share').click();
  });
  await waitFor(page, () => window.shared !== null);
  // A frame for the page to say what happened, were it to say anything.
  await frame(page, 100);
  const shared = await page.evaluate(() => ({
    given: window.shared,
    link: tirvo.link(),
    status: document.getElementById('share-status').textContent,
  }));
  assert.equal(shared.given && shared.given.url, shared.link);
  assert.equal(shared.status, '', 'the share sheet says what happened');
  assert.deepEqual(problems, []);
});

// "Condividi" on a phone where there is no share sheet and the clipboard takes the link (from
// disk, it says the link cannot be shared): its note comes, the question stays in view, and the
// note goes after a few seconds, and at the next answer.
pageTest(
  "phone: the link's note leaves the question in view, and goes by itself and at the next answer",
  fromDisk,
  async (page) => {
    await enterBytes('14\n65\ni\n0\n')(page);
    await question(page, 'go_on');
    await page.evaluate(() => {
      delete Navigator.prototype.share;
      Object.defineProperty(navigator, 'clipboard', {
        value: { writeText: async (text) => (window.copied = text) },
      });
    });
    const note = () => page.evaluate(() => document.getElementById('share-status').textContent);
    const share = async () => {
      await tap(page, '#share');
      await waitFor(page, () => document.getElementById('share-status').textContent !== '');
      // Opened from disk, the page says its link cannot be shared.
      assert.equal(await note(), NOT_SHAREABLE);
      await keepsQuestion(page, 'with the note');
    };
    await share();
    // Nothing done: it goes by itself.
    await waitFor(page, () => document.getElementById('share-status').textContent === '');
    await keepsQuestion(page, 'after the note');
    // Answered while it shows: it is gone at the next question.
    await share();
    const { waits } = await page.evaluate(pageState);
    await page.evaluate(() => tirvo.focus());
    await page.keyboard.type('s');
    await page.keyboard.press('Enter');
    await waitFor(page, (n) => tirvo.waits > n, waits);
    assert.equal(await note(), '', 'the note at the next question');
    await keepsQuestion(page, 'at the next question');
  },
  { viewport: PORTRAIT },
);

// A page opened from disk has a link that opens it on that device alone: "Condividi" says so, and
// hands it to no share sheet and no clipboard.
pageTest('from disk: "Condividi" says the page cannot be shared', fromDisk, async (page) => {
  await page.evaluate(() => {
    window.handed = [];
    navigator.share = async (data) => window.handed.push(['share', data.url]);
    Object.defineProperty(navigator, 'clipboard', {
      value: { writeText: async (text) => window.handed.push(['copy', text]) },
    });
    tirvo.input('16\n62\nc\n5\n');
  });
  await waitFor(page, () => !document.getElementById('share').hidden && tirvo.question === 'go_on');
  await page.click('#share');
  await waitFor(page, () => document.getElementById('share-status').textContent !== '');
  await frame(page, 100);
  const seen = await page.evaluate(() => ({
    note: document.getElementById('share-status').textContent,
    handed: window.handed,
  }));
  assert.deepEqual(seen, { note: NOT_SHAREABLE, handed: [] });
});
