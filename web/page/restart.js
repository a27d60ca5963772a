// "Ricomincia": a new run. Over a session with answers, which a new run would lose, it asks
// first, in a dialog of its own in the middle of the screen, away from the button: only its own
// "Ricomincia" starts the new run; "Annulla", Escape or the dialog closed any other way leave the
// session as it is.

import { CANCEL, RESTART, RESTART_QUESTION } from './texts.js';

// `button` asks for a new run; `atRisk()` says whether the session holds what a new run would
// lose; `restart()` starts the new run, and `done()` follows either answer. Gives the same asking
// for others who would start a new run (a link opened in the page's tab): `ask(then)`, which calls
// `then()` after the new run has started, if it does.
export function offerRestart(button, { atRisk, restart, done }) {
  const document = button.ownerDocument;
  let dialog = null;
  let then = null; // what follows a new run that the dialog starts

  function makeDialog() {
    const made = document.createElement('dialog');
    made.id = 'restart-confirm';
    const question = document.createElement('p');
    question.id = 'restart-question';
    question.textContent = RESTART_QUESTION;
    made.setAttribute('aria-labelledby', question.id);
    const choices = document.createElement('div');
    choices.className = 'choices';
    for (const [text, value] of [
      [CANCEL, 'cancel'],
      [RESTART, 'restart'],
    ]) {
      const choice = document.createElement('button');
      choice.type = 'button';
      choice.value = value;
      choice.textContent = text;
      // The safe answer has the focus: Enter or Space at once keeps the session.
      choice.autofocus = value === 'cancel';
      choice.addEventListener('click', () => made.close(value));
      choices.append(choice);
    }
    made.append(question, choices);
    made.addEventListener('close', () => {
      const restarted = made.returnValue === 'restart' ? then : null;
      then = null;
      if (restarted) {
        restart();
        restarted();
      }
      done();
    });
    document.body.append(made);
    return made;
  }

  function ask(next = () => {}) {
    if (!atRisk()) {
      restart();
      next();
      done();
      return;
    }
    then = next;
    dialog ??= makeDialog();
    if (dialog.open) return; // the latest asking goes on
    dialog.returnValue = '';
    dialog.showModal();
  }

  button.addEventListener('click', () => ask());
  return ask;
}
