// Where your time goes (web/site/progress/analysis.js) on fixed answers and on made-up players:
// carries and borrows, the kinds of mistakes, the summaries and their merging and checking, the
// fit and how sure it is, the digit pairs marked beyond chance, the weeks and what to practise.
//
//     node web/tests/test_analysis.mjs
import assert from 'node:assert/strict';
import test from 'node:test';
import { serialize } from 'node:v8';

import {
  FIT_LEAST,
  PAIR_LEAST,
  SUMMARY_VERSION,
  WEEK_LEAST,
  advice,
  analyse,
  carries,
  checkSummary,
  dayOf,
  merge,
  mistake,
  pairs,
  summarise,
  tPoint,
  trend,
  twoSided,
  weekOf,
} from '../site/progress/analysis.js';
import { carriesOf, player } from './support/players.mjs';

const NINES = '999999999999999999';

// [x, operator, y, carries or borrows]
const CARRIES = [
  ['99', '+', '1', 2],
  ['57', '+', '68', 2],
  ['12', '+', '13', 0],
  ['5', '+', '98', 2],
  ['98', '+', '5', 2],
  [NINES, '+', NINES, 18],
  [NINES, '+', '1', 18],
  ['123456789012345678', '+', '111111111111111111', 2],
  ['1000', '-', '1', 3],
  ['1', '-', '1000', 3],
  ['52', '-', '17', 1],
  ['17', '-', '52', 1],
  ['5', '-', '12', 1],
  ['5', '-', '98', 0],
  ['100000000000000000', '-', NINES, 0],
  ['0', '-', '0', 0],
];
test('carries of sums and borrows of differences, the larger operand minus the smaller', () => {
  for (const [x, operator, y, count] of CARRIES) {
    assert.equal(carries(x, operator, y).count, count, `${x} ${operator} ${y}`);
    assert.equal(carriesOf(x, operator, y), count, `the tests' own count of ${x} ${operator} ${y}`);
  }
  assert.deepEqual(carries('57', '+', '68').into, [false, true, true]);
  assert.deepEqual(carries('52', '-', '17').into, [false, true, false]);
});

const answer = (x, operator, y, given) => {
  const result = String(operator === '+' ? BigInt(x) + BigInt(y) : BigInt(x) - BigInt(y));
  return { x, operator, y, given, result, verdict: given === result ? 'right' : 'wrong' };
};

// [x, operator, y, given, column from the units or null, kind], or null for no mistake
const MISTAKES = [
  ['57', '+', '68', '115', 1, 'missed'],
  ['57', '+', '68', '25', 2, 'missed'],
  ['12', '+', '13', '35', 1, 'extra'],
  ['57', '+', '68', '135', 1, 'other'],
  ['52', '-', '17', '45', 1, 'missed'],
  ['17', '-', '52', '-45', 1, 'missed'],
  ['17', '-', '52', '35', null, 'sign'],
  ['17', '-', '58', '-31', 1, 'extra'],
  ['17', '-', '52', '-25', 1, 'other'],
  ['58', '-', '17', '31', 1, 'extra'],
  ['58', '-', '17', '-31', 1, 'other'],
  ['52', '-', '17', '-45', 1, 'other'],
  ['5', '-', '8', '3', null, 'sign'],
  [NINES, '+', NINES, '1999999999999999988', 1, 'missed'],
  [NINES, '+', NINES, '1999999999999999978', 1, 'other'],
  [NINES, '+', NINES, '999999999999999998', 18, 'missed'],
  ['7', '+', '5', '', null, null],
  ['7', '+', '5', '12', null, null],
  ['7', '+', '5', '2', 1, 'missed'],
  ['7', '+', '5', '112', 2, 'extra'],
  ['7', '+', '5', '212', 2, 'other'],
  ['7', '+', '98', '5', 2, 'missed'],
  ['2', '+', '3', '105', 2, 'extra'],
  ['0', '-', '10', '0', 1, 'other'],
];
test('where a wrong answer first differs, and the kind of slip', () => {
  for (const [x, operator, y, given, column, kind] of MISTAKES) {
    const found = mistake(answer(x, operator, y, given));
    assert.deepEqual(
      found,
      kind === null ? null : { column, kind },
      `${x} ${operator} ${y} answered ${JSON.stringify(given)}`,
    );
  }
});

test('digit pairs are those of the columns where both operands have a digit', () => {
  assert.deepEqual(pairs('123', '45'), [
    [3, 5],
    [2, 4],
  ]);
  assert.deepEqual(pairs('5', '98'), [[5, 8]]);
});

test('local days and the Monday of their week', () => {
  assert.equal(dayOf(new Date(2026, 0, 5, 0, 0, 0).getTime()), '2026-01-05');
  assert.equal(dayOf(new Date(2026, 11, 31, 23, 59, 59).getTime()), '2026-12-31');
  // [day, Monday of its week]
  for (const [day, monday] of [
    ['2026-12-07', '2026-12-07'],
    ['2026-12-13', '2026-12-07'],
    ['2026-12-12', '2026-12-07'],
    ['2027-01-01', '2026-12-28'],
    ['2026-03-01', '2026-02-23'],
  ])
    assert.equal(weekOf(day), monday, day);
});

test('the chance beyond a normal z, and the points of t', () => {
  // [z, chance on either side]
  for (const [z, chance] of [
    [0, 1],
    [1, 0.3173105],
    [-1.959964, 0.05],
    [3, 0.0026998],
    [5, 5.733e-7],
  ])
    assert.ok(Math.abs(twoSided(z) / chance - 1) < 2e-5, `z ${z}: ${twoSided(z)}`);
  // [degrees of freedom, 97.5 % point]
  for (const [df, point] of [
    [5, 2.5706],
    [10, 2.2281],
    [17, 2.1098],
    [30, 2.0423],
    [1000, 1.9623],
  ])
    assert.ok(Math.abs(tPoint(df) - point) < 0.004, `df ${df}: ${tPoint(df)}`);
});

