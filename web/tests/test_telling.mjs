// The words of Where your time goes (web/site/progress/telling.js), byte for byte: from results
// made by hand for each way a sentence can go, and from made-up players for the sentences that
// the views open with.
//
//     node web/tests/test_telling.mjs
import assert from 'node:assert/strict';
import test from 'node:test';

import { advice, analyse, summarise, trend } from '../site/progress/analysis.js';
import {
  adviceSentence,
  byCarriesCaption,
  costWords,
  medianWords,
  mistakesSentence,
  pairCell,
  secondsSentence,
  signed,
  slowSentence,
  thinkingSentence,
  trendSentence,
  weekName,
} from '../site/progress/telling.js';
import { player } from './support/players.mjs';

const MINUS = '\u2212';
const cost = (value, low, high, clear = low > 0) => ({ value, low, high, clear });
const fit = (fields) => ({
  count: 40,
  start: cost(0.84, 0.71, 0.96),
  digit: null,
  carry: null,
  together: null,
  apart: true,
  why: null,
  ...fields,
});

// [what, operator, found, sentence]
const SECONDS = [
  [
    'nothing yet',
    '+',
    null,
    'Where the seconds of sums go shows once 20 right answers in time are kept, 0 so far.',
  ],
  [
    'too few',
    '-',
    { inTime: 1234, fit: null },
    'Where the seconds of differences go shows once 20 right answers in time are kept, ' +
      '1,234 so far.',
  ],
  [
    'both told',
    '+',
    { fit: fit({ digit: cost(0.34, 0.21, 0.46), carry: cost(1.46, 1.25, 1.74) }) },
    'Sums take about 0.8 s (0.7 to 1.0) to start, 0.3 s (0.2 to 0.5) per digit and 1.5 s ' +
      '(1.3 to 1.7) per carry, from 40 answers.',
  ],
  [
    'ranges narrower than a tenth',
    '-',
    {
      fit: fit({
        count: 1,
        start: cost(0.996, 0.951, 1.04),
        digit: cost(0.3, 0.27, 0.33),
        carry: cost(1.014, 1.001, 1.027),
      }),
    },
    'Differences take about 1.00 s (0.95 to 1.04) to start, 0.30 s (0.27 to 0.33) per digit ' +
      'and 1.01 s (1.00 to 1.03) per borrow, from 1 answer.',
  ],
  [
    'digits not told',
    '+',
    { fit: fit({ digit: cost(0, 0, 0.24), carry: cost(1.46, 1.25, 1.74) }) },
    'Sums take about 0.8 s (0.7 to 1.0) to start and 1.5 s (1.3 to 1.7) per carry, from 40 ' +
      'answers. No cost per digit (0.0 to 0.2) stands out from chance yet.',
  ],
  [
    'borrows not told',
    '-',
    { fit: fit({ digit: cost(0.34, 0.21, 0.46), carry: cost(0.04, 0, 0.3) }) },
    'Differences take about 0.8 s (0.7 to 1.0) to start and 0.3 s (0.2 to 0.5) per digit, ' +
      'from 40 answers. No cost per borrow (0.0 to 0.3) stands out from chance yet.',
  ],
  [
    'neither told',
    '+',
    { fit: fit({ digit: cost(0.1, 0, 1.04), carry: cost(0.74, 0, 1.6) }) },
    'Sums take about 0.8 s (0.7 to 1.0) to start, from 40 answers. No cost per digit ' +
      '(0.0 to 1.0) or per carry (0.0 to 1.6) stands out from chance yet.',
  ],
  [
    'only carries vary',
    '+',
    { fit: fit({ carry: cost(1.46, 1.25, 1.74) }) },
    'Sums take about 0.8 s (0.7 to 1.0) to start and 1.5 s (1.3 to 1.7) per carry, from 40 answers.',
  ],
  [
    'level 1',
    '+',
    { fit: fit({ apart: false, why: 'level', together: cost(1.31, 1.08, 1.52) }) },
    'Sums take about 0.8 s (0.7 to 1.0) to start and about 1.3 s more for each carry ' +
      '(1.1 to 1.5), from 40 answers; play level 3 or more to tell digits from carries.',
  ],
  [
    'too few to tell apart',
    '-',
    { fit: fit({ apart: false, why: 'few', together: cost(1.31, 1.08, 1.52) }) },
    'Differences take about 0.8 s (0.7 to 1.0) to start and about 1.3 s more for each borrow ' +
      '(1.1 to 1.5), from 40 answers; more answers will tell digits from borrows.',
  ],
  [
    'together not told',
    '+',
    { fit: fit({ apart: false, why: 'level', together: cost(0.2, 0, 0.53) }) },
    'Sums take about 0.8 s (0.7 to 1.0) to start, from 40 answers; no cost per carry stands ' +
      'out from chance yet (0.0 to 0.5); play level 3 or more to tell digits from carries.',
  ],
  [
    'every problem alike',
    '-',
    { fit: fit({ count: 30, apart: false, why: 'same' }) },
    'Differences take about 0.8 s (0.7 to 1.0) each, from 30 answers; play level 2 or more to ' +
      'tell what digits and borrows cost.',
  ],
];
test('the sentence of where the seconds go', () => {
  for (const [what, operator, found, sentence] of SECONDS)
    assert.equal(secondsSentence(operator, found), sentence, what);
});

