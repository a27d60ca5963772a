// What a screen reader is told as the program goes on, in a live region of its own: each question
// as it comes to wait, after the error that ended a pass, if any, and a table as its name, not its
// hundreds of characters. The console's text is not live, so the start screen's banners are never
// read out, not on a restart either. While a link gives its answers, the region keeps what it
// would say and says, once the link has done, that the link gave them, and what comes last.

// Entries kept in the region; older ones go, unannounced.
const KEPT = 4;

export function createAnnouncements(region) {
  let table = null; // the name of the last table since the last announcement
  let held = null; // while a link gives its answers: what it is announced as, and the last texts

  function say(...texts) {
    for (const text of texts) {
      const entry = region.ownerDocument.createElement('p');
      entry.textContent = text;
      region.append(entry);
    }
    while (region.childElementCount > KEPT) region.firstElementChild.remove();
  }

  return {
    // A table has been written: announced with what comes next, once, however many passes were
    // typed ahead of it.
    table(name) {
      table = name;
    },
    // The program waits, or has ended, with `texts` on screen (an error, a question): after the
    // last table, if any.
    say(...texts) {
      const said = table ? [table, ...texts] : texts;
      table = null;
      if (held) held.last = said;
      else say(...said);
    },
    // A link starts to give its answers, announced as `heading`: until release(), only the last
    // texts said are kept.
    hold(heading) {
      held ??= { heading, last: [] };
    },
    // The link has done: its heading and the last texts are said.
    release() {
      if (!held) return;
      const { heading, last } = held;
      held = null;
      say(heading, ...last);
    },
    clear() {
      table = null;
      held = null;
      region.textContent = '';
    },
  };
}
