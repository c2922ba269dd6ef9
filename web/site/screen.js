// The game as a console shows it: the program's text as it stands, in the #output element, with
// the player's line after it; and the caret that blinks only while the game is being played.
import { $ } from './dom.js';

const output = $('output');
const screen = $('screen');
const reducedMotion = matchMedia('(prefers-reduced-motion: reduce)');

// The screen keeps this many of its newest pieces, as a terminal keeps its scrollback.
const KEPT = 20000;

let lastShown = '\n';

// Appends text as the console shows it, with a break allowed after each comma and "=" and
// before an operator that follows a digit; the text itself is never changed. Two pieces meet
// with a break too, unless that would split a number.
export function show(text) {
  if (!text) return;
  const pieces = document.createDocumentFragment();
  if (!/\d/.test(lastShown) || !/\d/.test(text[0])) pieces.append(document.createElement('wbr'));
  for (const part of text.split(/(?<=[,=])|(?<=\d)(?=[+-])/)) {
    if (pieces.lastChild?.nodeType === Node.TEXT_NODE) pieces.append(document.createElement('wbr'));
    pieces.append(part);
  }
  lastShown = text[text.length - 1];
  output.append(pieces);
  let extra = output.childNodes.length - KEPT;
  while (extra-- > 0) output.firstChild.remove();
  screen.scrollTop = screen.scrollHeight;
}

export function clearScreen() {
  output.replaceChildren();
  lastShown = '\n';
}

// The caret blinks while the game is in play and stops a few seconds after the last key or
// output; under reduced motion it never blinks.
let restTimer = 0;
export function stir() {
  clearTimeout(restTimer);
  const blink = !reducedMotion.matches;
  screen.classList.toggle('rest', !blink);
  if (blink) restTimer = setTimeout(() => screen.classList.add('rest'), 5000);
}
reducedMotion.addEventListener('change', stir);