// Fixed answers, one by one: [x, operator, y, given, seconds, verdict, firstKey]
const when = new Date(2026, 11, 1, 9).getTime();
const fixed = (rows) =>
  rows.map(([x, operator, y, given, seconds, verdict, firstKey = null], i) => ({
    when: when + i * 1000,
    level: 2,
    hard: 7,
    display: 'h',
    ...answer(x, operator, y, given),
    seconds,
    firstKey,
    ...(verdict ? { verdict } : {}),
  }));

test('the views of fixed answers', () => {
  const found = analyse(
    summarise(
      fixed([
        ['57', '+', '68', '125', '3.00', null, 0.5],
        ['12', '+', '13', '25', '1.00', null, 0.5],
        ['12', '+', '13', '25', '1.10', null, 0.75],
        ['12', '+', '13', '25', '1.24', null],
        ['57', '+', '68', '115', '2.00'],
        ['7', '+', '5', '', '2.00'],
        ['7', '+', '5', '-2', '2.00'],
        ['9', '+', '9', '18', '70.00', 'overtime'],
        ['9', '+', '9', '18', '4.37'],
        ['9', '+', '9', '18', '4.60'],
        ['5', '-', '8', '3', '2.00'],
      ]),
    ),
    '+',
  );
  assert.deepEqual(
    [found.count, found.right, found.wrong, found.overtime, found.inTime],
    [10, 6, 3, 1, 6],
  );
  assert.deepEqual(found.byDigits, [
    { digits: 1, count: 5, right: 2, wrong: 2, overtime: 1, median: 4.495 },
    { digits: 2, count: 5, right: 4, wrong: 1, overtime: 0, median: 1.17 },
  ]);
  // Medians are those of 0.05 s bins, each at its middle: 1.00 to 1.04 s reads 1.02 s.
  assert.deepEqual(found.byCarries, [
    { digits: 1, carries: 1, count: 5, inTime: 2, median: 4.495 },
    { digits: 2, carries: 0, count: 3, inTime: 3, median: 1.12 },
    { digits: 2, carries: 2, count: 2, inTime: 1, median: 3.02 },
  ]);
  assert.deepEqual(found.mistakes, {
    count: 2,
    kinds: { missed: 1, extra: 0, sign: 0, other: 1 },
    columns: [[1, 2]],
  });
  const { count, thinking, typing } = found.split;
  assert.equal(count, 3);
  assert.ok(Math.abs(thinking.value - 1.75 / 3) < 1e-12, thinking.value);
  assert.ok(Math.abs(typing.value - 3.35 / 3) < 1e-12, typing.value);
  // The spread of the thinking times 0.50, 0.50 and 0.75, over the root of 3, by t at 2.
  const spread = Math.sqrt(0.0625 / 3 / 3);
  assert.ok(Math.abs(thinking.low - (0.5833333 - tPoint(2) * spread)) < 1e-6, thinking.low);
  assert.ok(Math.abs(thinking.high - (0.5833333 + tPoint(2) * spread)) < 1e-6, thinking.high);
  assert.deepEqual(found.latest, { when: when + 9000, level: 2, hard: 7 });
  // The median by digits takes the times of every number of carries together, in order.
  const mixedCarries = analyse(
    summarise(
      fixed([
        ['1', '+', '2', '3', '5.00'],
        ['5', '+', '7', '12', '1.00'],
        ['6', '+', '7', '13', '2.00'],
      ]),
    ),
    '+',
  );
  assert.equal(mixedCarries.byDigits[0].median, 2.02);
  // A cell with no right answer in time has no median.
  const missed = analyse(summarise(fixed([['2', '+', '3', '6', '2.00']])), '+');
  assert.deepEqual(missed.byCarries, [
    { digits: 1, carries: 0, count: 1, inTime: 0, median: null },
  ]);
  assert.equal(missed.byDigits[0].median, null);
  // By digits of the larger number, whichever it is.
  const longer = fixed([
    ['5', '+', '98', '103', '1.00'],
    ['98', '+', '5', '103', '1.00'],
  ]);
  assert.deepEqual(
    analyse(summarise(longer), '+').byDigits.map((r) => [r.digits, r.count]),
    [[2, 2]],
  );
  // A pair met twice counts alike wherever its columns lie: 171 + 151 meets 1 + 1 in the units
  // and hundreds, 117 + 115 in the tens and hundreds, with the same digits and carries.
  assert.deepEqual(
    summarise(fixed([['171', '+', '151', '322', '1.00']])).ops['+'].gram,
    summarise(fixed([['117', '+', '115', '232', '1.00']])).ops['+'].gram,
  );
  // Of answers kept at the same moment, the last kept is the newest.
  const same = fixed([
    ['7', '+', '5', '12', '1.00'],
    ['7', '+', '5', '12', '1.00'],
  ]).map((a, i) => ({ ...a, when, hard: 10 + i }));
  assert.equal(analyse(summarise(same), '+').latest.hard, 11);
  assert.equal(analyse(merge(same.map((a) => summarise([a]))), '+').latest.hard, 11);
  assert.equal(found.fit, null, `fewer than ${FIT_LEAST} right answers in time`);
  assert.ok(found.pairs.cells.every((c) => c.effect === null && c.mark === null));
  assert.deepEqual(
    found.pairs.cells.filter((c) => c.count).map((c) => [c.first, c.second, c.count]),
    [
      [1, 1, 3],
      [2, 3, 3],
      [5, 6, 1],
      [7, 8, 1],
      [9, 9, 2],
    ],
  );
  // One answer with a first key: its own times, with nothing to tell how sure.
  const alone = analyse(summarise(fixed([['5', '-', '8', '-3', '2.00', null, 0.5]])), '-');
  assert.deepEqual(
    [alone.split.thinking, alone.split.typing].map((c) => [c.value, c.low, c.high]),
    [
      [0.5, 0.5, 0.5],
      [1.5, 1.5, 1.5],
    ],
  );
  const other = analyse(summarise(fixed([['5', '-', '8', '3', '2.00']])), '-');
  assert.equal(other.count, 1);
  assert.equal(other.split, null);
  assert.equal(analyse(summarise(fixed([['5', '-', '8', '-3', '2.00']])), '+'), null);
});

