// The Progress reader (web/site/progress/reader.js) on output written from the program's texts
// (web/site/texts.js), where the scripted games of test_reading.mjs do not reach: right against
// overtime at the time limit, the number read from a wrong answer's line, and a game begun after
// another that ended in the middle of a round.
//
//     node --test web/tests/test_reader.mjs
import assert from 'node:assert/strict';
import test from 'node:test';

import texts, { fill, rating } from '../site/texts.js';
import { numberOf } from '../site/input.js';
import { createReader } from '../site/progress/reader.js';

// A reader that keeps what it records.
function reading() {
  const rounds = [];
  const reader = createReader((round, answers) => rounds.push({ round, answers }));
  return { reader, rounds };
}

const header = (hard, number, level = 2, operator = '+') =>
  fill('header', { level, operator, hard, display: 'h', number });
const report = (right, wrong, overtime) => {
  const mark = Math.floor((100 * right) / (right + wrong + overtime));
  return (
    [texts.reportHead, texts.reportRule, fill('counts', { right, wrong, overtime }), ''].join(
      '\n',
    ) +
    '\n' +
    fill('score', { mark, rating: rating(mark) }) +
    '\n\n' +
    texts.continue
  );
};
// Plays one round into `reader`: each problem [x, operator, y, line sent, seconds, right], then
// the report's counts.
function play(reader, hard, problems, counts, at = 0) {
  const operator = problems[0][1];
  reader.output(header(hard, problems.length, 2, operator) + '\n');
  problems.forEach(([x, op, y, line, seconds, right], i) => {
    const result = String(op === '+' ? BigInt(x) + BigInt(y) : BigInt(x) - BigInt(y));
    reader.output(fill('horizontal', { x, operator: op, y }));
    reader.waiting(at + i * 1000);
    reader.lineSent(line, at + i * 1000 + 250);
    reader.output(
      (right ? fill('right', { seconds }) : fill('wrong', { seconds, result })) + '\n\n',
    );
  });
  reader.output(report(...counts));
  reader.waiting(at + problems.length * 1000);
}
const verdicts = (kept) => kept.answers.map((a) => [a.seconds, a.verdict]);

// [what, hard, the seconds of right answers, the report's overtime, the verdicts]: the limit is
// 61 - hard seconds; a time over it is overtime, and where the time shown is the limit itself,
// the report's count says how many of those were over.
const LIMITS = [
  ['just in time and just over', 1, ['59.99', '60.00', '60.01'], 1, ['right', 'right', 'overtime']],
  [
    'the limit itself, the report counting one over',
    1,
    ['60.00', '60.00', '12.00'],
    1,
    ['overtime', 'right', 'right'],
  ],
  [
    'the limit itself, both over',
    1,
    ['60.00', '60.00', '60.01'],
    3,
    ['overtime', 'overtime', 'overtime'],
  ],
  ['a limit of one second', 60, ['0.99', '1.00', '1.01'], 1, ['right', 'right', 'overtime']],
  ['hard 30', 30, ['30.99', '31.00', '31.01'], 2, ['right', 'overtime', 'overtime']],
  [
    'no time at all at hard 61',
    61,
    ['0.00', '0.01', '12.00'],
    2,
    ['right', 'overtime', 'overtime'],
  ],
  [
    'less than none past 61',
    64,
    ['0.00', '0.01', '12.00'],
    3,
    ['overtime', 'overtime', 'overtime'],
  ],
];

test('a right answer is overtime past 61 - Hard seconds, and at it as the report counts', () => {
  for (const [what, hard, times, overtime, expected] of LIMITS) {
    const { reader, rounds } = reading();
    reader.gameStarted();
    play(
      reader,
      hard,
      times.map((seconds) => ['7', '+', '5', '12', seconds, true]),
      [3 - overtime, 0, overtime],
    );
    assert.deepEqual(
      verdicts(rounds[0]),
      times.map((seconds, i) => [seconds, expected[i]]),
      what,
    );
  }
});

