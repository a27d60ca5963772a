// "Ricomincia": a new run. Over a session with answers, which a new run would lose, it asks
// first, in a dialog of its own in the middle of the screen, away from the button: only its own
// "Ricomincia" starts the new run; "Annulla", Escape or the dialog closed any other way leave the
// session as it is.

import { CANCEL, RESTART, RESTART_QUESTION } from './texts.js';

// `button` asks for a new run; `atRisk()` says whether the session holds what a new run would
// lose; `restart()` starts the new run, and `done()` follows either answer.
export function offerRestart(button, { atRisk, restart, done }) {
  const document = button.ownerDocument;
  let dialog = null;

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
      if (made.returnValue === 'restart') restart();
      done();
    });
    document.body.append(made);
    return made;
  }

  button.addEventListener('click', () => {
    if (!atRisk()) {
      restart();
      done();
      return;
    }
    dialog ??= makeDialog();
    dialog.returnValue = '';
    dialog.showModal();
  });
}
