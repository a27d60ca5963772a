// A setup in the page's link: the fragment read, the link made, the answers given at their
// questions, and the "Condividi" button, on a jsdom page.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { LONGEST_LINK, answersOf, linkOf, openLink, pageLink, setupOf } from '../../page/link.js';
import {
  COPY_THIS_LINK,
  LINK_COPIED,
  LINK_SETUP,
  LINK_STOPPED,
  LINK_TOO_LONG,
  LINK_UNREADABLE,
  NOT_SHAREABLE,
  SHARE,
} from '../../page/texts.js';
import { PAGE_URL, makePage, nextTask } from './dom.js';

test("a link's fragment carries the answers, none where it carries no setup, null where it is unreadable", () => {
  const cases = [
    ['#a=14,65,i,0', ['14', '65', 'i', '0']],
    ['#a=16,62,c,5,s,14', ['16', '62', 'c', '5', 's', '14']],
    ['#a=3.50-10,%20x,%C3%A0,,~%7F%C3%BF', ['3.50-10', ' x', '\xe0', '', '~\x7f\xff']],
    ['#a=%2C', [',']],
    ['', []],
    ['#b=14', []],
    ['a=14', []],
    ['##a=14', []],
    ['#a', []],
    ['#a=', null],
    ['#A=14', null],
    ['#a=14,%0A', null], // a line end
    ['#a=%1F', null],
    ['#a=%E2%82%AC', null], // beyond ISO 8859-1
    ['#a=%E0', null], // no percent-encoded UTF-8
    ['#a=%ZZ', null],
  ];
  for (const [fragment, answers] of cases) assert.deepEqual(answersOf(fragment), answers, fragment);
});

test("a thousand passes' link, long numbers and all, is read whole", () => {
  const pass = {
    pinion: 14.000000000000002,
    bell: 65.00000000000001,
    layout: 'i',
    tyre: '0',
    goOn: 's',
  };
  const link = linkOf(
    PAGE_URL,
    Array.from({ length: 1000 }, () => pass),
  );
  const hash = link.slice(PAGE_URL.length);
  assert.ok(hash.length * 5 < LONGEST_LINK, `${hash.length} characters`);
  assert.deepEqual(setupOf({ hash, search: '' }), { answers: answersOf(hash), note: null });
  assert.equal(answersOf(hash).length, 1000 * 5 - 1);
});

test('an address carries its setup, or a note where the page cannot give one', () => {
  const cases = [
    ['#a=14,65', '', ['14', '65'], null],
    ['#a=14,65', '?a=1', ['14', '65'], null],
    ['', '', [], null],
    ['#b=14', '?fbclid=x', [], null],
    ['#a=%ZZ', '', [], LINK_UNREADABLE],
    ['', '?a=14,65', [], LINK_UNREADABLE],
    ['', '?x=1&A=14', [], LINK_UNREADABLE],
    ['', '?lang=it&x=a', [], null],
    // As long as a fragment may be, and a character longer.
    [`#a=${'1,'.repeat(LONGEST_LINK / 2 - 2)}1`, '', 'every', null],
    [`#a=${'1,'.repeat(LONGEST_LINK / 2 - 2)}12`, '', [], LINK_TOO_LONG],
  ];
  for (const [hash, search, answers, note] of cases) {
    const setup = setupOf({ hash, search });
    const what = `${hash.slice(0, 20)} ${search}`;
    if (answers === 'every') assert.equal(setup.answers.length, LONGEST_LINK / 2 - 1, what);
    else assert.deepEqual(setup.answers, answers, what);
    assert.equal(setup.note, note, what);
  }
});

const PASS = { pinion: 14, bell: 65, layout: 'i', tyre: '0', goOn: 's' };
// The page opened from disk.
const FILE_URL = 'file:///home/rider/tirvo/index.html';

test("a pass's link holds its answers, two passes' the go-on answer between", () => {
  const page = 'https://example.org/tirvo/index.html';
  const second = { pinion: 16, bell: 62, layout: 'c', tyre: '5', goOn: 'y' };
  const odd = { pinion: 12.5, bell: 60, layout: 'a b', tyre: 'x,y', goOn: 's' };
  const cases = [
    [[], page],
    [[PASS], `${page}#a=14,65,i,0`],
    [[PASS, second], `${page}#a=14,65,i,0,y,16,62,c,5`],
    [[odd], `${page}#a=12.5,60,a%20b,x%2Cy`],
  ];
  for (const [passes, link] of cases) {
    assert.equal(linkOf(page, passes), link);
    if (passes.length > 0) {
      assert.deepEqual(answersOf(link.slice(page.length)), answersOf(new URL(link).hash));
    }
  }
});

