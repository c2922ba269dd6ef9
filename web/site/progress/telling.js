// The words a player reads in Where your time goes, from what analysis.js works out: every figure
// with how sure it is, and nothing named that chance explains.
import { FIT_LEAST, TELLING_LEVEL } from './analysis.js';

const NAMES = {
  '+': { title: 'Sums', many: 'sums', sign: '+', carry: 'carry', carries: 'carries' },
  '-': {
    title: 'Differences',
    many: 'differences',
    sign: '\u2212',
    carry: 'borrow',
    carries: 'borrows',
  },
};
const MONTHS = [
  'January',
  'February',
  'March',
  'April',
  'May',
  'June',
  'July',
  'August',
  'September',
  'October',
  'November',
  'December',
];

export const one = (v) => (Math.round(v * 10) / 10).toFixed(1);
export const count = (n) => n.toLocaleString('en');
export const plural = (n, word) => `${count(n)} ${word}${n === 1 ? '' : 's'}`;
// Seconds above or below the fit, with the sign of a difference, and none on a nought.
export const signed = (v) =>
  Math.abs(v) < 0.05 ? '0.0' : `${v > 0 ? '+' : '\u2212'}${one(Math.abs(v))}`;
// A range of seconds, each end with its sign where it may fall below 0.
const range = (low, high, sign = (v) => one(v)) => `(${sign(low)} to ${sign(high)})`;
const two = (v) => (Math.round(v * 100) / 100).toFixed(2);
// A cost and its range: "1.2 s (1.0 to 1.4)"; in hundredths where tenths would not tell its ends
// apart.
export const costWords = (c) =>
  one(c.low) === one(c.high)
    ? `${two(c.value)} s ${range(c.low, c.high, two)}`
    : `${one(c.value)} s ${range(c.low, c.high)}`;

// The sentence of where the seconds go, or what it waits for.
export function secondsSentence(operator, found) {
  const names = NAMES[operator];
  const fit = found?.fit;
  if (!fit)
    return (
      `Where the seconds of ${names.many} go shows once ${FIT_LEAST} right answers in time ` +
      `are kept, ${count(found?.inTime ?? 0)} so far.`
    );
  const from = `from ${plural(fit.count, 'answer')}`;
  const start = `${names.title} take about ${costWords(fit.start)} to start`;
  if (fit.why === 'same')
    return (
      `${names.title} take about ${costWords(fit.start)} each, ${from}; play level 2 or more ` +
      `to tell what digits and ${names.carries} cost.`
    );
  if (!fit.apart) {
    const then =
      fit.why === 'level'
        ? `play level ${TELLING_LEVEL} or more to tell digits from ${names.carries}.`
        : `more answers will tell digits from ${names.carries}.`;
    if (!fit.together.clear)
      return (
        `${start}, ${from}; no cost per ${names.carry} stands out from chance yet ` +
        `${range(fit.together.low, fit.together.high)}; ${then}`
      );
    return (
      `${start} and about ${one(fit.together.value)} s more for each ${names.carry} ` +
      `${range(fit.together.low, fit.together.high)}, ${from}; ${then}`
    );
  }
  const costs = [
    [fit.digit, 'digit'],
    [fit.carry, names.carry],
  ].filter(([c]) => c);
  const told = costs.filter(([c]) => c.clear).map(([c, what]) => `${costWords(c)} per ${what}`);
  const untold = costs.filter(([c]) => !c.clear);
  let text = start;
  if (told.length === 2) text += `, ${told[0]} and ${told[1]}`;
  else if (told.length) text += ` and ${told[0]}`;
  text += `, ${from}.`;
  if (untold.length)
    text += ` No cost ${untold.map(([c, what]) => `per ${what} ${range(c.low, c.high)}`).join(' or ')} stands out from chance yet.`;
  return text;
}

// The sentence of thinking and typing, where the answers have first keys.
export function thinkingSentence(found) {
  const split = found?.split;
  if (!split) return '';
  return (
    `Of ${plural(split.count, 'answer')} with a first key: about ${costWords(split.thinking)} ` +
    `thinking, to the first key, and ${costWords(split.typing)} typing.`
  );
}

// A digit pair's cell: its figure, how often it was met, its mark in a word, and all of it as a
// screen reader says it.
export function pairCell(operator, cell) {
  const names = NAMES[operator];
  const pair = `${cell.first} ${names.sign} ${cell.second}`;
  const met = `met ${cell.count === 1 ? 'once' : `${count(cell.count)} times`}`;
  if (cell.effect === null)
    return {
      text: '',
      met: cell.count ? count(cell.count) : '',
      word: '',
      label: `${pair}: ${cell.count ? met : 'not met yet'}`,
    };
  const word = cell.mark ?? '';
  const than =
    Math.abs(cell.effect) < 0.05
      ? 'as the fit'
      : `${one(Math.abs(cell.effect))} s ${cell.effect > 0 ? 'slower' : 'faster'} than the fit`;
  return {
    text: signed(cell.effect),
    met: count(cell.count),
    word,
    label: `${pair}: ${than} ${range(cell.low, cell.high, signed)}, ${met}${word ? `, ${word}` : ''}`,
  };
}