// The least-squares fit worked out in the test's own way: Cramer's rule on the normal equations.
function reference(points) {
  const s = Array.from({ length: 4 }, () => new Array(4).fill(0));
  for (const p of points) {
    const v = [1, p.digits, p.carries, p.seconds];
    for (let i = 0; i < 4; i++) for (let j = 0; j < 4; j++) s[i][j] += v[i] * v[j];
  }
  const m = s.slice(0, 3).map((row) => row.slice(0, 3));
  const det = (a) =>
    a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
    a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
    a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  const whole = det(m);
  const solve = (r) =>
    [0, 1, 2].map((k) => det(m.map((row, i) => row.map((v, j) => (j === k ? r[i] : v)))) / whole);
  const coef = solve([s[0][3], s[1][3], s[2][3]]);
  let rss = 0;
  for (const p of points)
    rss += (p.seconds - coef[0] - coef[1] * p.digits - coef[2] * p.carries) ** 2;
  const variance = rss / (points.length - 3);
  const inverse = [0, 1, 2].map((k) => solve([0, 1, 2].map((i) => +(i === k))));
  const spread = [0, 1, 2].map((k) => Math.sqrt(variance * inverse[k][k]));
  // One more carry with one more digit.
  const both = Math.sqrt(variance * (inverse[1][1] + inverse[2][2] + 2 * inverse[1][2]));
  return { coef, spread, both };
}

test('the fit gives the costs that made the times, and how sure each is', () => {
  // [start, digit, carry, level]
  for (const [start, digit, carry, level] of [
    [0.8, 0.3, 1.5, 4],
    [2, 0.05, 0.4, 6],
    [0.5, 1.1, 0.2, 3],
  ]) {
    const answers = player({ seed: 11, count: 400, level, start, digit, carry, noise: 0.4 });
    const fit = analyse(summarise(answers), '+').fit;
    const points = answers.map((a) => ({
      digits: a.result.length,
      carries: carriesOf(a.x, '+', a.y),
      seconds: Number(a.seconds),
    }));
    const want = reference(points);
    const t = tPoint(answers.length - 3);
    assert.ok(fit.apart);
    assert.equal(fit.count, 400);
    assert.equal(fit.together, null);
    [fit.start, fit.digit, fit.carry].forEach((cost, k) => {
      const truth = [start, digit, carry][k];
      const what = `${['start', 'digit', 'carry'][k]} of ${[start, digit, carry]}`;
      assert.ok(Math.abs(cost.estimate - want.coef[k]) < 1e-6, `${what}: ${cost.estimate}`);
      assert.ok(Math.abs(cost.spread - want.spread[k]) < 1e-6, `${what}: ${cost.spread}`);
      assert.ok(Math.abs(cost.low - (want.coef[k] - t * want.spread[k])) < 1e-6, what);
      assert.ok(Math.abs(cost.high - (want.coef[k] + t * want.spread[k])) < 1e-6, what);
      assert.ok(cost.low < truth && truth < cost.high, `${what}: ${cost.low} to ${cost.high}`);
      assert.equal(cost.clear, cost.low > 0);
      assert.equal(cost.value, cost.estimate);
    });
  }
});

test('made-up player slow on three pairs among 6,000 answers: exactly those are marked', () => {
  const slow = { 78: 0.8, 87: 0.8, 69: 0.8 };
  const found = analyse(
    summarise(player({ seed: 2, count: 6000, level: 3, slow, noise: 0.5 })),
    '+',
  );
  assert.deepEqual(
    found.pairs.slow.map((c) => c.first * 10 + c.second),
    [78, 69, 87],
  );
  assert.deepEqual(found.pairs.fast, []);
  for (const cell of found.pairs.cells) {
    const i = cell.first * 10 + cell.second;
    assert.equal(cell.mark, slow[i] ? 'slow' : null, `${i}`);
    assert.ok(cell.count > 50 && cell.low < cell.effect && cell.effect < cell.high, `${i}`);
    // Each pair's own cost, not a share of the slow pairs' it meets in the same problems.
    assert.ok(Math.abs(cell.effect - (slow[i] ?? 0)) < 0.2, `${i}: ${cell.effect}`);
  }
  // Beside the pairs, the fit's own terms cost what made the times.
  const { terms } = found.pairs;
  assert.deepEqual(Object.keys(terms), ['start', 'digit', 'carry']);
  for (const [name, truth] of [
    ['start', 1],
    ['digit', 0.3],
    ['carry', 1],
  ])
    assert.ok(terms[name].low < truth && truth < terms[name].high, `${name}: ${terms[name].value}`);
  const sorted = found.pairs.slow.map((c) => c.effect);
  assert.deepEqual(
    sorted,
    [...sorted].sort((p, q) => q - p),
  );
  assert.equal(found.pairs.least, PAIR_LEAST);
});