test('figures: tenths, or hundredths where tenths would not part the ends; signs', () => {
  // [cost, words]
  for (const [c, words] of [
    [cost(1.25, 1.04, 1.46), '1.3 s (1.0 to 1.5)'],
    [cost(0.03, 0.021, 0.039), '0.03 s (0.02 to 0.04)'],
    [cost(0.05, 0.049, 0.051), '0.1 s (0.0 to 0.1)'],
    [cost(1.016, 0.951, 1.049), '1.02 s (0.95 to 1.05)'],
    [cost(0, 0, 0), '0.00 s (0.00 to 0.00)'],
  ])
    assert.equal(costWords(c), words);
  // [seconds above the fit, words]
  for (const [v, words] of [
    [0.8, '+0.8'],
    [-0.36, `${MINUS}0.4`],
    [0.049, '0.0'],
    [-0.049, '0.0'],
    [0.05, '+0.1'],
    [-0.05, `${MINUS}0.1`],
  ])
    assert.equal(signed(v), words, String(v));
});

test('thinking and typing, each with its range', () => {
  assert.equal(thinkingSentence(null), '');
  assert.equal(thinkingSentence({ split: null }), '');
  assert.equal(
    thinkingSentence({
      split: { count: 1, thinking: cost(0.62, 0.5, 0.74), typing: cost(1.3, 1.05, 1.55) },
    }),
    'Of 1 answer with a first key: about 0.6 s (0.5 to 0.7) thinking, to the first key, and ' +
      '1.3 s (1.1 to 1.6) typing.',
  );
});

// [what, operator, cell, { text, met, word, label }]
const CELLS = [
  [
    'never met',
    '+',
    { first: 7, second: 8, count: 0, effect: null },
    { text: '', met: '', word: '', label: '7 + 8: not met yet' },
  ],
  [
    'met once',
    '-',
    { first: 7, second: 8, count: 1, effect: null },
    { text: '', met: '1', word: '', label: `7 ${MINUS} 8: met once` },
  ],
  [
    'slow',
    '+',
    { first: 6, second: 9, count: 1520, effect: 0.81, low: 0.62, high: 1.01, mark: 'slow' },
    {
      text: '+0.8',
      met: '1,520',
      word: 'slow',
      label: '6 + 9: 0.8 s slower than the fit (+0.6 to +1.0), met 1,520 times, slow',
    },
  ],
  [
    'fast',
    '-',
    { first: 0, second: 0, count: 3, effect: -0.44, low: -0.8, high: -0.08, mark: 'fast' },
    {
      text: `${MINUS}0.4`,
      met: '3',
      word: 'fast',
      label: `0 ${MINUS} 0: 0.4 s faster than the fit (${MINUS}0.8 to ${MINUS}0.1), met 3 times, fast`,
    },
  ],
  [
    'as the fit',
    '+',
    { first: 1, second: 2, count: 40, effect: 0.03, low: -0.3, high: 0.36, mark: null },
    {
      text: '0.0',
      met: '40',
      word: '',
      label: `1 + 2: as the fit (${MINUS}0.3 to +0.4), met 40 times`,
    },
  ],
];
test('a digit pair\u2019s cell, in figures and in words', () => {
  for (const [what, operator, cell, words] of CELLS)
    assert.deepEqual(pairCell(operator, cell), words, what);
});

