// The answers the question that waits offers (the program's codes and names), as buttons: a tap
// sends the answer as if it had been typed.

// `onAnswer(code)` receives the tapped button's answer.
export function createAnswers(box, onAnswer) {
  let shown = null;

  box.addEventListener('click', (event) => {
    const button = event.target.closest('button[data-answer]');
    if (button) onAnswer(button.dataset.answer);
  });

  return {
    // `answers` as the program offers them, [{answer, name}]; null while nothing waits.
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
        button.append(code, ' ' + name);
        box.append(button);
      }
      box.hidden = !answers;
    },
  };
}
