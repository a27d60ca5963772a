// What a screen reader is told as the program goes on, in a live region of its own: each question
// as it comes to wait, and a table as its name, not its hundreds of characters. The console's
// text is not live, so the start screen's banners are never read out, not on a restart either.

// Entries kept in the region; older ones go, unannounced.
const KEPT = 4;

export function createAnnouncements(region) {
  let table = null; // the name of the last table since the last announcement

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
    // The program waits, or has ended, with `text` on screen: after the last table, if any.
    say(text) {
      say(...(table ? [table, text] : [text]));
      table = null;
    },
    clear() {
      table = null;
      region.textContent = '';
    },
  };
}