test('made-up player fast on two pairs: those are marked fast, the fastest first', () => {
  const fast = { 55: -0.5, 66: -0.8 };
  const found = analyse(summarise(player({ seed: 41, count: 3000, level: 1, slow: fast })), '+');
  assert.deepEqual(
    found.pairs.fast.map((c) => [c.first * 10 + c.second, c.mark]),
    [
      [66, 'fast'],
      [55, 'fast'],
    ],
  );
  assert.deepEqual(found.pairs.slow, []);
});

test('made-up player with no slow pair: none is marked', () => {
  // [level, seed, answers]
  for (const [level, seed, count] of [
    [3, 3, 6000],
    [1, 4, 3000],
    [2, 5, 3000],
  ]) {
    const found = analyse(summarise(player({ seed, count, level, noise: 0.5 })), '+');
    assert.deepEqual(
      found.pairs.cells.filter((c) => c.mark),
      [],
      `level ${level}`,
    );
    assert.ok(found.pairs.cells.every((c) => c.effect !== null));
  }
});

test('a pair shows from its first few meetings, pulled toward the fit', () => {
  // One pair met far slower, twice, then a third time: it shows only then, and less than its
  // own mean above the fit.
  const base = player({ seed: 6, count: 60, level: 1 }).filter((a) => a.x + a.y !== '99');
  const nines = (n) =>
    Array.from({ length: n }, (_, i) => ({
      ...fixed([['9', '+', '9', '18', '9.00']])[0],
      when: i,
    }));
  const twice = analyse(summarise([...base, ...nines(2)]), '+').pairs.cells[99];
  assert.deepEqual([twice.count, twice.effect], [2, null]);
  const thrice = analyse(summarise([...base, ...nines(3)]), '+').pairs.cells[99];
  assert.equal(thrice.count, 3);
  assert.ok(thrice.effect > 1 && thrice.effect < 5, thrice.effect);
});

test('level-1 sums only: digits and carries are not told apart', () => {
  const fit = analyse(
    summarise(player({ seed: 1, count: 200, level: 1, start: 1, digit: 0.25, carry: 1 })),
    '+',
  ).fit;
  assert.deepEqual([fit.apart, fit.why, fit.digit, fit.carry], [false, 'level', null, null]);
  // One more carry brings one more digit: together they cost what made the times.
  assert.ok(fit.together.low < 1.25 && 1.25 < fit.together.high && fit.together.clear);
  assert.ok(fit.start.low < 1.25 && 1.25 < fit.start.high);
  // The same at level 3, from too few answers to tell the two apart: more answers would.
  const few = analyse(
    summarise(
      player({ seed: 13, count: 25, level: 3, start: 1, digit: 0.5, carry: 0.5, noise: 0.6 }),
    ),
    '+',
  ).fit;
  assert.deepEqual([few.apart, few.why, few.digit, few.carry], [false, 'few', null, null]);
  assert.ok(few.together.clear);
  const fewAnswers = player({
    seed: 13,
    count: 25,
    level: 3,
    start: 1,
    digit: 0.5,
    carry: 0.5,
    noise: 0.6,
  });
  const want = reference(
    fewAnswers.map((a) => ({
      digits: a.result.length,
      carries: carriesOf(a.x, '+', a.y),
      seconds: Number(a.seconds),
    })),
  );
  assert.ok(Math.abs(few.together.estimate - want.coef[1] - want.coef[2]) < 1e-9);
  assert.ok(Math.abs(few.together.spread - want.both) < 1e-9, few.together.spread);
  assert.ok(Math.abs(few.together.high - few.together.estimate - tPoint(22) * want.both) < 1e-9);
});

// Twenty or more answers timed by `seconds` of [x, y], each right.
const timedSums = (pairsOf, seconds) =>
  fixed(
    pairsOf.map(([x, y]) => [String(x), '+', String(y), String(x + y), seconds(x, y).toFixed(2)]),
  );
test('only what varies is fitted; exact times fit exactly', () => {
  const range = (from, to) => Array.from({ length: to - from }, (_, i) => from + i);
  // Two-digit sums below 100: the digits never vary, the carries do.
  const twoDigits = range(10, 35).map((x) => [x, x + 17]);
  const timeOf = (x, y) => 1 + 0.5 * carriesOf(String(x), '+', String(y));
  const onlyCarries = analyse(summarise(timedSums(twoDigits, timeOf)), '+').fit;
  assert.deepEqual(
    [onlyCarries.apart, onlyCarries.digit, onlyCarries.together],
    [true, null, null],
  );
  assert.ok(Math.abs(onlyCarries.carry.estimate - 0.5) < 1e-9 && onlyCarries.carry.spread < 1e-6);
  assert.ok(Math.abs(onlyCarries.start.estimate - 1) < 1e-9, onlyCarries.start.estimate);
  // Sums without a carry, of one digit or two: the carries never vary, the digits do.
  const noCarry = range(0, 24).map((i) => [i % 5, (i % 2) * 10 + Math.floor(i / 5)]);
  const byDigits = (x, y) => 0.7 + 0.25 * String(x + y).length;
  const onlyDigits = analyse(summarise(timedSums(noCarry, byDigits)), '+').fit;
  assert.deepEqual([onlyDigits.apart, onlyDigits.carry], [true, null]);
  assert.ok(Math.abs(onlyDigits.digit.estimate - 0.25) < 1e-9, onlyDigits.digit.estimate);
  assert.ok(Number.isFinite(onlyDigits.digit.spread) && onlyDigits.digit.spread < 1e-6);
  // Times the fit explains to the hundredth leave no pair beyond chance.
  assert.ok(
    analyse(summarise(timedSums(twoDigits, timeOf)), '+').pairs.cells.every((c) => !c.mark),
  );
  // Exactly FIT_LEAST answers fit; one fewer does not.
  assert.equal(
    analyse(summarise(timedSums(noCarry.slice(0, FIT_LEAST), byDigits)), '+').fit.count,
    FIT_LEAST,
  );
  assert.equal(
    analyse(summarise(timedSums(noCarry.slice(0, FIT_LEAST - 1), byDigits)), '+').fit,
    null,
  );
});

