// The page around the web build of quarfel: the program's output as text with the player's line
// after it, as on a console; a keypad for touch screens; the game in words for screen readers;
// the program's options from the address; a new game once one has ended; and the Progress
// section, which reads the rounds from the same output.
import { startProgress } from './progress/progress.js';
import { refusedOption, run } from './program.js';
import { clearScreen, show, stir } from './screen.js';
import { announce, clearQuestion, hear, say, sent, silence } from './spoken.js';
import { fitAnswer, listen } from './line.js';
import { keypadOver, newGameKey, startKeypad } from './keypad.js';
import { install } from './install.js';
import { pattern } from './texts.js';
import { $ } from './dom.js';

const answer = $('answer');
const over = $('over');
const again = $('again');
const refused = $('refused');
const plain = $('plain');
const how = $('how');
const hint = $('hint');
const screen = $('screen');
const header = pattern('header', 'm');
document.fonts?.load('1rem "quarfel wide"', '\uff1f').catch(() => {});

const progress = startProgress(practise);
let game = null;
// Lines typed for the player, each sent as the program next waits, as if typed then.
let typing = [];

// Every decoded piece of the program's output passes through here: to the screen, the words
// and the Progress section.
function written(text) {
  if (!text) return;
  // The hint is for the setup's questions; a round's first line ends them.
  if (!hint.hidden && header.test(text)) hint.hidden = true;
  show(text);
  hear(text);
  progress.output(text);
  stir();
}

// The page made ready for a new game.
function reset() {
  progress.gameStarted();
  clearScreen();
  silence();
  over.textContent = '';
  hint.hidden = false;
  again.hidden = true;
  refused.hidden = true;
  keypadOver(false);
  answer.hidden = false;
  answer.value = '';
  fitAnswer();
  answer.focus();
  stir();
}

// The game is over: New game, or where the address's options stopped the program, which of them.
async function gameOver(options) {
  progress.gameEnded();
  // A game stopped for another that starts at once has no game over to show.
  if (switching) return;
  // The focus moves on before the field goes, or a browser puts it on the game's text.
  const refusing = !game.read && options.length;
  keypadOver(true);
  if (refusing) {
    // Playing the same options again would only stop again.
    plain.href = location.pathname + location.hash;
    refused.hidden = false;
    plain.focus();
  } else {
    again.hidden = false;
    (newGameKey() ?? again).focus();
  }
  answer.hidden = true;
  clearQuestion();
  over.textContent = 'Game over.';
  announce('Game over.');
  if (refusing) {
    const text = await refusedOption(options);
    // Shown as text, never as markup: the address is anyone's to write.
    refused.querySelector('span').textContent =
      text.length > 200 ? text.slice(0, 200) + '\u2026' : text;
  }
}

// Where the player's keys go: the answer field in a game, or what follows a game over.
function focusGame() {
  const where = !answer.hidden ? answer : !refused.hidden ? plain : (newGameKey() ?? again);
  // The game is scrolled into view already; the focus moves without scrolling it again.
  where.focus({ preventScroll: true });
}

// The answer field grows with each key and may wrap below the box's edge, where no output
// scrolls it: the box follows it, and keeps it in view as the box itself changes size.
new ResizeObserver(() => {
  const box = screen.getBoundingClientRect();
  const field = answer.getBoundingClientRect();
  const top = box.top + screen.clientTop;
  const below = field.bottom - (top + screen.clientHeight);
  if (below > 0) screen.scrollTop += Math.ceil(below);
  else if (field.top < top && field.height) screen.scrollTop -= Math.ceil(top - field.top);
}).observe(answer);

function play(typed = []) {
  typing = typed;
  reset();
  const options = Array.from(new URLSearchParams(location.search));
  game = run(options, {
    written,
    waiting: () =>
      new Promise((resolve) => {
        say();
        requestAnimationFrame(() =>
          setTimeout(() => {
            progress.waiting(performance.now());
            resolve();
            if (typing.length) player.line(typing.shift(), performance.now());
          }, 0),
        );
      }),
    ended: () => gameOver(options),
  });
}

const live = () => game && !game.ended;
const player = {
  line(text, began) {
    if (!live()) return;
    show(text + '\n');
    progress.lineSent(text, began);
    sent(text);
    game.line(text);
  },
  endOfInput(text, began) {
    if (!live()) return;
    if (text) {
      show(text);
      progress.textSent(text, began);
      sent(text, false);
    } else {
      progress.inputEnded();
    }
    game.endOfInput(text);
  },
  interrupt(text) {
    if (!live()) return;
    show(text + '^C\n');
    game.stop();
  },
  newGame() {
    if (refused.hidden) play();
    else plain.click();
  },
};
listen(player);
startKeypad(player);

// How to play is open beside a wide screen and folded away on small ones, where the link at the
// top opens it and its links back to the game fold it again.
const wide = matchMedia('(min-width: 48rem)');
how.open = wide.matches;
$('how-link').addEventListener('click', (event) => {
  event.preventDefault();
  how.open = true;
  how.scrollIntoView();
  how.querySelector('summary').focus();
});
for (const back of how.querySelectorAll('.back'))
  back.addEventListener('click', (event) => {
    event.preventDefault();
    if (!wide.matches) how.open = false;
    $('play').scrollIntoView();
    focusGame();
  });

again.addEventListener('click', () => play());

// A new game whose setup is typed for the player: what Where your time goes says to practise.
let switching = false;
function practise({ level, operator, hard }) {
  switching = true;
  if (live()) game.stop();
  switching = false;
  play([String(level), operator, String(hard)]);
  $('play').scrollIntoView();
}
play();

// Installing comes after the first question, which it would otherwise delay.
if (location.protocol === 'https:' || location.protocol === 'http:') setTimeout(install, 500);
