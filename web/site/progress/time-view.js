// Where your time goes, in the Progress section: what to practise, then for each operator where
// the seconds go, progress over weeks, times by digits and by carries, mistakes by column and the
// digit pairs, as tables a screen reader reads (a caption, header cells) and sentences that say
// what they show. The words come from telling.js, the figures from analysis.js.
import { node, svg, table } from '../dom.js';
import { advice, analyse, trend } from './analysis.js';
import {
  adviceSentence,
  costWords,
  count,
  medianWords,
  mistakesSentence,
  one,
  pairCell,
  secondsSentence,
  slowSentence,
  thinkingSentence,
  trendSentence,
  weekName,
} from './telling.js';

const NAMES = {
  '+': { title: 'Sums', carry: 'carry', carries: 'Carries' },
  '-': { title: 'Differences', carry: 'borrow', carries: 'Borrows' },
};
const PLACES = ['units', 'tens', 'hundreds'];
const LARGE = ['thousands', 'millions', 'billions', 'trillions', 'quadrillions', 'quintillions'];
// The name of a column: units, tens, hundreds, thousands, ten thousands, ...
const place = (column) =>
  column < 3
    ? PLACES[column]
    : `${['', 'ten ', 'hundred '][column % 3]}${LARGE[Math.floor(column / 3) - 1]}`;
const percent = (part, whole) => `${Math.round(whole ? (100 * part) / whole : 0)}%`;

// Text as a voice should say it: speech-dispatcher makes "0.8" "0 .8" and "s" a letter.
const spoken = (text) =>
  text
    .replace(/(\d)\.(\d)/g, '$1 point $2')
    .replace(/\u2212(?=\d)/g, 'minus ')
    .replace(/\+(?=\d)/g, 'plus ')
    .replace(/(\d) s\b/g, '$1 seconds');

// Content shown as it is and said in words, the words unseen.
function said(name, text, attributes = {}, words = spoken(text)) {
  const element = node(name, undefined, attributes);
  if (words === text) element.textContent = text;
  else
    element.append(
      node('span', text, { 'aria-hidden': 'true' }),
      node('span', words, { class: 'unseen' }),
    );
  return element;
}

// A table after a line that says what its figures are, so that its caption stays short, in a
// box that scrolls it where it is wider than the screen.
function boxed(note, t) {
  const element = node('div', undefined, { class: 'time-box' });
  element.append(t);
  return [node('p', note, { class: 'time-note' }), element];
}

// A cost in a cell: the figure, and its range on a line of its own so that columns stay narrow.
function costCell(cost) {
  if (!cost) return '\u2013';
  const words = costWords(cost);
  const cut = words.indexOf(' (');
  const cell = node('span');
  cell.append(
    node('span', words.slice(0, cut)),
    node('span', words.slice(cut + 1), { class: 'range' }),
  );
  return cell;
}

// What to practise, from the `answers` of the choice, with the button that sets up that game.
function practise(summary, operator, answers, practiseGame) {
  const found = advice(summary, operator || undefined);
  const part = node('section', undefined, { class: 'time-part time-advice' });
  part.append(node('h3', 'What to practise'));
  const sentence = said('p', adviceSentence(found, answers), { id: 'time-advice-text' });
  part.append(sentence);
  if (found) {
    const button = node('button', 'Practise this', {
      type: 'button',
      id: 'time-practise',
      'aria-describedby': 'time-advice-text',
    });
    const setup = { level: found.level, operator: found.operator, hard: found.hard };
    button.addEventListener('click', () => practiseGame(setup));
    part.append(button);
  }
  return part;
}

