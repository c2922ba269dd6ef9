// The keypad for touch screens, and its switch with the system keyboard. It shows on touch
// screens unless the address's fragment says otherwise; the page's settings stay out of the
// query, which is all the program's.
import { stir } from './screen.js';
import { press, take } from './line.js';
import { $ } from './dom.js';

const keypad = $('keypad');
const keyboard = $('keyboard');
const answer = $('answer');
const coarsePointer = matchMedia('(pointer: coarse)');

function showKeypad() {
  const setting = new URLSearchParams(location.hash.slice(1)).get('keypad');
  const on = setting === 'on' || (setting !== 'off' && coarsePointer.matches);
  keypad.hidden = !on;
  // The style shows the keypad on a touch screen before this runs; these confirm or undo it.
  document.body.classList.toggle('keypad', on);
  document.body.classList.toggle('no-keypad', !on);
  keyboard.hidden = !(on || coarsePointer.matches || setting);
  keyboard.textContent = on ? 'System keyboard' : 'Keypad';
  // While the keypad shows, touching the field brings up no other keyboard.
  if (on) answer.setAttribute('inputmode', 'none');
  else answer.removeAttribute('inputmode');
}

// Shows the keypad where it belongs; `to` has line(text, began) for Enter and newGame() for New
// game.
export function startKeypad(to) {
  keypad.addEventListener('click', (event) => {
    const key = event.target.closest('button')?.dataset.key;
    if (!key) return;
    stir();
    if (key === 'new') to.newGame();
    else if (key === 'Enter') to.line(...take());
    else press(key);
  });
  // A tap on a key leaves the focus where it was, so the field keeps its caret.
  keypad.addEventListener('mousedown', (event) => event.preventDefault());
  keyboard.addEventListener('click', () => {
    // The fragment's other settings stay.
    const settings = new URLSearchParams(location.hash.slice(1));
    settings.set('keypad', keypad.hidden ? 'on' : 'off');
    history.replaceState(null, '', '#' + settings);
    showKeypad();
    if (!answer.hidden) answer.focus();
  });
  addEventListener('hashchange', showKeypad);
  coarsePointer.addEventListener('change', showKeypad);
  showKeypad();
}

export function keypadOver(over) {
  document.body.classList.toggle('over', over);
}

// The New game to focus once a game is over: the keypad's, where the keypad shows.
export const newGameKey = () => (keypad.hidden ? null : keypad.querySelector('.new'));