// [the line sent, the number the program reads from it]
const NUMBERS = [
  ['12', '12'],
  ['-12', '-12'],
  ['+12', '12'],
  [' \t\v\f\r-12 and more', '-12'],
  ['007', '7'],
  ['-0', '0'],
  ['12.9', '12'],
  ['- 12', ''],
  ['abc', ''],
  ['', ''],
  ['\u00a012', ''],
  ['9223372036854775807', '9223372036854775807'],
  ['9223372036854775808', '9223372036854775807'],
  ['-9223372036854775808', '-9223372036854775808'],
  ['-99999999999999999999999', '-9223372036854775808'],
];

test('a wrong answer keeps the number its line holds, sign and all, as the program reads it', () => {
  for (const [line, number] of NUMBERS) {
    assert.equal(numberOf(line), number, JSON.stringify(line));
    const { reader, rounds } = reading();
    reader.gameStarted();
    play(reader, 1, [['7', '+', '5', line, '1.00', false]], [0, 1, 0]);
    assert.equal(rounds[0].answers[0].given, number, JSON.stringify(line));
  }
  // A right answer is kept as the result, whatever else its line held.
  const { reader, rounds } = reading();
  reader.gameStarted();
  play(reader, 1, [['3', '-', '15', ' -12 apples', '1.00', true]], [1, 0, 0]);
  assert.equal(rounds[0].answers[0].given, '-12');
});

test('a game begun after one that ended mid-round reads only its own', () => {
  // [how the first game ended, the rounds it finished]
  for (const [what, end, finished] of [
    ['in a problem, its line unread', (r) => r.output('8+8='), 1],
    ['in a question, its answer unread', (r) => r.output(texts.level), 1],
    ['in the middle of a line', (r) => r.output('Level=3,Oper'), 1],
    ['with no more input', (r) => r.inputEnded(), 1],
    ['after the report', (r) => r.output(report(0, 1, 0)), 2],
  ]) {
    const { reader, rounds } = reading();
    reader.gameStarted();
    play(reader, 1, [['1', '+', '1', '2', '1.00', true]], [1, 0, 0]);
    reader.output(header(5, 2, 9) + '\n');
    reader.output(fill('horizontal', { x: '4', operator: '+', y: '4' }));
    reader.waiting(50000);
    reader.lineSent('9', 50100);
    reader.output(fill('wrong', { seconds: '2.00', result: '8' }) + '\n\n');
    reader.lineSent('77', 50200);
    reader.lineSent('78');
    end(reader);
    reader.gameEnded();

    reader.gameStarted();
    play(
      reader,
      2,
      [
        ['6', '-', '9', '-3', '0.50', true],
        ['6', '-', '9', '3', '0.70', false],
      ],
      [1, 1, 0],
      90000,
    );
    reader.gameEnded();
    assert.equal(rounds.length, finished + 1, what);
    assert.deepEqual(rounds.at(-1).round, {
      digits: 2,
      operator: '-',
      hard: 2,
      problems: 2,
      right: 1,
      wrong: 1,
      overtime: 0,
      mark: 50,
    });
    assert.deepEqual(
      rounds.at(-1).answers.map((a) => [a.level, a.hard, a.x, a.y, a.given, a.verdict, a.firstKey]),
      [
        [2, 2, '6', '9', '-3', 'right', 0.25],
        [2, 2, '6', '9', '3', 'wrong', 0.25],
      ],
      what,
    );
  }
});

const VERTICAL = (x, operator, y) =>
  fill('vertical', { x, operator, y }).slice(0, -1).split('\n').slice(0, 3).join('\n');