const slowCell = (first, second, effect) => ({
  first,
  second,
  effect,
  low: effect - 0.2,
  high: effect + 0.2,
});
// [what, operator, found, sentence]
const SLOW = [
  [
    'no fit yet',
    '+',
    { inTime: 12, fit: null },
    'Slow pairs show once 20 right answers in time are kept, 12 so far.',
  ],
  ['nothing', '-', null, 'Slow pairs show once 20 right answers in time are kept, 0 so far.'],
  [
    'none',
    '+',
    { inTime: 6000, fit: {}, pairs: { slow: [] } },
    'No pair is slow beyond chance, from 6,000 right answers in time so far.',
  ],
  [
    'one',
    '-',
    { inTime: 1, fit: {}, pairs: { slow: [slowCell(7, 8, 0.84)] } },
    `Slow for you beyond chance, slowest first: 7 ${MINUS} 8 (0.8 s more, 0.6 to 1.0).`,
  ],
  [
    'three',
    '+',
    {
      inTime: 6000,
      fit: {},
      pairs: { slow: [slowCell(7, 8, 0.86), slowCell(6, 9, 0.83), slowCell(8, 7, 0.5)] },
    },
    'Slow for you beyond chance, slowest first: 7 + 8 (0.9 s more, 0.7 to 1.1), 6 + 9 ' +
      '(0.8 s more, 0.6 to 1.0) and 8 + 7 (0.5 s more, 0.3 to 0.7).',
  ],
];
test('the sentence of slow pairs names only those marked', () => {
  for (const [what, operator, found, sentence] of SLOW)
    assert.equal(slowSentence(operator, found), sentence, what);
});

test('the table by digits and carries says what its medians count', () => {
  assert.equal(medianWords(null, 0), 'none in time');
  assert.equal(medianWords(2.52, 1400), '2.5 s (1,400)');
  assert.equal(
    byCarriesCaption('-'),
    'Differences: median time of the right answers in time, by digits of the larger number ' +
      'and borrows, with how many answers each median counts',
  );
});

test('weeks by their Monday, and this week as such', () => {
  const now = new Date(2026, 11, 23, 15).getTime();
  // [Monday, name]
  for (const [monday, name] of [
    ['2026-12-21', 'this week'],
    ['2026-12-14', 'the week of 14 December'],
    ['2026-01-05', 'the week of 5 January'],
    ['2025-12-29', 'the week of 29 December 2025'],
    ['2026-12-28', 'the week of 28 December'],
  ])
    assert.equal(weekName(monday, now), name, monday);
  // The first and last moments of a week.
  assert.equal(weekName('2026-12-21', new Date(2026, 11, 21).getTime()), 'this week');
  assert.equal(weekName('2026-12-21', new Date(2026, 11, 28).getTime() - 1), 'this week');
  assert.equal(weekName('2026-12-21', new Date(2026, 11, 28).getTime()), 'the week of 21 December');
});

