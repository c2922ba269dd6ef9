// The page's Progress section: every round the player finished, read from what the program
// shows, kept in this browser and shown as a chart and a table, and Where your time goes. The
// game must play on whatever happens here, so nothing it calls throws.
import { $, download, logError } from '../dom.js';
import { openAnswers } from './answers.js';
import { answersCsv, csvText, roundsCsv } from './csv.js';
import { startLoading } from './loads.js';
import { createReader } from './reader.js';
import { openRounds } from './store.js';
import { drawTime } from './time-view.js';
import { createView } from './view.js';

const DAY = 86400000;

// Every entry point is guarded: a fault here is logged, and the game goes on.

const guard =
  (action) =>
  (...args) => {
    try {
      return action(...args);
    } catch (error) {
      logError(error);
    }
  };
// The same for an action that may give a promise, whose rejection is logged too.
const later = (action) => guard((...args) => action(...args)?.catch?.(logError));
const on = (id, event, action) => $(id).addEventListener(event, guard(action));

// Where your time goes, drawn when it is opened, and again as rounds are kept while it is.
function startTime(answers, practiseGame) {
  const time = $('time');
  const draw = async () => {
    if (!time.open) return;
    const days = Number($('time-period').value);
    const whole = await answers.summary(-Infinity);
    const summary = days ? await answers.summary(Date.now() - days * DAY) : whole;
    drawTime($('time-views'), { summary, whole, operator: $('time-operator').value, practiseGame });
    $('time-csv').disabled = !(await answers.count());
  };
  time.addEventListener('toggle', later(draw));
  // The answers are read as the fold comes into view, so that it opens at once.
  new IntersectionObserver(
    guard((seen, observer) => {
      if (!seen.some((entry) => entry.isIntersecting)) return;
      observer.disconnect();
      answers.summary(-Infinity).catch(() => {});
    }),
  ).observe(time);
  on('time-operator', 'change', later(draw));
  on('time-period', 'change', later(draw));
  on(
    'time-csv',
    'click',
    later(async () => download('quarfel-answers.csv', csvText(answersCsv(await answers.all())))),
  );
  return draw;
}

// The rounds' buttons: Save, Forget (asked again first) and Show older.
function startRounds(view, store, answers, drawAnswers) {
  const render = () => view.render(store);
  const confirm = $('progress-confirm');
  const confirming = (shown) => {
    confirm.hidden = !shown;
    $(shown ? 'progress-forget-no' : 'progress-forget').focus();
  };
  on('progress-csv', 'click', () =>
    download('quarfel-progress.csv', csvText(roundsCsv(store.rounds))),
  );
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
  on('progress-confirm', 'keydown', (event) => {
    if (event.key === 'Escape') confirming(false);
  });
  on('progress-more', 'click', () => {
    if (!view.more()) $('progress-title').focus();
  });
  // Another tab of this page may keep rounds meanwhile.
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
}

// Starts the section; gives what the page tells it of each game. `practiseGame` starts a game
// with a setup.
export function startProgress(practiseGame = () => {}) {
  let kept = () => {};
  const reader = createReader(guard((round, answersOfRound) => kept(round, answersOfRound)));
  guard(() => {
    const view = createView();
    const store = openRounds(window, view.notice);
    const answers = openAnswers(window, view.notice);
    const drawAnswers = startTime(answers, practiseGame);
    startRounds(view, store, answers, drawAnswers);
    startLoading($, store, answers, async () => {
      view.render(store);
      await drawAnswers();
    });
    kept = (round, answersOfRound) => {
      if (!store.add(round)) return;
      view.render(store);
      answers.add(answersOfRound).then(drawAnswers).catch(logError);
    };
  })();
  return Object.fromEntries(
    ['gameStarted', 'inputEnded', 'gameEnded', 'output', 'lineSent', 'textSent', 'waiting'].map(
      (name) => [name, guard(reader[name])],
    ),
  );
}