// A small chart of the weekly costs, each a point with its range; the table below says the same.
function weekChart(weeks, operator) {
  const figure = node('div', undefined, { class: 'time-chart' });
  const width = 320;
  const height = 130;
  const [left, right, top, bottom] = [34, 8, 8, 20];
  const costs = [
    ['start', 'start'],
    ['digit', 'per digit'],
    ['carry', `per ${NAMES[operator].carry}`],
  ];
  const of = (fit, cost) => (cost === 'carry' && !fit.apart ? fit.together : fit[cost]);
  const highest = Math.max(
    1,
    ...weeks.flatMap(({ fit }) => costs.map(([cost]) => of(fit, cost)?.high ?? 0)),
  );
  const top5 = Math.ceil(highest);
  const picture = svg(
    'svg',
    { width, height, viewBox: `0 0 ${width} ${height}`, 'aria-hidden': 'true' },
    figure,
  );
  const x = (i) => left + ((i + 0.5) * (width - left - right)) / weeks.length;
  const y = (v) => top + (height - top - bottom) * (1 - v / top5);
  for (const v of [0, top5 / 2, top5]) {
    svg('line', { x1: left, x2: width - right, y1: y(v), y2: y(v), class: 'chart-grid' }, picture);
    svg('text', { x: left - 5, y: y(v), class: 'chart-mark-scale' }, picture).textContent =
      `${v} s`;
  }
  weeks.forEach(({ fit }, i) => {
    costs.forEach(([cost], j) => {
      const c = of(fit, cost);
      if (!c) return;
      const at = x(i) + (j - 1) * 7;
      svg('line', { x1: at, x2: at, y1: y(c.low), y2: y(c.high), class: `week-${cost}` }, picture);
      svg('path', { d: `M${at} ${y(c.value)}h0`, class: `week-${cost}-point` }, picture);
    });
  });
  const key = node('p', undefined, { class: 'time-chart-key', 'aria-hidden': 'true' });
  for (const [cost, name] of costs) key.append(node('span', name, { class: `key-${cost}` }));
  figure.append(key);
  return figure;
}

// Progress over weeks: the sentence that compares the first week with the latest, the chart and
// the table.
function weeksPart(operator, found, now) {
  const names = NAMES[operator];
  const part = node('div', undefined, { class: 'time-weeks' });
  part.append(said('p', trendSentence(operator, found, now), { class: 'time-trend' }));
  if (!found.weeks.length) return part;
  if (found.weeks.length > 1) part.append(weekChart(found.weeks, operator));
  const rows = found.weeks.map(({ start, count: n, fit }) => [
    weekName(start, now).replace(/^the week of /, ''),
    count(n),
    costCell(fit.start),
    costCell(fit.apart ? fit.digit : null),
    costCell(fit.apart ? fit.carry : fit.together),
  ]);
  part.append(
    ...boxed(
      `Seconds to start, per digit and per ${names.carry} in each week from Monday with ` +
        `${found.least} or more right answers in time, each with its 95 % range.`,
      table(
        `${names.title} by week`,
        ['Week', 'Answers', 'Start', 'Per digit', `Per ${names.carry}`],
        rows,
        { class: 'time-table' },
      ),
    ),
  );
  return part;
}

// Medians by digits, and by digits and carries, so that long problems do not pass for carries.
function timesPart(operator, found) {
  const names = NAMES[operator];
  const byDigits = table(
    `${names.title} by digits of the larger number`,
    ['Digits', 'Answers', 'Median time', 'Wrong', 'Overtime'],
    found.byDigits.map((r) => [
      String(r.digits),
      count(r.count),
      r.median === null ? '\u2013' : `${one(r.median)} s`,
      percent(r.wrong, r.count),
      percent(r.overtime, r.count),
    ]),
    { class: 'time-table' },
  );
  const most = Math.max(0, ...found.byCarries.map((c) => c.carries));
  const cells = new Map(found.byCarries.map((c) => [`${c.digits} ${c.carries}`, c]));
  const rows = found.byDigits.map(({ digits }) => [
    String(digits),
    ...Array.from({ length: most + 1 }, (_, k) => {
      const c = cells.get(`${digits} ${k}`);
      if (!c) return '';
      const text = medianWords(c.median, c.inTime);
      return said(
        'span',
        c.median === null ? '\u2013' : one(c.median),
        {},
        text.replace(/(\d)\.(\d)/g, '$1 point $2'),
      );
    }),
  ]);
  const byCarries = table(
    `${names.title} by digits and ${names.carries.toLowerCase()}`,
    [
      said('span', 'Digits', {}, `Digits, ${names.carries.toLowerCase()}`),
      ...Array.from({ length: most + 1 }, (_, k) => String(k)),
    ],
    rows,
    { class: 'time-table time-matrix' },
  );
  return [
    ...boxed(
      'Median seconds of the right answers in time, with how many answers each counts.',
      byDigits,
    ),
    ...boxed(
      `The same by digits of the larger number (down) and ${names.carries.toLowerCase()} ` +
        `(across), so that long numbers do not pass for ${names.carries.toLowerCase()}.`,
      byCarries,
    ),
  ];
}

