// The answers the question that waits offers (the program's codes and names), as buttons: a tap
// sends the answer as if it had been typed.

// `onAnswer(code)` receives the tapped button's answer.
export function createAnswers(box, onAnswer) {
  let shown = null; // the page's HTML starts with the box hidden

  box.addEventListener('click', (event) => {
    const button = event.target.closest('button[data-answer]');
    if (button) onAnswer(button.dataset.answer);
  });

  return {
    // `answers` as the program offers them, [{answer, name}]; null while nothing waits, when the
    // box is hidden, out of the accessibility tree too.
    show(answers) {
      if (answers === shown) return;
      shown = answers;
      box.textContent = '';
      for (const { answer, name } of answers || []) {
        const button = box.ownerDocument.createElement('button');
        button.type = 'button';
        button.dataset.answer = answer;
        const code = box.ownerDocument.createElement('span');
        code.className = 'code';
        code.textContent = answer;
        // The code once: a name that starts with it ("3 marce") goes on after it.
        const rest = name.startsWith(answer + ' ') ? name.slice(answer.length) : ' ' + name;
        button.append(code, rest);
        box.append(button);
      }
      box.hidden = !answers;
    },
  };
}

// Whatever button of `box` has the focus, or its text (a region, which a rider reaches with Tab
// to scroll it by keys), typing goes to `field`: a key that types a character moves the focus
// there first, and the browser then types it into the field. Enter and Space still press the
// button, Space and the arrows still scroll the text, and Tab moves on.
export function typeIntoField(box, field) {
  box.addEventListener('keydown', (event) => {
    const character = [...event.key].length === 1 && event.key !== ' ';
    // Ctrl or Meta with a key is a shortcut; AltGr (Ctrl with Alt on some systems) types.
    const shortcut = event.metaKey || (event.ctrlKey && !event.getModifierState('AltGraph'));
    if (character && !shortcut && event.target.closest('button, [role="region"]')) {
      field.focus({ preventScroll: true });
    }
  });
}