const change = (cost, beyond, first = '2026-11-30', latest = '2026-12-21') => ({
  least: 30,
  change: {
    cost,
    beyond,
    first: { start: first, value: 1.4, low: 1.33, high: 1.46 },
    latest: { start: latest, value: 0.93, low: 0.87, high: 0.98 },
  },
});
// [what, operator, trend, sentence]
const TRENDS = [
  [
    'too few weeks',
    '-',
    { least: 30, weeks: [], change: null },
    'Progress over weeks shows once two weeks each have 30 right answers in time of differences.',
  ],
  [
    'carries fell',
    '+',
    change('carry', true),
    'Per carry: 1.4 s (1.3 to 1.5) in the week of 30 November, 0.9 s (0.9 to 1.0) this week.',
  ],
  [
    'an earlier latest week',
    '-',
    change('together', true, '2026-11-30', '2026-12-07'),
    'Per borrow with its digit: 1.4 s (1.3 to 1.5) in the week of 30 November, 0.9 s ' +
      '(0.9 to 1.0) in the week of 7 December.',
  ],
  [
    'no change beyond chance',
    '+',
    change('digit', false),
    'Per digit: no change beyond chance from the week of 30 November, 1.4 s (1.3 to 1.5), to ' +
      'this week, 0.9 s (0.9 to 1.0).',
  ],
  [
    'the start',
    '-',
    change('start', true),
    'To start: 1.4 s (1.3 to 1.5) in the week of 30 November, 0.9 s (0.9 to 1.0) this week.',
  ],
];
test('the sentence of progress over weeks claims a change only beyond chance', () => {
  const now = new Date(2026, 11, 23, 15).getTime();
  for (const [what, operator, found, sentence] of TRENDS)
    assert.equal(trendSentence(operator, found, now), sentence, what);
});

// [what, advice, sentence]
const ADVICE = [
  ['nothing', null, 'Nothing stands out beyond chance yet, from 40 answers.'],
  [
    'carries',
    { operator: '+', kind: 'carries', cost: cost(1.31, 1.08, 1.52), level: 2, share: 0.6975 },
    'Sums: carries cost you the most, about 1.3 s (1.1 to 1.5) each. Practise sums at level 2, ' +
      'where most have a carry.',
  ],
  [
    'borrows where none has most',
    { operator: '-', kind: 'carries', cost: cost(1.31, 1.08, 1.52), level: 2, share: 0.5 },
    'Differences: borrows cost you the most, about 1.3 s (1.1 to 1.5) each. Practise ' +
      'differences at level 2.',
  ],
  [
    'digits',
    {
      operator: '-',
      kind: 'digits',
      cost: cost(0.41, 0.3, 0.52),
      level: 5,
      played: 4,
      share: null,
    },
    'Differences: long numbers cost you the most, about 0.4 s (0.3 to 0.5) per digit. Practise ' +
      'differences at level 5, one digit more than you last played.',
  ],
  [
    'digits at level 18',
    {
      operator: '+',
      kind: 'digits',
      cost: cost(0.41, 0.3, 0.52),
      level: 18,
      played: 18,
      share: null,
    },
    'Sums: long numbers cost you the most, about 0.4 s (0.3 to 0.5) per digit. Practise sums at ' +
      'level 18.',
  ],
  [
    'a pair',
    { operator: '-', kind: 'pairs', pairs: [slowCell(7, 8, 1)], level: 1, share: 0.01 },
    `Differences: 7 ${MINUS} 8 is slow for you. Practise differences at level 1.`,
  ],
  [
    'pairs, most problems meeting one',
    {
      operator: '+',
      kind: 'pairs',
      pairs: [slowCell(7, 8, 1), slowCell(6, 9, 1), slowCell(8, 7, 1)],
      level: 3,
      share: 0.62,
    },
    'Sums: 7 + 8, 6 + 9 and 8 + 7 are slow for you. Practise sums at level 3, where most have ' +
      'one of them.',
  ],
  [
    'a pair most problems meet',
    { operator: '+', kind: 'pairs', pairs: [slowCell(1, 1, 1)], level: 18, share: 0.51 },
    'Sums: 1 + 1 is slow for you. Practise sums at level 18, where most have that pair.',
  ],
];
test('what to practise, in the game\u2019s own terms', () => {
  for (const [what, found, sentence] of ADVICE)
    assert.equal(adviceSentence(found, 40), sentence, what);
});