test('30 level-1 differences: one figure, no borrow and no digit to fit, nothing undefined', () => {
  const found = analyse(summarise(player({ seed: 1, count: 30, level: 1, operator: '-' })), '-');
  const { fit } = found;
  assert.deepEqual(
    [fit.apart, fit.why, fit.digit, fit.carry, fit.together],
    ['false', 'same', null, null, null].map((v) => (v === 'false' ? false : v)),
  );
  for (const v of Object.values(fit.start)) assert.ok(typeof v === 'boolean' || Number.isFinite(v));
  assert.ok(fit.start.low < 1.3 && 1.3 < fit.start.high);
  for (const cell of found.pairs.cells)
    for (const v of [cell.effect, cell.low, cell.high]) assert.ok(v === null || Number.isFinite(v));
});

test('a noisy player whose plain fit is below 0: nothing below 0 is shown', () => {
  const fit = analyse(
    summarise(player({ seed: 3, count: 40, level: 2, start: 1, digit: 0, carry: 1, noise: 1.5 })),
    '+',
  ).fit;
  assert.ok(fit.apart);
  assert.ok(fit.digit.estimate < 0 && fit.digit.estimate + 1.96 * fit.digit.spread > 0);
  assert.deepEqual([fit.digit.value, fit.digit.low, fit.digit.clear], [0, 0, false]);
  assert.ok(fit.digit.high > 0);
  // An interval wholly below 0 shows as nothing at all.
  const below = analyse(
    summarise(
      player({ seed: 8, count: 400, level: 4, start: 5, digit: -0.5, carry: 1, noise: 0.2 }),
    ),
    '+',
  ).fit;
  assert.deepEqual([below.digit.value, below.digit.low, below.digit.high], [0, 0, 0]);
  assert.ok(below.digit.estimate < -0.4 && below.carry.clear);
});

test('four weeks of a per-carry cost falling: the weeks and the change beyond chance', () => {
  const monday = new Date(2026, 10, 30, 12).getTime();
  const answers = player({
    seed: 5,
    count: 820,
    level: 3,
    carry: (i) => 1.4 - (0.5 * Math.floor(i / 200)) / 3,
    // 200 answers a week, from Monday 30 November; and 20 in a week of too few.
    when: (i) =>
      i < 800
        ? monday + Math.floor(i / 200) * 7 * 86400000 + (i % 200) * 2400000
        : monday - 7 * 86400000,
  });
  const found = trend(summarise(answers), '+');
  assert.equal(found.least, WEEK_LEAST);
  assert.deepEqual(
    found.weeks.map((w) => [w.start, w.count]),
    [
      ['2026-11-30', 200],
      ['2026-12-07', 200],
      ['2026-12-14', 200],
      ['2026-12-21', 200],
    ],
  );
  const perCarry = found.weeks.map((w) => w.fit.carry.estimate);
  perCarry.forEach((c, i) =>
    assert.ok(Math.abs(c - (1.4 - (0.5 * i) / 3)) < 0.1, `week ${i}: ${c}`),
  );
  const { change } = found;
  assert.equal(change.cost, 'carry');
  assert.deepEqual([change.first.start, change.latest.start], ['2026-11-30', '2026-12-21']);
  assert.equal(change.first.value, found.weeks[0].fit.carry.value);
  assert.equal(change.latest.high, found.weeks[3].fit.carry.high);
  assert.ok(change.beyond);
  assert.ok(Math.abs(change.difference.value - (perCarry[3] - perCarry[0])) < 1e-12);
  assert.ok(change.difference.low < -0.5 + 0.1 && change.difference.high < 0);
  const side =
    1.959964 * Math.hypot(found.weeks[0].fit.carry.spread, found.weeks[3].fit.carry.spread);
  assert.ok(Math.abs(change.difference.high - change.difference.value - side) < 1e-12);

  // The same cost each week: no change is claimed.
  const flat = trend(
    summarise(
      player({
        ...{ seed: 9, count: 400, level: 3 },
        when: (i) => monday + Math.floor(i / 200) * 7 * 86400000,
      }),
    ),
    '+',
  );
  assert.deepEqual([flat.weeks.length, flat.change.beyond], [2, false]);
  // One week is not a trend; no answer of the operator, no weeks.
  assert.equal(trend(summarise(answers.slice(0, 200)), '+').change, null);
  assert.deepEqual(trend(summarise(answers), '-'), { least: WEEK_LEAST, weeks: [], change: null });
});

test('the weeks compare what both can tell: carries with their digits at level 1', () => {
  const monday = new Date(2026, 10, 30, 12).getTime();
  const answers = player({
    seed: 12,
    count: 400,
    level: (i) => (i < 200 ? 1 : 3),
    when: (i) => monday + Math.floor(i / 200) * 7 * 86400000,
  });
  const found = trend(summarise(answers), '+');
  assert.equal(found.weeks[0].fit.apart, false);
  assert.equal(found.change.cost, 'start');
  const together = trend(
    summarise(
      player({
        seed: 12,
        count: 400,
        level: 1,
        when: (i) => monday + Math.floor(i / 200) * 7 * 86400000,
      }),
    ),
    '+',
  );
  assert.equal(together.change.cost, 'together');
});