// [what, the steps: output text, ['wait', ms], ['line', text, first key ms]; the first key read]
const FIRST_KEYS = [
  [
    'waited for twice, timed from the first',
    [header(1, 1), '7+5=', ['wait', 1000], ['wait', 1500], ['line', '12', 1600]],
    0.6,
  ],
  ['the first key as it is drawn', [header(1, 1), '7+5=', ['wait', 1000], ['line', '12', 1000]], 0],
  ['typed ahead, never waited for', [header(1, 1), ['line', '12', 500], '7+5='], null],
  [
    'a line with no time of its first key',
    [header(1, 1), '7+5=', ['wait', 0], ['line', '12']],
    null,
  ],
  [
    'in columns',
    [header(1, 1), VERTICAL('7', '+', '5') + '\n=', ['wait', 2000], ['line', '12', 2300]],
    0.3,
  ],
  [
    'the second in columns, the first above it',
    [
      header(1, 2),
      VERTICAL('9', '+', '9') + '\n=',
      ['line', '18', 500],
      fill('right', { seconds: '0.50' }) + '\n\n' + VERTICAL('7', '+', '5') + '\n=',
      ['wait', 2000],
      ['line', '12', 2400],
    ],
    0.4,
  ],
  [
    'after a question waited for',
    [
      texts.level,
      ['wait', 100],
      ['line', '', 150],
      header(1, 1),
      '7+5=',
      ['wait', 1000],
      ['line', '12', 1250],
    ],
    0.25,
  ],
  [
    'after lines of blanks, a vertical tab among them',
    [
      header(1, 1),
      '7+5=',
      ['wait', 1000],
      ['line', ' \t', 1100],
      ['line', '\v', 1200],
      ['line', '12', 1300],
    ],
    0.3,
  ],
];

test('the time to the first key runs from when the problem was first waited for', () => {
  for (const [what, steps, firstKey] of FIRST_KEYS) {
    const { reader, rounds } = reading();
    reader.gameStarted();
    for (const step of steps) {
      if (typeof step === 'string') reader.output(step.startsWith('Level=') ? step + '\n' : step);
      else if (step[0] === 'wait') reader.waiting(step[1]);
      else reader.lineSent(step[1], step[2]);
    }
    reader.output(fill('right', { seconds: '1.00' }) + '\n\n' + report(1, 0, 0));
    assert.deepEqual(
      rounds.map(({ answers }) => answers.at(-1)).map((a) => [a.given, a.firstKey]),
      [['12', firstKey]],
      what,
    );
  }
});

const ROUND = [header(1, 1), '\n7+5=', fill('right', { seconds: '1.00' }), '\n\n'].join('');
const WHOLE =
  [header(1, 1), '\n7+5=', fill('wrong', { seconds: '1.00', result: 12 }), '\n\n'].join('') +
  report(0, 1, 0);
const reportWith = (line, text) => {
  const lines = report(1, 0, 0).split('\n');
  lines[line] = text;
  return lines.join('\n');
};
// [what, output, how many lines sent it takes (the continue prompt after a report takes one)]: it
// keeps nothing, throws nothing and leaves the reader, new made, no game begun, to read the whole
// round after it.
const NOT_KEPT = [
  ['a problem before any header', '7+5=' + fill('right', { seconds: '1.00' }) + '\n', 1],
  ['a verdict in columns without its problem', '=' + fill('right', { seconds: '1.00' }) + '\n', 1],
  ["a problem's line that ends with no verdict", '7+5=\n', 0],
  ['a report of another head', ROUND + reportWith(0, 'right\twrong\tlate '), 2],
  ['a report of another rule', ROUND + reportWith(1, '-'.repeat(33)), 2],
  ['a report of other counts', ROUND + reportWith(2, '1\t0 '), 2],
  ['a report with no empty line', ROUND + reportWith(3, 'x'), 2],
  ['a report with no score', ROUND + reportWith(4, 'score 100'), 2],
  ['nothing', '', 0],
];

test('what is not a whole round keeps nothing, and a new reader needs no game begun', () => {
  for (const [what, output, taken] of NOT_KEPT) {
    const { reader, rounds } = reading();
    const sent = ['6', '13', '14'];
    for (const line of sent) reader.lineSent(line);
    reader.output(output);
    assert.deepEqual(rounds, [], what);
    reader.output(WHOLE + '\n');
    assert.deepEqual(
      rounds.map(({ round, answers }) => [round.mark, answers.map((a) => a.given)]),
      [[0, [sent[taken]]]],
      what,
    );
  }
  // Once the input has ended, the rest of the game is nobody's: read, not kept.
  const { reader, rounds } = reading();
  reader.lineSent('12');
  reader.inputEnded();
  reader.output(ROUND + report(1, 0, 0) + '\n');
  assert.deepEqual(rounds, []);
});