const pairName = (operator, c) => `${c.first} ${NAMES[operator].sign} ${c.second}`;
const list = (items) =>
  items.length < 2 ? items.join('') : `${items.slice(0, -1).join(', ')} and ${items.at(-1)}`;

// The sentence of the pairs marked slow, or that none is.
export function slowSentence(operator, found) {
  if (!found?.fit)
    return (
      `Slow pairs show once ${FIT_LEAST} right answers in time are kept, ` +
      `${count(found?.inTime ?? 0)} so far.`
    );
  const slow = found.pairs.slow;
  if (!slow.length)
    return `No pair is slow beyond chance, from ${plural(found.inTime, 'right answer')} in time so far.`;
  return (
    `Slow for you beyond chance, slowest first: ` +
    `${list(slow.map((c) => `${pairName(operator, c)} (${one(c.effect)} s more, ${one(c.low)} to ${one(c.high)})`))}.`
  );
}

// A median of the table by digits and carries, with how many right answers in time it counts,
// and what the table holds.
export const medianWords = (median, inTime) =>
  median === null ? 'none in time' : `${one(median)} s (${count(inTime)})`;
export const byCarriesCaption = (operator) =>
  `${NAMES[operator].title}: median time of the right answers in time, by digits of the larger ` +
  `number and ${NAMES[operator].carries}, with how many answers each median counts`;

// The week of a Monday 'YYYY-MM-DD': 'this week' where `now` falls in it, else 'the week of 1
// December', with its year where that is not the year of `now`.
export function weekName(start, now) {
  const [y, m, d] = start.split('-').map(Number);
  const monday = new Date(y, m - 1, d);
  const next = new Date(y, m - 1, d + 7);
  if (now >= monday.getTime() && now < next.getTime()) return 'this week';
  const year = y === new Date(now).getFullYear() ? '' : ` ${y}`;
  return `the week of ${d} ${MONTHS[m - 1]}${year}`;
}

// The sentence that compares the first week shown with the latest.
export function trendSentence(operator, found, now) {
  const names = NAMES[operator];
  const { change, least } = found;
  if (!change)
    return (
      `Progress over weeks shows once two weeks each have ${least} right answers in time ` +
      `of ${names.many}.`
    );
  const what = {
    carry: `Per ${names.carry}`,
    together: `Per ${names.carry} with its digit`,
    digit: 'Per digit',
    start: 'To start',
  }[change.cost];
  const first = weekName(change.first.start, now);
  const latest = weekName(change.latest.start, now);
  const a = costWords(change.first);
  const b = costWords(change.latest);
  if (!change.beyond)
    return `${what}: no change beyond chance from ${first}, ${a}, to ${latest}, ${b}.`;
  return `${what}: ${a} in ${first}, ${b} in ${latest}.`.replace(' in this week', ' this week');
}

// One or two sentences of what to practise, or that nothing stands out; `answers` is how many
// answers it is from.
export function adviceSentence(found, answers) {
  if (!found) return `Nothing stands out beyond chance yet, from ${plural(answers, 'answer')}.`;
  const names = NAMES[found.operator];
  const setup = `Practise ${names.many} at level ${found.level}`;
  const most = (what) =>
    found.share !== null && found.share > 0.5 ? `, where most have ${what}` : '';
  if (found.kind === 'carries')
    return (
      `${names.title}: ${names.carries} cost you the most, about ${costWords(found.cost)} ` +
      `each. ${setup}${most(`a ${names.carry}`)}.`
    );
  if (found.kind === 'digits')
    return (
      `${names.title}: long numbers cost you the most, about ${costWords(found.cost)} per ` +
      `digit. ${setup}${found.level > found.played ? ', one digit more than you last played' : ''}.`
    );
  return (
    `${names.title}: ${list(found.pairs.map((c) => pairName(found.operator, c)))} ` +
    `${found.pairs.length === 1 ? 'is' : 'are'} slow for you. ${setup}` +
    `${most(found.pairs.length === 1 ? 'that pair' : 'one of them')}.`
  );
}

// The sentence of the mistakes: how many were a missed or an extra carry or borrow.
export function mistakesSentence(operator, found) {
  const names = NAMES[operator];
  const { mistakes } = found;
  if (!mistakes.count) return 'No wrong answer with a number yet.';
  const kinds = [
    [mistakes.kinds.missed, `a missed ${names.carry}`],
    [mistakes.kinds.extra, `an extra ${names.carry}`],
  ]
    .filter(([n]) => n)
    .map(
      ([n, what]) =>
        `${count(n)} of your ${plural(mistakes.count, 'mistake')} ` +
        `${n === 1 ? 'was' : 'were'} ${what}.`,
    );
  return (
    kinds.join(' ') ||
    `None of your ${plural(mistakes.count, 'mistake')} was a slip of one ${names.carry}.`
  );
}