const mixed = () => [
  ...player({ seed: 21, count: 300, level: 2, wrongEvery: 7 }),
  ...player({
    seed: 22,
    count: 300,
    level: 5,
    operator: '-',
    when: (i) => new Date(2026, 11, 3 + (i % 9), 8).getTime() + i,
  }),
  ...fixed([
    ['9', '+', '9', '18', '61.00', 'overtime'],
    ['57', '+', '68', '115', '2.00'],
    ['17', '-', '52', '45', '2.00'],
    ['17', '-', '52', '35', '2.00'],
    ['7', '+', '5', '12', '60.00'],
  ]),
];

test('summaries add up: the merge of the parts is the summary of the whole', () => {
  const all = mixed();
  const whole = summarise(all);
  assert.equal(whole.version, SUMMARY_VERSION);
  assert.ok(checkSummary(whole));
  // [where the answers are cut]
  for (const cuts of [[1], [100, 299, 301, 450], [300], [all.length - 2]]) {
    const bounds = [0, ...cuts, all.length];
    const parts = bounds.slice(1).map((end, i) => summarise(all.slice(bounds[i], end)));
    const merged = merge(parts);
    assert.deepEqual(merged, whole, `cut at ${cuts}`);
    assert.ok(checkSummary(merged));
    // The stored copy of a summary, as IndexedDB gives it back, is as sound.
    assert.ok(checkSummary(structuredClone(merged)));
    assert.deepEqual(merge([merge(parts.slice(0, 1)), merge(parts.slice(1))]), whole);
  }
  // Order does not matter, but for the newest answer's setup, taken from the latest.
  const reversed = merge([summarise(all.slice(0, 300)), summarise(all.slice(300))].reverse());
  assert.deepEqual(reversed, whole);
  assert.deepEqual(merge([summarise(all.slice(0, 300))]).ops['-'], null);
  assert.deepEqual(
    analyse(whole, '+'),
    analyse(merge([summarise(all.slice(0, 150)), summarise(all.slice(150))]), '+'),
  );
});

// Spoils one value of a sound summary. [what, change]
const SPOILT = [
  ['another version', (s) => (s.version = SUMMARY_VERSION + 1)],
  ['no operators', (s) => delete s.ops],
  ['no answers at all', (s) => (s.ops = { '+': null, '-': null })],
  ['a third operator', (s) => (s.ops['*'] = null)],
  ['an operator missing', (s) => delete s.ops['-']],
  ['a part not an object', (s) => (s.ops['+'] = 5)],
  ['cells of another kind', (s) => (s.ops['+'].cells = Float64Array.from(s.ops['+'].cells))],
  ['cells one short', (s) => (s.ops['+'].cells = s.ops['+'].cells.slice(1))],
  ['no answer in a part', (s) => s.ops['+'].cells.fill(0)],
  ['levels one short', (s) => (s.ops['+'].levels = s.ops['+'].levels.slice(1))],
  ['levels not adding up', (s) => s.ops['+'].levels[3]++],
  ['latest of another kind', (s) => (s.ops['+'].latest = [...s.ops['+'].latest])],
  ['latest time not finite', (s) => (s.ops['+'].latest[0] = NaN)],
  ['latest time out of range', (s) => (s.ops['+'].latest[0] = 9e15)],
  ['latest level 0', (s) => (s.ops['+'].latest[1] = 0)],
  ['latest level in part', (s) => (s.ops['+'].latest[1] = 2.5)],
  ['latest hard in part', (s) => (s.ops['+'].latest[2] = 1.5)],
  ['keyed one short', (s) => (s.ops['+'].keyed = s.ops['+'].keyed.slice(1))],
  ['keyed negative', (s) => (s.ops['+'].keyed[1] = -1)],
  ['keyed in part', (s) => (s.ops['+'].keyed[2] += 0.5)],
  ['keyed more than the right', (s) => (s.ops['+'].keyed[0] = 1e6)],
  ['thinking longer than the time', (s) => (s.ops['+'].keyed[1] = s.ops['+'].keyed[2] + 1)],
  ['times beyond the longest', (s) => (s.ops['+'].keyed[2] = 6001 * s.ops['+'].keyed[0])],
  ['thinking squares too large', (s) => (s.ops['+'].keyed[3] = 6001 * s.ops['+'].keyed[1])],
  [
    'typing squares too large',
    (s) => (s.ops['+'].keyed[4] = 6001 * (s.ops['+'].keyed[2] - s.ops['+'].keyed[1])),
  ],
  ['numbered not whole', (s) => (s.ops['+'].numbered = 0.5)],
  ['numbered negative', (s) => (s.ops['+'].numbered = -1)],
  ['numbered beyond the wrong', (s) => (s.ops['-'].numbered = 1000)],
  ['kinds not adding up', (s) => s.ops['+'].kinds[0]++],
  ['kinds one short', (s) => (s.ops['+'].kinds = s.ops['+'].kinds.slice(1))],
  ['columns not adding up', (s) => s.ops['+'].columns[5]++],
  ['columns one short', (s) => (s.ops['+'].columns = s.ops['+'].columns.slice(1))],
  ['histogram keys not a typed array', (s) => (s.ops['+'].histKeys = [...s.ops['+'].histKeys])],
  ['histogram counts one short', (s) => (s.ops['+'].histCounts = s.ops['+'].histCounts.slice(1))],
  ['histogram not adding up', (s) => s.ops['+'].histCounts[0]++],
  [
    'histogram count 0',
    (s) => {
      const p = s.ops['+'];
      p.histKeys = Uint32Array.from([...p.histKeys, 19 * 20 * 1201 - 1]);
      p.histCounts = Uint32Array.from([...p.histCounts, 0]);
    },
  ],
  [
    'histogram key out of range',
    (s) => (s.ops['+'].histKeys[s.ops['+'].histKeys.length - 1] = 19 * 20 * 1201),
  ],
  ['histogram keys out of order', (s) => s.ops['+'].histKeys.reverse()],
  ['histogram keys twice', (s) => (s.ops['+'].histKeys[1] = s.ops['+'].histKeys[0])],
  ['gram one short', (s) => (s.ops['+'].gram = s.ops['+'].gram.slice(1))],
  ['gram not finite', (s) => (s.ops['+'].gram[200] = Infinity)],
  ['gram negative', (s) => (s.ops['+'].gram[5000] = -1)],
  ['gram in part', (s) => (s.ops['+'].gram[5000] += 0.5)],
  ['gram count not the right', (s) => s.ops['+'].gram[0]++],
  ['digits fewer than one', (s) => (s.ops['+'].gram[1] = 10)],
  ['digits too many', (s) => (s.ops['+'].gram[1] = 21 * s.ops['+'].gram[0])],
  ['carries too many', (s) => (s.ops['+'].gram[2] = 20 * s.ops['+'].gram[0])],
  ['times too long', (s) => (s.ops['+'].gram[103] = 6001 * s.ops['+'].gram[0])],
  ['times too long squared', (s) => (s.ops['+'].gram[5459] = 6000 * 6001 * s.ops['+'].gram[0])],
  // digits by carries, beyond what the digits' and carries' own squares allow
  ['sums beyond their squares', (s) => (s.ops['+'].gram[105] *= 100)],
  [
    'pairs too many, each within its own square',
    (s) => {
      const g = s.ops['+'].gram;
      g[3] = 20 * g[0]; // pair 0 + 0 met 20 times an answer
      g[309] = 400 * g[0];
    },
  ],
  ['days not a list', (s) => (s.ops['+'].days = {})],
  ['day sums one short', (s) => (s.ops['+'].daySums = s.ops['+'].daySums.slice(1))],
  ['day sums in part', (s) => (s.ops['+'].daySums[3] += 0.5)],
  ['a day not a day', (s) => (s.ops['+'].days[0] = '2026-13-01')],
  ['a day not text', (s) => (s.ops['+'].days[0] = 20261201)],
  ['days out of order', (s) => s.ops['-'].days.reverse()],
  ['a day twice', (s) => (s.ops['-'].days[1] = s.ops['-'].days[0])],
  [
    'a day without answers',
    (s) => {
      const p = s.ops['-'];
      p.daySums[10] += p.daySums[0];
      p.daySums.fill(0, 0, 10);
    },
  ],
  ['days not adding up', (s) => s.ops['+'].daySums[0]++],
];
test('a chunk of 5,000 answers is summed into a few dozen kilobytes', () => {
  const answers = player({ seed: 40, count: 5000, level: 18, wrongEvery: 5 });
  const stored = serialize(summarise(answers)).length;
  assert.ok(stored < 64 * 1024, `${stored} bytes`);
});