// The page's link opened on a jsdom page at `page` + `hash`, with the program's run as
// `runState` starts.
function opened(hash = '', runState = {}, navigatorOwn = {}, page = PAGE_URL) {
  const window = makePage('<div id="actions"></div>', { url: page + hash, own: true });
  for (const [name, value] of Object.entries(navigatorOwn)) {
    Object.defineProperty(window.navigator, name, { value, configurable: true });
  }
  const typed = [];
  const run = {
    waiting: true,
    waits: 1,
    error: null,
    ended: false,
    passes: [],
    restarts: 0,
    ...runState,
  };
  const input = (text) => typed.push(text);
  // A new run, asked for: `run.refused` says the rider keeps the session.
  const restart = (then) => {
    if (run.refused) return;
    run.restarts += 1;
    then();
  };
  // What the live region is told.
  const announced = [];
  const announcements = {
    hold: (heading) => announced.push(['hold', heading]),
    release: () => announced.push(['release']),
  };
  const actions = window.document.getElementById('actions');
  // What listens on the window, by the event's type (the last listener of each): the rider's own
  // keys, touches, taps and pastes, which a test cannot dispatch, are given to it by hand.
  const riders = {};
  const listen = window.addEventListener.bind(window);
  window.addEventListener = (type, listener, options) => {
    riders[type] = { listener, options };
    listen(type, listener, options);
  };
  openLink(window, { run, input, restart, announcements }, actions);
  // The program waits again, as it does after each answer.
  const wait = async () => {
    if (run.waiting) run.waits += 1;
    window.dispatchEvent(new window.CustomEvent('tirvo-wait'));
    await nextTask(window);
  };
  return {
    window,
    run,
    typed,
    announced,
    riders,
    wait,
    button: window.document.getElementById('share'),
    status: window.document.getElementById('share-status'),
  };
}

test("the link's answers are given one at a time, each at its question, announced as the link's", async () => {
  const { run, typed, announced, wait } = opened('#a=14,65,i');
  assert.deepEqual(typed, ['14\n']);
  assert.deepEqual(announced, [['hold', LINK_SETUP]]);
  await wait();
  assert.deepEqual(typed, ['14\n', '65\n']);
  run.waiting = false;
  await wait();
  run.waiting = true;
  run.ended = true;
  await wait();
  assert.deepEqual(typed, ['14\n', '65\n']);
  run.ended = false;
  await wait();
  assert.deepEqual(typed, ['14\n', '65\n', 'i\n']);
  assert.deepEqual(announced, [['hold', LINK_SETUP]], 'held while it gives answers');
  // At the wait after its last answer the link has done, once.
  await wait();
  await wait();
  assert.deepEqual(announced, [['hold', LINK_SETUP], ['release']]);
  assert.deepEqual(typed, ['14\n', '65\n', 'i\n']);
});

test('a link opened before the program waits gives its first answer at the first wait', async () => {
  const { run, typed, wait } = opened('#a=16', { waiting: false, waits: 0 });
  assert.deepEqual(typed, []);
  run.waiting = true;
  await wait();
  assert.deepEqual(typed, ['16\n']);
});

test('a link stops at the first answer the program rejects, with a note until the next answer', async () => {
  const { run, typed, announced, status, wait } = opened('#a=0,0,s,14,65');
  await wait();
  assert.deepEqual(typed, ['0\n', '0\n']);
  run.error = 'ERRORE: Il numero dei denti deve essere positivo!';
  await wait();
  assert.deepEqual(typed, ['0\n', '0\n'], 'the go-on question waits for the rider');
  assert.deepEqual(announced, [['hold', LINK_SETUP], ['release']]);
  assert.equal(status.textContent, LINK_STOPPED);
  run.error = null;
  await wait();
  assert.deepEqual(typed, ['0\n', '0\n']);
  assert.equal(status.textContent, '', 'gone at the next question');
});

test('a link the page cannot give has a note, which stays through the first question', async () => {
  for (const [hash, note] of [
    ['#a=%ZZ', LINK_UNREADABLE],
    [`#a=${'1,'.repeat(LONGEST_LINK)}`, LINK_TOO_LONG],
  ]) {
    for (const runState of [{}, { waiting: false, waits: 0 }]) {
      const { run, typed, announced, status, wait } = opened(hash, runState);
      assert.equal(status.textContent, note);
      run.waiting = true;
      await wait();
      if (runState.waits === 0) assert.equal(status.textContent, note, 'at the first question');
      await wait();
      assert.equal(status.textContent, '', 'gone at the next');
      assert.deepEqual(typed, []);
      assert.deepEqual(announced, []);
    }
  }
});

