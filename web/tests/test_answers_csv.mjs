// The answers' CSV (answersCsv in web/site/progress/csv.js): every number whole, and no cell
// that a spreadsheet takes for a formula.
//
//     node web/tests/test_answers_csv.mjs
import assert from 'node:assert/strict';
import test from 'node:test';

import { answersCsv } from '../site/progress/csv.js';

const NINES = '999999999999999999';

const answer = (x, operator, y, given) => {
  const result = String(operator === '+' ? BigInt(x) + BigInt(y) : BigInt(x) - BigInt(y));
  return { x, operator, y, given, result, verdict: given === result ? 'right' : 'wrong' };
};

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