// [what, operator, mistakes, sentence]
const MISTAKES = [
  ['none', '+', { count: 0, kinds: {} }, 'No wrong answer with a number yet.'],
  [
    'one missed',
    '-',
    { count: 1, kinds: { missed: 1, extra: 0 } },
    '1 of your 1 mistake was a missed borrow.',
  ],
  [
    'missed and extra',
    '+',
    { count: 1200, kinds: { missed: 1100, extra: 2 } },
    '1,100 of your 1,200 mistakes were a missed carry. 2 of your 1,200 mistakes were an extra carry.',
  ],
  [
    'an extra one',
    '+',
    { count: 3, kinds: { missed: 0, extra: 1 } },
    '1 of your 3 mistakes was an extra carry.',
  ],
  [
    'other slips',
    '-',
    { count: 2, kinds: { missed: 0, extra: 0 } },
    'None of your 2 mistakes was a slip of one borrow.',
  ],
];
test('the sentence of mistakes', () => {
  for (const [what, operator, mistakes, sentence] of MISTAKES)
    assert.equal(mistakesSentence(operator, { mistakes }), sentence, what);
});

// The sentences the views open with, of made-up players, as a player reads them.
test('made-up players, in words', () => {
  const level1 = analyse(
    summarise(player({ seed: 1, count: 200, level: 1, start: 1, digit: 0.25, carry: 1 })),
    '+',
  );
  const sentence = secondsSentence('+', level1);
  assert.doesNotMatch(sentence, /per digit|per carry/);
  assert.equal(
    sentence,
    'Sums take about 1.2 s (1.1 to 1.3) to start and about 1.3 s more for each carry ' +
      '(1.2 to 1.4), from 200 answers; play level 3 or more to tell digits from carries.',
  );

  const noisy = analyse(
    summarise(player({ seed: 3, count: 40, level: 2, start: 1, digit: 0, carry: 1, noise: 1.5 })),
    '+',
  );
  assert.ok(noisy.fit.digit.estimate < 0);
  const words = [secondsSentence('+', noisy), adviceSentence(advice(summarise([])), 0)].join(' ');
  assert.doesNotMatch(words, new RegExp(`[-${MINUS}]`));
  assert.equal(
    secondsSentence('+', noisy),
    'Sums take about 3.9 s (1.4 to 6.4) to start and 1.4 s (0.5 to 2.3) per carry, from 40 ' +
      'answers. No cost per digit (0.0 to 0.1) stands out from chance yet.',
  );

  const slow = summarise(
    player({ seed: 2, count: 6000, level: 3, slow: { 78: 0.8, 87: 0.8, 69: 0.8 }, noise: 0.5 }),
  );
  assert.equal(
    slowSentence('+', analyse(slow, '+')),
    'Slow for you beyond chance, slowest first: 7 + 8 (0.9 s more, 0.8 to 1.0), 6 + 9 ' +
      '(0.8 s more, 0.7 to 0.9) and 8 + 7 (0.8 s more, 0.7 to 0.9).',
  );
  const none = analyse(summarise(player({ seed: 3, count: 6000, level: 3, noise: 0.5 })), '+');
  assert.equal(
    slowSentence('+', none),
    'No pair is slow beyond chance, from 6,000 right answers in time so far.',
  );

  const monday = new Date(2026, 10, 30, 12).getTime();
  const weeks = summarise(
    player({
      seed: 5,
      count: 800,
      level: 3,
      carry: (i) => 1.4 - (0.5 * Math.floor(i / 200)) / 3,
      when: (i) => monday + Math.floor(i / 200) * 7 * 86400000 + (i % 200) * 2400000,
    }),
  );
  assert.equal(
    trendSentence('+', trend(weeks, '+'), new Date(2026, 11, 24).getTime()),
    'Per carry: 1.4 s (1.3 to 1.5) in the week of 30 November, 0.9 s (0.9 to 1.0) this week.',
  );
});
