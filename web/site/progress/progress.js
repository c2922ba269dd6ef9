// The page's Progress section: every round the player finished, read from what the program
// shows, kept in this browser and shown as a chart and a table. The game must play on whatever
// happens here, so nothing it calls throws.
import { openAnswers } from './answers.js';
import { createReader } from './reader.js';
import { openRounds } from './store.js';
import { answersCsv, roundsCsv } from './csv.js';
import { startLoading } from './loads.js';
import { drawTime } from './time-view.js';
import { createView, download } from './view.js';

const DAY = 86400000;

// Every entry point is guarded: a fault here is logged, and the game goes on.
const guard =
  (action) =>
  (...args) => {
    try {
      return action(...args);
    } catch (error) {
      console.error('quarfel progress:', error);
    }
  };

// Starts the section; gives what the page tells it of each game. `answered` gets each answer
// as the program read it, as it is judged.
export function startProgress(answered = () => {}) {
  const $ = (id) => document.getElementById(id);
  let view = null;
  let store = null;
  let answers = null;
  const time = $('time');
  // Where your time goes is drawn when it is opened, and again as rounds are kept while it is.
  const drawAnswers = async () => {
    if (!time?.open || !answers) return;
    const days = Number($('time-period').value);
    const summary = await answers.summary(days ? Date.now() - days * DAY : -Infinity);
    drawTime($('time-views'), summary, $('time-operator').value, days);
    $('time-csv').disabled = !(await answers.count());
  };
  const render = () => view?.render(store);
  const reader = createReader(
    guard((round, answered) => {
      if (!store.add(round)) return;
      render();
      answers
        .add(answered)
        .then(drawAnswers)
        .catch((error) => console.error('quarfel progress:', error));
    }),
    guard(answered),
  );
  const later = (action) =>
    guard((...args) =>
      action(...args)?.catch?.((error) => console.error('quarfel progress:', error)),
    );
  guard(() => {
    view = createView();
    store = openRounds(window, view.notice);
    answers = openAnswers(window, view.notice);
    const confirm = $('progress-confirm');
    const confirming = (on) => {
      confirm.hidden = !on;
      $(on ? 'progress-forget-no' : 'progress-forget').focus();
    };
    const on = (id, event, action) => $(id).addEventListener(event, guard(action));
    on('progress-csv', 'click', () => download('quarfel-progress.csv', roundsCsv(store.rounds)));
    on('progress-forget', 'click', () => confirming(true));
    on('progress-forget-no', 'click', () => confirming(false));
    on('progress-forget-yes', 'click', () => {
      confirm.hidden = true;
      store.forget();
      view.notice('Your progress is forgotten.');
      render();
      answers.forget().then(drawAnswers, () => {});
      $('progress-title').focus();
    });
    time.addEventListener('toggle', later(drawAnswers));
    // The answers are read as the fold comes into view, so that it opens at once.
    new IntersectionObserver(
      guard((seen, observer) => {
        if (!seen.some((entry) => entry.isIntersecting)) return;
        observer.disconnect();
        answers.summary().catch(() => {});
      }),
    ).observe(time);
    on('time-operator', 'change', later(drawAnswers));
    on('time-period', 'change', later(drawAnswers));
    on(
      'time-csv',
      'click',
      later(async () => download('quarfel-answers.csv', answersCsv(await answers.all()))),
    );
    startLoading($, store, answers, async () => {
      render();
      await drawAnswers();
    });
    on('progress-more', 'click', () => {
      if (!view.more()) $('progress-title').focus();
    });
    on('progress-confirm', 'keydown', (event) => {
      if (event.key === 'Escape') confirming(false);
    });
    window.addEventListener(
      'storage',
      guard((event) => {
        if (store.kept && store.isOurs(event.key)) {
          store.reload();
          render();
        }
      }),
    );
    window.addEventListener(
      'resize',
      guard(() => view.resized()),
    );
    render();
  })();
  return {
    gameStarted: guard(reader.gameStarted),
    inputEnded: guard(reader.inputEnded),
    gameEnded: guard(reader.gameEnded),
    output: guard(reader.output),
    lineSent: guard(reader.lineSent),
    textSent: guard(reader.textSent),
    waiting: guard(reader.waiting),
  };
}