test("the page's link changed in its tab starts a new run with its answers, asked first", async () => {
  const { window, run, typed, status, wait } = opened();
  assert.deepEqual(typed, []);
  window.location.hash = '#a=%ZZ';
  await nextTask(window);
  assert.equal(run.restarts, 0);
  assert.equal(status.textContent, LINK_UNREADABLE);
  // A fragment with no setup changes nothing, the note on the one before neither.
  window.location.hash = '#b=1';
  await nextTask(window);
  assert.equal(run.restarts, 0);
  assert.equal(status.textContent, LINK_UNREADABLE);
  // The rider keeps the session: the link gives nothing.
  run.refused = true;
  window.location.hash = '#a=14,65';
  await nextTask(window);
  await wait();
  assert.deepEqual([run.restarts, typed], [0, []]);
  run.refused = false;
  window.location.hash = '#a=16,62';
  await nextTask(window);
  assert.equal(run.restarts, 1);
  assert.deepEqual(typed, ['16\n']);
  await wait();
  assert.deepEqual(typed, ['16\n', '62\n']);
});

// What the rider does on the page: a key, a touch, a tap or click, a paste.
const ACTS = ['keydown', 'touchstart', 'pointerdown', 'paste'];

test('a key, a touch, a tap or a paste of the rider takes over from the link at once', async () => {
  for (const type of ACTS) {
    const { riders, typed, announced, wait } = opened('#a=14,65');
    assert.deepEqual(
      riders[type]?.options,
      { capture: true, passive: true },
      `${type} is heard before any element's own handler, and never holds the page up`,
    );
    riders[type].listener({ isTrusted: true });
    assert.deepEqual(announced, [['hold', LINK_SETUP], ['release']], type);
    await wait();
    assert.deepEqual(typed, ['14\n'], type);
    // The link has done: what the rider does after tells the live region nothing more.
    for (const act of ACTS) riders[act].listener({ isTrusted: true });
    assert.deepEqual(announced, [['hold', LINK_SETUP], ['release']], `${type}, then more`);
  }
});

test('the link to copy by hand stays when the rider takes over from the link', async () => {
  const clipboard = {
    writeText: async () => {
      throw new Error('denied');
    },
  };
  const { window, riders, typed, status, button } = opened(
    '#a=14,65,i,0,s,16',
    { passes: [PASS] },
    { clipboard },
  );
  // A click with no key or touch before it that the page hears, as some assistive software
  // gives: the link goes on giving its answers.
  button.click();
  for (let i = 0; i < 3; i++) await nextTask(window);
  const said = COPY_THIS_LINK + `${PAGE_URL}#a=14,65,i,0`;
  assert.equal(status.textContent, said);
  // The rider's key (to copy it, say) takes over from the link.
  riders.keydown.listener({ isTrusted: true });
  assert.equal(status.textContent, said);
  assert.deepEqual(typed, ['14\n']);
});

test('what the page itself dispatches does not take over from the link', async () => {
  const { window, typed, wait } = opened('#a=14,65');
  for (const type of ACTS) window.dispatchEvent(new window.Event(type));
  await wait();
  assert.deepEqual(typed, ['14\n', '65\n']);
});

test("the page's link is the link of the passes, from the address without its fragment", () => {
  const { window } = opened('#a=1,2');
  assert.equal(pageLink(window.location, []), PAGE_URL);
  assert.equal(pageLink(window.location, [PASS]), `${PAGE_URL}#a=14,65,i,0`);
});

test('"Condividi" is shown once the chart has a pass, and hidden by a new run', async () => {
  const { window, run, button, status, wait } = opened();
  assert.equal(button.textContent, SHARE);
  assert.equal(button.type, 'button');
  assert.equal(status.getAttribute('role'), 'status');
  assert.equal(button.hidden, true);
  status.textContent = LINK_COPIED;
  window.dispatchEvent(new window.CustomEvent('tirvo-pass'));
  assert.equal(button.hidden, false);
  assert.equal(status.textContent, '');
  run.passes = [PASS];
  await wait();
  assert.equal(button.hidden, false);
  run.passes = [];
  await wait();
  assert.equal(button.hidden, true);
  assert.equal(opened('', { passes: [PASS] }).button.hidden, false);
});

