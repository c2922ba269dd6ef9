// The player's line: the answer field after the program's text, with a terminal's keys (Enter,
// Backspace, Ctrl+D, Ctrl+C) and pastes of several lines.
import { stir } from './screen.js';
import { $ } from './dom.js';

const answer = $('answer');
const screen = $('screen');

// The field is as wide as what it holds, and a little more, so it reads as the cursor.
export function fitAnswer() {
  answer.style.width = `${Array.from(answer.value).length + 1}ch`;
}

// When the first key of the line in the field came (performance.now()), or null.
let began = null;
const begin = () => {
  if (began === null && answer.value) began = performance.now();
};

// Empties the field and gives back what it held and when its first key came.
export function take() {
  const taken = [answer.value, began];
  answer.value = '';
  began = null;
  fitAnswer();
  return taken;
}

// Puts `text` in place of the field's selection, or erases a character back for "Backspace".
export function press(key) {
  let from = answer.selectionStart ?? answer.value.length;
  const to = answer.selectionEnd ?? from;
  if (key === 'Backspace') {
    // One character back, both halves of a surrogate pair if it is one.
    if (from === to && from > 0) from -= /[\udc00-\udfff]/.test(answer.value[from - 1]) ? 2 : 1;
    answer.setRangeText('', from, to, 'end');
  } else {
    answer.setRangeText(key, from, to, 'end');
  }
  begin();
  fitAnswer();
}

// The field's keys; `to` has line(text, began), endOfInput(text, began) and interrupt(text),
// which the game under way takes.
export function listen(to) {
  answer.addEventListener('input', () => {
    begin();
    fitAnswer();
    stir();
  });
  answer.addEventListener('keydown', (event) => {
    stir();
    if (event.isComposing || event.altKey || event.metaKey) return;
    const key = event.key;
    if (key === 'Enter' && !event.ctrlKey) {
      event.preventDefault();
      to.line(...take());
    } else if (event.ctrlKey && (key === 'd' || key === 'D')) {
      event.preventDefault(); // not the browser's bookmark
      to.endOfInput(...take());
    } else if (event.ctrlKey && (key === 'c' || key === 'C')) {
      // Ctrl+C copies a selection, as in a terminal window; without one it stops the game.
      const inField = answer.selectionStart !== answer.selectionEnd;
      if (inField || String(getSelection())) return;
      event.preventDefault();
      to.interrupt(take()[0]);
    }
  });
  // A paste of several lines is several lines, as in a terminal.
  answer.addEventListener('paste', (event) => {
    const text = event.clipboardData?.getData('text/plain') ?? '';
    if (!/[\r\n]/.test(text)) return;
    event.preventDefault();
    const before = answer.value.slice(0, answer.selectionStart);
    const after = answer.value.slice(answer.selectionEnd);
    const lines = (before + text).split(/\r\n|\r|\n/);
    answer.value = lines.pop();
    const first = began ?? performance.now();
    for (const line of lines) to.line(line, first);
    began = answer.value ? performance.now() : null;
    const caret = answer.value.length;
    answer.value += after;
    answer.setSelectionRange(caret, caret);
    fitAnswer();
  });
  // A tap or click anywhere on the game is a tap on its line.
  screen.addEventListener('click', () => {
    if (!answer.hidden && !String(getSelection())) answer.focus();
  });
}