// The digit pairs: each cell its seconds above or below the fit, how often it was met and, where
// beyond chance, "slow" or "fast" in words as well as in colour.
function pairsPart(operator, found) {
  const names = NAMES[operator];
  const grid = node('table', undefined, { class: 'time-grid' });
  grid.append(node('caption', `${names.title}: digit pairs`));
  const head = node('tr');
  head.append(node('td'));
  for (let q = 0; q < 10; q++) head.append(node('th', String(q), { scope: 'col' }));
  grid.append(node('thead'));
  grid.tHead.append(head);
  const body = node('tbody');
  for (let p = 0; p < 10; p++) {
    const tr = node('tr');
    tr.append(node('th', String(p), { scope: 'row' }));
    for (let q = 0; q < 10; q++) {
      const cell = found.pairs.cells[p * 10 + q];
      const words = pairCell(operator, cell);
      const td = node('td', undefined, words.word ? { class: words.word } : {});
      const shown = node('span', undefined, { 'aria-hidden': 'true' });
      shown.append(
        node('span', words.text, { class: 'effect' }),
        node('span', words.met, { class: 'met' }),
        node('span', words.word, { class: 'word' }),
      );
      td.append(shown, node('span', spoken(words.label), { class: 'unseen' }));
      tr.append(td);
    }
    body.append(tr);
  }
  grid.append(body);
  return [
    ...boxed(
      `Each pair of digits in a column, the first number's down and the second's across: ` +
        `seconds above (+) or below (\u2212) what the fit gives, how many times it was met, ` +
        `and slow or fast where that is beyond chance. A pair shows once it is met ` +
        `${found.pairs.least} times; one met rarely is drawn toward the fit.`,
      grid,
    ),
    said('p', slowSentence(operator, found), { class: 'time-slow' }),
  ];
}

function view(operator, found, weeks, now) {
  const names = NAMES[operator];
  const part = node('section', undefined, { class: 'time-part' });
  part.append(node('h3', names.title));
  part.append(said('p', secondsSentence(operator, found), { class: 'time-sentence' }));
  const thinking = thinkingSentence(found);
  if (thinking && found.fit) part.append(said('p', thinking));
  part.append(node('h4', 'Over weeks'), weeksPart(operator, weeks, now));
  part.append(node('h4', 'Times'), ...timesPart(operator, found));
  part.append(node('h4', 'Mistakes'), node('p', mistakesSentence(operator, found)));
  if (found.mistakes.columns.length)
    part.append(
      ...boxed(
        'Where each wrong answer first differs from the result, from the units up.',
        table(
          `${names.title}: mistakes by column`,
          ['Column', 'Mistakes'],
          found.mistakes.columns.map(([column, n]) => [place(column), count(n)]),
          { class: 'time-table' },
        ),
      ),
    );
  part.append(node('h4', 'Digit pairs'), ...pairsPart(operator, found));
  return part;
}

// Draws the views into `box`: `summary` of the answers of the days chosen, `whole` of every
// answer kept (for the weeks), for `operator` ('' for both); `practiseGame` starts a game with a
// setup.
export function drawTime(box, { summary, whole, operator, practiseGame, now = Date.now() }) {
  const parts = [];
  let answers = 0;
  for (const op of ['+', '-']) {
    if (operator && op !== operator) continue;
    const found = analyse(summary, op);
    if (!found?.count) continue;
    answers += found.count;
    parts.push(view(op, found, trend(whole, op), now));
  }
  if (parts.length) parts.unshift(practise(summary, operator, answers, practiseGame));
  else
    parts.push(
      node(
        'p',
        (whole.ops['+'] ?? whole.ops['-'])
          ? 'No answers in this choice.'
          : 'No answers yet: each round you finish shows here.',
      ),
    );
  box.replaceChildren(...parts);
  // A table wider than the screen scrolls in its box, which then takes the keyboard too.
  for (const scroller of box.querySelectorAll('.time-box'))
    if (scroller.scrollWidth > scroller.clientWidth) {
      scroller.tabIndex = 0;
      scroller.setAttribute('role', 'region');
      scroller.setAttribute('aria-label', scroller.querySelector('caption').textContent);
    }
}