// "Condividi" tapped with the share sheet and clipboard a navigator offers: what it was handed,
// and what the line under the button says.
async function share(navigatorOwn, page = PAGE_URL) {
  const handed = [];
  const { window, run, button, status } = opened(
    '',
    { passes: [PASS] },
    navigatorOwn(handed),
    page,
  );
  window.document.title = 'tirvo';
  button.click();
  for (let i = 0; i < 3; i++) await nextTask(window);
  return { handed, said: status.textContent, url: pageLink(window.location, run.passes) };
}

test('"Condividi" offers the link to the share sheet, or else copies it', async () => {
  const url = `${PAGE_URL}#a=14,65,i,0`;
  const aborted = Object.assign(new Error('closed'), { name: 'AbortError' });
  const copy = (handed, works = true) => ({
    writeText: async (text) => {
      handed.push(['copy', text]);
      if (!works) throw new Error('denied');
    },
  });
  const sheet = (handed) => ({
    share: async (data) => handed.push(['share', data]),
    clipboard: copy(handed),
  });
  const cases = [
    ['shared', sheet, [['share', { title: 'tirvo', url }]], ''],
    [
      'the sheet closed',
      (handed) => ({
        share: async (data) => {
          handed.push(['share', data]);
          throw aborted;
        },
        clipboard: copy(handed),
      }),
      [['share', { title: 'tirvo', url }]],
      '',
    ],
    [
      'no sheet to share with',
      (handed) => ({
        share: async () => {
          throw new Error('not allowed');
        },
        clipboard: copy(handed),
      }),
      [['copy', url]],
      LINK_COPIED,
    ],
    ['copied', (handed) => ({ clipboard: copy(handed) }), [['copy', url]], LINK_COPIED],
    [
      'no clipboard',
      (handed) => ({ clipboard: copy(handed, false) }),
      [['copy', url]],
      COPY_THIS_LINK + url,
    ],
    // Its link would open the page on this device alone.
    ['opened from disk', sheet, [], NOT_SHAREABLE, FILE_URL],
  ];
  for (const [name, navigatorOwn, handed, said, page] of cases) {
    const done = await share(navigatorOwn, page);
    assert.deepEqual(done.handed, handed, name);
    assert.equal(done.said, said, name);
  }
});

// How long a rider may take to read a note, at least.
const READ_MS = 4000;

test('that the link was copied, or cannot be shared, goes after a while, the link to copy by hand at the next question', async (t) => {
  const copying = (works) => ({
    clipboard: {
      writeText: async () => {
        if (!works) throw new Error('denied');
      },
    },
  });
  for (const [page, works, said, stays] of [
    [PAGE_URL, true, LINK_COPIED, false],
    [FILE_URL, true, NOT_SHAREABLE, false],
    [PAGE_URL, false, COPY_THIS_LINK + `${PAGE_URL}#a=14,65,i,0`, true],
  ]) {
    const { button, status, wait } = opened('', { passes: [PASS] }, copying(works), page);
    t.mock.timers.enable({ apis: ['setTimeout'] });
    button.click();
    for (let i = 0; i < 10; i++) await Promise.resolve();
    assert.equal(status.textContent, said);
    // The clock stood still but for this: long enough for a rider to read the note.
    t.mock.timers.tick(READ_MS);
    assert.equal(status.textContent, said, `${said}: after ${READ_MS} ms`);
    t.mock.timers.tick(60000);
    assert.equal(status.textContent, stays ? said : '', said);
    t.mock.timers.reset();
    await wait();
    assert.equal(status.textContent, '');
  }
});

test('the link to copy by hand stays, whatever note came before it', async (t) => {
  let copies = 0;
  const clipboard = {
    writeText: async () => {
      copies += 1;
      if (copies > 1) throw new Error('denied');
    },
  };
  const { button, status } = opened('', { passes: [PASS] }, { clipboard });
  t.mock.timers.enable({ apis: ['setTimeout'] });
  for (const said of [LINK_COPIED, COPY_THIS_LINK + `${PAGE_URL}#a=14,65,i,0`]) {
    button.click();
    for (let i = 0; i < 10; i++) await Promise.resolve();
    assert.equal(status.textContent, said);
  }
  t.mock.timers.tick(60000);
  assert.equal(status.textContent, COPY_THIS_LINK + `${PAGE_URL}#a=14,65,i,0`);
  t.mock.timers.reset();
});
