// A setup carried in the page's link. index.html#a=14,65,i,0,s,16,62,c,5 (each answer
// encodeURIComponent-encoded, joined by ",") gives the program those answers one at a time, each
// when its question waits, entered as if the rider typed it, so the text is what a console shows.
// After a pass the "Condividi" button offers the link of what the chart shows.

import {
  COPY_THIS_LINK,
  LINK_COPIED,
  LINK_SETUP,
  LINK_STOPPED,
  LINK_TOO_LONG,
  LINK_UNREADABLE,
  NOT_SHAREABLE,
  SHARE,
} from './texts.js';

const FRAGMENT = '#a=';
// How long the note that the link was copied stays, unless an answer takes it away first.
const NOTE_MS = 5000;
// Only what could be typed into the field: characters U+0020 to U+00FF, so no line end.
const TYPABLE = /^[\x20-\xff]*$/;
// A fragment longer than this is no rider's setup: a thousand passes' answers, long numbers and
// all, take a sixth of it.
export const LONGEST_LINK = 1 << 18;
// What the rider does that takes over from the link, heard before any element's own handler.
const RIDER_ACTS = ['keydown', 'touchstart', 'pointerdown', 'paste'];

// The answers a link's fragment carries: none where it carries no setup, and null where it
// carries one the page cannot read (no answers, not percent-encoded, or what the field could not
// have been given).
export function answersOf(fragment) {
  if (fragment.slice(0, FRAGMENT.length).toLowerCase() !== FRAGMENT) return [];
  if (!fragment.startsWith(FRAGMENT) || fragment.length === FRAGMENT.length) return null;
  let answers;
  try {
    answers = fragment.slice(FRAGMENT.length).split(',').map(decodeURIComponent);
  } catch {
    return null;
  }
  return answers.every((answer) => TYPABLE.test(answer)) ? answers : null;
}

// What the page's address at `location` carries: the answers of its setup, and a note where it
// carries one the page does not give (a setup in the query, too, which no link of the page has).
export function setupOf({ hash, search }) {
  if (hash.length > LONGEST_LINK) return { answers: [], note: LINK_TOO_LONG };
  const answers = answersOf(hash);
  if (answers?.length > 0) return { answers, note: null };
  const inQuery = search
    .slice(1)
    .split('&')
    .some((field) => field.split('=')[0].toLowerCase() === 'a');
  return { answers: [], note: answers === null || inQuery ? LINK_UNREADABLE : null };
}

// The link that opens the page at `page` (its address without a fragment) to `passes`: their
// answers, with the go-on answer between.
export function linkOf(page, passes) {
  const answers = [];
  for (const pass of passes) {
    // Between two passes, the answer that asks for another (pass.goOn, from the program).
    if (answers.length > 0) answers.push(pass.goOn);
    // String() gives the shortest text that reads back as the same number.
    answers.push(String(pass.pinion), String(pass.bell), pass.layout, pass.tyre);
  }
  return answers.length === 0 ? page : page + FRAGMENT + answers.map(encodeURIComponent).join(',');
}

// The link of the page at `location` to `passes`.
export const pageLink = (location, passes) => linkOf(location.href.split('#')[0], passes);

// Gives the program the answers of the page's link and adds the "Condividi" button to `actions`,
// the place the page keeps for its own buttons, with its note before them (a line of its own
// where they leave no room beside them, which the question keeps its place over). `run` is the
// program's current run (its `waiting`, `waits`, `error`, `ended` and `passes`); `input(text)`
// enters text as if typed; `restart(then)` starts a new run, asking first over a session, and
// calls `then()` once it has started; `announcements` is the live region's (announcements.js).
export function openLink(window, { run, input, restart, announcements }, actions) {
  const { document, location, navigator } = window;
  const link = () => pageLink(location, run.passes);

  // --- giving the link's answers to the program

  let pending = null; // the link's answers not yet given, while it gives them

  function stop(note) {
    if (pending === null) return;
    pending = null;
    announcements.release();
    if (note) say(note);
  }

  function answer() {
    if (pending === null || !run.waiting || run.ended) return;
    // The program rejected the link's last answer: the rider goes on from its error.
    if (run.error) stop(LINK_STOPPED);
    else if (pending.length === 0) stop();
    else input(pending.shift() + '\n');
  }

  function give({ answers, note }) {
    if (note) say(note);
    if (answers.length === 0) return;
    pending = answers;
    announcements.hold(LINK_SETUP);
    answer();
  }

  // Each answer once the page has done with the wait's start, never ahead of its question.
  window.addEventListener('tirvo-wait', () => setTimeout(answer));
  // Whatever the rider does takes over from the link: a key, a touch, a click, a paste, the
  // restart.
  const riderActs = (event) => {
    if (event.isTrusted) stop();
  };
  for (const type of RIDER_ACTS) {
    window.addEventListener(type, riderActs, { capture: true, passive: true });
  }
  // A link opened in the page's own tab, which only changes the fragment, starts a new run.
  window.addEventListener('hashchange', () => {
    const setup = setupOf(location);
    if (setup.answers.length === 0) give(setup);
    else restart(() => give(setup));
  });

  // --- the button

  const button = document.createElement('button');
  button.type = 'button';
  button.id = 'share';
  button.textContent = SHARE;
  button.hidden = true;
  const status = document.createElement('span');
  status.id = 'share-status';
  status.setAttribute('role', 'status'); // read out by screen readers as it changes
  actions.prepend(status, button);

  // A note goes at the next answer; that the link was copied, after a few seconds as well. The
  // link itself, to be copied by hand, stays until the next answer, and so do the link's own
  // notes, which may come before the program's first wait.
  let fading = null;
  let until = 0; // the wait the note stays through
  function say(text, fades = false) {
    status.textContent = text;
    clearTimeout(fading);
    until = run.waits + (run.waiting ? 0 : 1);
    if (fades) fading = setTimeout(() => say(''), NOTE_MS);
  }
  button.addEventListener('click', async () => {
    const url = link();
    say('');
    // A page opened from disk has a link that opens it on this device alone.
    if (location.protocol === 'file:') {
      say(NOT_SHAREABLE, true);
      return;
    }
    if (navigator.share) {
      try {
        await navigator.share({ title: document.title, url });
        return;
      } catch (error) {
        if (error.name === 'AbortError') return; // the rider closed the share sheet
      }
    }
    try {
      await navigator.clipboard.writeText(url);
      say(LINK_COPIED, true);
    } catch {
      say(COPY_THIS_LINK + url);
    }
  });
  // Shown once the chart has a pass, and hidden again by a new run, which starts with none.
  const update = () => {
    button.hidden = run.passes.length === 0;
    if (run.waits > until) say('');
  };
  window.addEventListener('tirvo-wait', update);
  window.addEventListener('tirvo-pass', () => {
    button.hidden = false;
    say('');
  });
  update();
  give(setupOf(location));
}
