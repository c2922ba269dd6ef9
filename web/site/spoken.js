// The game in words for screen readers: what the program wrote since it last waited for the
// player goes into the live region as one node, so that a screen reader says the pieces in
// order, each once; the answer field's description is the question waiting.
import { createWords } from './words.js';
import { $ } from './dom.js';

const spoken = $('spoken');
const question = $('question');
const answer = $('answer');

let unsaid = '';
let words = createWords();

// The field's description is the question waiting, for a player who comes back to it. Orca
// speaks a focused field's new description, which would say the question twice, so the field
// has none while it keeps the focus, and gets it back when the focus leaves.
function setQuestion(text) {
  if (document.activeElement === answer) answer.removeAttribute('aria-describedby');
  question.textContent = text;
}
answer.addEventListener('blur', () => answer.setAttribute('aria-describedby', 'question'));

export function hear(text) {
  unsaid += text;
}

// Says what was heard since the last time.
export function say() {
  const lines = words.inWords(unsaid);
  unsaid = '';
  if (!lines.length) return;
  const piece = document.createElement('p');
  piece.textContent = lines.join('\n');
  spoken.append(piece);
  while (spoken.childElementCount > 500) spoken.firstElementChild.remove();
  setQuestion(lines.question);
}

// A new game: nothing said yet, numbers said as the address's fragment asks (#numbers=whole).
export function silence() {
  spoken.replaceChildren();
  setQuestion('');
  unsaid = '';
  const whole = new URLSearchParams(location.hash.slice(1)).get('numbers') === 'whole';
  words = createWords({ whole });
}

// The player sent `text`, a whole line, or without its end (`whole` false) the start of one.
export function sent(text, whole = true) {
  if (whole) words.lineSent(text);
  else words.textSent(text);
}

// Says `text`, the page's own, after what the program wrote.
export function announce(text) {
  say();
  const piece = document.createElement('p');
  piece.textContent = text;
  spoken.append(piece);
}

export function clearQuestion() {
  setQuestion('');
}
