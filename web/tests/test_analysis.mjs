// Where your time goes (web/site/progress/analysis.js and the answers' CSV in csv.js) on
// fixed answers: carries and borrows, the kinds of mistakes, the fit and the CSV's cells.
//
//     node web/tests/test_analysis.mjs
import assert from 'node:assert/strict';
import test from 'node:test';

import { analyse, carries, fit, mistake, pairs, tableOf } from '../site/progress/analysis.js';
import { answersCsv } from '../site/progress/csv.js';

const NINES = '999999999999999999';

// [x, operator, y, carries or borrows]
const CARRIES = [
  ['99', '+', '1', 2],
  ['57', '+', '68', 2],
  ['12', '+', '13', 0],
  [NINES, '+', NINES, 18],
  [NINES, '+', '1', 18],
  ['123456789012345678', '+', '111111111111111111', 2],
  ['1000', '-', '1', 3],
  ['1', '-', '1000', 3],
  ['52', '-', '17', 1],
  ['17', '-', '52', 1],
  ['100000000000000000', '-', NINES, 0],
  ['0', '-', '0', 0],
];
test('carries of sums and borrows of differences, the larger operand minus the smaller', () => {
  for (const [x, operator, y, count] of CARRIES)
    assert.equal(carries(x, operator, y).count, count, `${x} ${operator} ${y}`);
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
  ['58', '-', '17', '31', 1, 'extra'],
  ['5', '-', '8', '3', null, 'sign'],
  [NINES, '+', NINES, '1999999999999999988', 1, 'missed'],
  [NINES, '+', NINES, '1999999999999999978', 1, 'other'],
  [NINES, '+', NINES, '999999999999999998', 18, 'missed'],
  ['7', '+', '5', '', null, null],
  ['7', '+', '5', '12', null, null],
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
});

// A pseudo-random sequence that is the same on every run.
function* draws(seed) {
  for (let s = seed; ;) yield (s = (s * 1103515245 + 12345) % 2147483648) / 2147483648;
}

test('the fit recovers the costs that made the times', () => {
  const random = draws(7);
  for (const [a, b, c] of [
    [0.8, 0.3, 1.5],
    [2, 0, 0.4],
    [0.5, 1.1, 0],
  ]) {
    const points = [];
    for (let i = 0; i < 200; i++) {
      const digits = 1 + Math.floor(random.next().value * 19);
      const k = Math.floor(random.next().value * digits);
      const noise = (random.next().value - 0.5) * 0.1;
      points.push({ digits, carries: k, seconds: a + b * digits + c * k + noise });
    }
    const found = fit(points);
    for (const [name, want] of Object.entries({ a, b, c }))
      assert.ok(Math.abs(found[name] - want) < 0.05, `${name}: ${found[name]} for ${want}`);
  }
});

test('where digits and carries move together, the fit still gives a cost', () => {
  // Level 1 sums: a carry makes a result of two digits, and the other way round.
  const points = [];
  for (let x = 0; x < 10; x++)
    for (let y = 0; y < 10; y++) {
      const k = x + y >= 10 ? 1 : 0;
      points.push({ digits: String(x + y).length, carries: k, seconds: 1 + 2 * k });
    }
  const found = fit(points);
  assert.ok(Math.abs(found.predict(2, 1) - 3) < 1e-9 && Math.abs(found.predict(1, 0) - 1) < 1e-9);
});

test('the views of fixed answers', () => {
  const timed = (x, operator, y, given, seconds, verdict) => ({
    when: 0,
    ...answer(x, operator, y, given),
    seconds: Number(seconds).toFixed(2), // as kept: the time shown
    firstKey: 0.5,
    ...(verdict ? { verdict } : {}),
  });
  const found = analyse(
    tableOf([
      timed('57', '+', '68', '125', 3),
      timed('12', '+', '13', '25', 1),
      timed('57', '+', '68', '115', 2),
      timed('7', '+', '5', '', 2),
      timed('9', '+', '9', '18', 70, 'overtime'),
    ]),
    '+',
  );
  assert.deepEqual(
    found.byDigits.map((r) => [r.key, r.count, r.median, r.wrong, r.overtime]),
    [
      [1, 2, 36, 50, 50],
      [2, 3, 2, 100 / 3, 0],
    ],
  );
  assert.deepEqual(
    found.byCarries.map((r) => [r.key, r.count, r.median]),
    [
      [0, 1, 1],
      [1, 2, 36],
      [2, 2, 2.5],
    ],
  );
  assert.deepEqual(found.mistakes, {
    count: 1,
    kinds: { missed: 1, extra: 0, sign: 0, other: 0 },
    columns: [[1, 1]],
  });
  assert.equal(found.inTime, 2);
  assert.deepEqual(found.split, { count: 2, thinking: 0.5, typing: 1.5 });
});

test('the answers CSV: every number whole, and no cell that a spreadsheet takes for a formula', () => {
  const row = (x, operator, y, given, verdict, seconds, firstKey) => ({
    when: Date.UTC(2026, 11, 15, 20, 55, 1, 250),
    level: 18,
    hard: 7,
    display: 'v',
    ...answer(x, operator, y, given),
    verdict,
    seconds,
    firstKey,
  });
  const lines = answersCsv([
    row(NINES, '+', NINES, '1999999999999999998', 'right', '12.34', 3.456),
    row('1', '-', NINES, '-999999999999999998', 'overtime', '61.00', null),
    row('7', '-', '5', '', 'wrong', '0.50', 0),
  ]);
  assert.deepEqual(lines, [
    'when,level,hard,display,operator,x,y,given,result,verdict,seconds,first_key',
    `2026-12-15T20:55:01.250Z,18,7,v,+,${NINES},${NINES},1999999999999999998,1999999999999999998,right,12.34,3.46`,
    `2026-12-15T20:55:01.250Z,18,7,v,-,1,${NINES},-999999999999999998,-999999999999999998,overtime,61.00,`,
    '2026-12-15T20:55:01.250Z,18,7,v,-,7,5,,2,wrong,0.50,0.00',
  ]);
  // A lone operator is text to a spreadsheet; anything else that starts with one is a number.
  for (const line of lines.slice(1))
    for (const [i, cell] of line.split(',').entries())
      assert.ok(i === 4 || !/^[=+@\t\r-]/.test(cell) || /^-\d+$/.test(cell), `cell ${cell}`);
});