test('checkSummary takes what summarise and merge make, and nothing out of range', () => {
  const sound = summarise(mixed());
  assert.ok(checkSummary(sound));
  for (const [what, spoil] of SPOILT) {
    const copy = structuredClone(sound);
    spoil(copy);
    assert.equal(checkSummary(copy), false, what);
  }
  for (const stored of [null, undefined, 7, 'summary', [], {}])
    assert.equal(checkSummary(stored), false);
  // The operators in either order.
  const turned = structuredClone(sound);
  turned.ops = { '-': turned.ops['-'], '+': turned.ops['+'] };
  assert.ok(checkSummary(turned));
  // Gaps on either side of a sound value.
  const edge = structuredClone(sound);
  edge.ops['+'].latest[2] = -5; // the game lowers hard no further than 1, but a round may log it
  assert.ok(checkSummary(edge));
  assert.ok(checkSummary(summarise(fixed([['7', '+', '5', '12', '60.00']]))));
  // The largest an answer holds: 19-digit operands, 19 carries and pairs, a 20-digit result, the
  // longest time, its first key at either end.
  const NINETEEN = '9'.repeat(19);
  const largest = fixed([
    [NINETEEN, '+', NINETEEN, '1' + '9'.repeat(18) + '8', '60.00', null, 60],
    [NINETEEN, '+', NINETEEN, '1' + '9'.repeat(18) + '8', '60.00', null, 0],
  ]);
  assert.ok(checkSummary(summarise(largest)));
  assert.ok(checkSummary(merge([summarise(largest), summarise(largest)])));
  // The least: level 1, results of one digit.
  assert.ok(
    checkSummary(summarise(fixed([['2', '+', '3', '5', '1.00']]).map((a) => ({ ...a, level: 1 })))),
  );
  // Levels past 18, which the game reaches holding its numbers at 18 digits, count as one.
  const high = fixed([['7', '+', '5', '12', '1.00']]).map((a) => ({ ...a, level: 40 }));
  assert.ok(checkSummary(summarise([...high, ...high])));
  // Answers summed in any order of time.
  assert.ok(checkSummary(summarise(mixed().reverse())));
  // Every first key at the time itself, or past it; a right answer in time past the longest
  // limit, which no game makes, counted at the limit.
  assert.ok(checkSummary(summarise(fixed([['7', '+', '5', '12', '3.00', null, 3]]))));
  assert.ok(checkSummary(summarise(fixed([['7', '+', '5', '12', '3.00', null, 4]]))));
  const late = summarise(fixed([['7', '+', '5', '12', '75.00', null, 70]]));
  assert.ok(checkSummary(late));
  assert.deepEqual(analyse(late, '+').byDigits[0].median, 60.02);
  assert.equal(analyse(late, '+').split.thinking.value, 60);
  assert.ok(checkSummary(summarise(player({ count: 30, level: 18, digit: 3, carry: 0 }))));
});

// [what, answers, operator, kind, level]
const ADVICE = [
  ['carries at level 1', player({ seed: 31, count: 300, level: 1, hard: 9 }), '+', 'carries', 2],
  [
    'borrows at level 2',
    player({ seed: 32, count: 300, level: 2, operator: '-', digit: 0, carry: 1.5, hard: 3 }),
    '-',
    'carries',
    3,
  ],
  [
    'long numbers at level 18',
    player({ seed: 33, count: 300, level: 18, digit: 0.8, carry: 0, noise: 0.5 }),
    '+',
    'digits',
    18,
  ],
  [
    'long numbers at level 4',
    player({ seed: 33, count: 300, level: 4, digit: 0.8, carry: 0, noise: 0.5 }),
    '+',
    'digits',
    5,
  ],
  [
    'slow pairs',
    player({ seed: 34, count: 3000, level: 1, digit: 0, carry: 0, slow: { 11: 3, 22: 3, 33: 3 } }),
    '+',
    'pairs',
    1,
  ],
  [
    'slow pairs beside a smaller cost of carries',
    player({
      seed: 37,
      count: 3000,
      level: 1,
      digit: 0,
      carry: 0.3,
      slow: { 11: 3, 22: 3, 33: 3, 44: 3, 0: 3, 1: 3, 2: 3, 3: 3, 4: 3 },
    }),
    '+',
    'pairs',
    8,
  ],
  [
    'many slow pairs',
    player({
      seed: 35,
      count: 3000,
      level: 1,
      digit: 0,
      carry: 0,
      slow: Object.fromEntries(Array.from({ length: 40 }, (_, i) => [Math.floor(i * 2.5), 3])),
    }),
    '+',
    'pairs',
    2,
  ],
];
test('what to practise: the largest cost that stands out, and a level where most problems have it', () => {
  for (const [what, answers, operator, kind, level] of ADVICE) {
    const found = advice(summarise(answers), operator);
    assert.equal(found.kind, kind, what);
    assert.equal(found.level, level, what);
    assert.equal(found.operator, operator, what);
    assert.equal(found.hard, answers.at(-1).hard, what);
    assert.equal(found.played, answers.at(-1).level, what);
    assert.deepEqual(advice(summarise(answers)), found, what);
  }
  const [forCarries, forBorrows, , , forPairs, , many] = ADVICE.map(([, a, op]) =>
    advice(summarise(a), op),
  );
  // Counted over every problem of the level: a sum carries where some column's digits reach 10
  // with what came in; a difference borrows unless each digit of the larger is at least the
  // smaller's.
  const share = (operator, level) => {
    let some = 0;
    for (let x = 0; x < 10 ** level; x++)
      for (let y = 0; y < 10 ** level; y++) {
        const [a, b] = operator === '+' || x >= y ? [x, y] : [y, x];
        let any = false;
        for (let p = 1, carry = 0; p < 10 ** level; p *= 10) {
          const [i, j] = [Math.floor(a / p) % 10, Math.floor(b / p) % 10];
          if (operator === '+') carry = i + j + carry >= 10 ? 1 : 0;
          any ||= operator === '+' ? carry === 1 : i < j;
        }
        if (any) some++;
      }
    return some / 100 ** level;
  };
  assert.ok(Math.abs(forCarries.share - share('+', 2)) < 1e-12, forCarries.share);
  assert.ok(Math.abs(forBorrows.share - share('-', 3)) < 1e-12, forBorrows.share);
  assert.ok(forCarries.cost.clear);
  assert.deepEqual(forCarries.cost, analyse(summarise(ADVICE[0][1]), '+').fit.together);
  assert.deepEqual(forPairs.pairs.map((c) => c.first * 10 + c.second).sort(), [11, 22, 33]);
  // At level 1 a problem meets one pair: three pairs of 100 are in 3 % of the problems.
  assert.ok(Math.abs(forPairs.share - 0.03) < 1e-12, forPairs.share);
  // Counted over every problem of level 2, where most meet one of them, leading zeros dropped.
  const slow = new Set(many.pairs.map((c) => c.first * 10 + c.second));
  let meeting = 0;
  for (let x = 0; x < 100; x++)
    for (let y = 0; y < 100; y++)
      if (pairs(String(x), String(y)).some(([p, q]) => slow.has(p * 10 + q))) meeting++;
  assert.ok(Math.abs(many.share - meeting / 1e4) < 1e-12, `${many.share} ${meeting}`);

  // Where nothing stands out, nothing is advised; the hard is one the game's setup takes.
  assert.equal(
    advice(
      summarise(player({ seed: 36, count: 25, level: 2, digit: 0, carry: 0, start: 3, noise: 1 })),
    ),
    null,
  );
  assert.equal(advice(summarise(fixed([['7', '+', '5', '12', '1.00']]))), null);
  const odd = advice(summarise(player({ seed: 31, count: 300, level: 1, hard: 75 })));
  assert.equal(odd.hard, 60);
  const low = advice(summarise(player({ seed: 31, count: 300, level: 1, hard: -3 })));
  assert.equal(low.hard, 1);
  // Of two operators, the one whose cost is the larger on a problem, either way round.
  const both = [...ADVICE[0][1], ...ADVICE[1][1]];
  assert.equal(advice(summarise(both)).operator, '-');
  const smallBorrows = player({
    seed: 38,
    count: 300,
    level: 3,
    operator: '-',
    digit: 0,
    carry: 0.3,
  });
  assert.equal(advice(summarise(smallBorrows)).kind, 'carries');
  assert.equal(advice(summarise([...ADVICE[0][1], ...smallBorrows])).operator, '+');
});
