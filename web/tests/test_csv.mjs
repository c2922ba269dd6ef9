// The CSV files of Progress (web/site/progress/csv.js) saved and loaded again through the stores
// (answers.js under fake-indexeddb, store.js on a Map), and what the status line says of a load
// (loads.js): byte for byte round trips, answers kept already left out, lines that do not read
// named, and 19-digit numbers exact.
//
//     node --test web/tests/test_csv.mjs
import assert from 'node:assert/strict';
import test from 'node:test';

import { openAnswers } from '../site/progress/answers.js';
import {
  ANSWERS_HEADER,
  ROUNDS_HEADER,
  answersCsv,
  csvText,
  readAnswersCsv,
  readRoundsCsv,
  roundsCsv,
} from '../site/progress/csv.js';
import { loadedWords } from '../site/progress/loads.js';
import { openRounds } from '../site/progress/store.js';
import { summarise } from '../site/progress/analysis.js';
import { madeAnswers, storageWindow, windowWith } from './support/made.mjs';

const answersOf = (window = windowWith()) => openAnswers(window, () => {});
const saved = async (store) => csvText(answersCsv(await store.all()));
const NINES = '999999999999999999';
// Answers at the edges of what the game gives: 19-digit results, the least 64-bit number given.
const EDGES = [
  [NINES, '+', NINES, '1999999999999999998', 'right', '54.32', 0.5],
  ['0', '-', NINES, '-9223372036854775808', 'wrong', '3.00', null],
  ['1', '-', NINES, '', 'wrong', '0.01', 0],
  ['5', '+', '98', '103', 'overtime', '9999999999.99', 12.25],
].map(([x, operator, y, given, verdict, seconds, firstKey], i) => ({
  when: Date.UTC(2026, 11, 24, 23, 59, 59, 999) + i,
  level: 19,
  hard: -3,
  display: 'v',
  operator,
  x,
  y,
  given,
  result: String(operator === '+' ? BigInt(x) + BigInt(y) : BigInt(x) - BigInt(y)),
  verdict,
  seconds,
  firstKey,
}));

test('answers saved and loaded into an empty store save the same, byte for byte', async () => {
  const kept = answersOf();
  const answers = [...madeAnswers(300), ...EDGES];
  for (let i = 0; i < answers.length; i += 10) await kept.add(answers.slice(i, i + 10));
  const text = await saved(kept);
  assert.ok(text.includes(`,${NINES},${NINES},1999999999999999998,1999999999999999998,right,`));
  assert.ok(text.includes(',v,-,0,999999999999999999,-9223372036854775808,-999999999999999999,'));

  for (const [what, window] of [
    ['kept', windowWith()],
    ['where storage is refused', {}],
  ]) {
    const empty = answersOf(window);
    const found = readAnswersCsv(text);
    assert.deepEqual(found.skipped, [], what);
    const merged = await empty.load(found.answers);
    assert.deepEqual(
      merged,
      { loaded: answers.length, already: 0, dropped: 0, kept: what === 'kept' },
      what,
    );
    assert.equal(await saved(empty), text, what);
    // The first keys are saved to the hundredth: the views see what the file holds.
    assert.deepEqual(await empty.summary(), summarise(found.answers), what);
  }
});

test('a load leaves out the answers kept already and keeps them all in order of time', async () => {
  const answers = madeAnswers(200, { seed: 3 });
  const file = csvText(answersCsv(answers));
  const all = readAnswersCsv(file).answers;
  const store = answersOf();
  // The newest hundred kept here, the oldest fifty and the newest hundred from another browser.
  await store.load(all.slice(100));
  const other = csvText(answersCsv([...all.slice(0, 50), ...all.slice(100)]));
  assert.deepEqual(await store.load(readAnswersCsv(other).answers), {
    loaded: 50,
    already: 100,
    dropped: 0,
    kept: true,
  });
  assert.deepEqual(await store.all(), [...all.slice(0, 50), ...all.slice(100)]);
  // The whole file, twice over: only the fifty not kept are new.
  const twice = readAnswersCsv(file + file.split('\r\n').slice(1).join('\r\n')).answers;
  assert.deepEqual(await store.load(twice), { loaded: 50, already: 350, dropped: 0, kept: true });
  assert.equal(await saved(store), file);
  // Another answer of the same time and problem is not the same answer, unless given the same.
  const differs = { ...all[7], given: all[7].given === '0' ? '1' : '0', verdict: 'wrong' };
  assert.deepEqual(await store.load([all[7], differs]), {
    loaded: 1,
    already: 1,
    dropped: 0,
    kept: true,
  });
  assert.deepEqual((await store.all()).slice(7, 9), [all[7], differs]);
});

const withCell = (line, i, value) => {
  const cells = line.split(',');
  cells[i] = value;
  return cells.join(',');
};
// [what is wrong, the line, the reason named]
const GOOD = answersCsv([EDGES[0]])[1];
const BAD_ANSWERS = [
  ['a cell too few', GOOD.slice(0, GOOD.lastIndexOf(',')), 'it has 11 cells, not 12'],
  ['one cell', 'hello', 'it has 1 cell, not 12'],
  ['nothing', '', 'it is empty'],
  [
    'a local time',
    withCell(GOOD, 0, '2026-12-24 23:59:59'),
    'its when is not a time as Save writes it',
  ],
  [
    'a day that is not',
    withCell(GOOD, 0, '2026-02-30T10:00:00.000Z'),
    'its when is not a time as Save writes it',
  ],
  [
    'a time with no milliseconds',
    withCell(GOOD, 0, '2026-12-24T23:59:59Z'),
    'its when is not a time as Save writes it',
  ],
  ['a level in words', withCell(GOOD, 1, 'one'), 'its level is not a whole number'],
  ['level 0', withCell(GOOD, 1, '0'), 'its level is not a level'],
  ['hard with a fraction', withCell(GOOD, 2, '1.5'), 'its hard is not a whole number'],
  ['hard past 32 bits', withCell(GOOD, 2, '2147483648'), 'its hard is not a whole number'],
  ['a display of neither', withCell(GOOD, 3, 'd'), 'its display is neither h nor v'],
  ['a sign for a minus', withCell(GOOD, 4, '\u2212'), 'its operator is neither + nor -'],
  [
    'a 19-digit operand',
    withCell(GOOD, 5, '1000000000000000000'),
    'an operand is not one the game draws',
  ],
  [
    'a result one out',
    withCell(GOOD, 8, '1999999999999999997'),
    'its result is not that of its operands',
  ],
  [
    'a given past 64 bits',
    withCell(withCell(GOOD, 7, '9223372036854775808'), 9, 'wrong'),
    'what was given is not a 64-bit number',
  ],
  [
    'a given with text',
    withCell(withCell(GOOD, 7, '12abc'), 9, 'wrong'),
    'what was given is not a 64-bit number',
  ],
  [
    'a verdict in capitals',
    withCell(GOOD, 9, 'Right'),
    'its verdict is not right, wrong or overtime',
  ],
  [
    'a right answer not the result',
    withCell(GOOD, 7, '7'),
    'a right answer differs from the result',
  ],
  ['seconds in tenths', withCell(GOOD, 10, '54.3'), 'its seconds are not a time'],
  ['a first key to the thousandth', withCell(GOOD, 11, '0.500'), 'its first key is not a time'],
  ['a negative first key', withCell(GOOD, 11, '-0.50'), 'its first key is not a time'],
];

test('a line of answers that does not read is skipped and named, the rest loaded', () => {
  for (const [what, line, reason] of BAD_ANSWERS) {
    const text = [ANSWERS_HEADER, GOOD, line, GOOD].join('\r\n') + '\r\n';
    const found = readAnswersCsv(text);
    assert.deepEqual(found.skipped, [{ line: 3, reason }], what);
    assert.deepEqual(found.answers, [EDGES[0], EDGES[0]], what);
  }
  // A byte order mark and line feeds alone, as other programs write them, read the same.
  assert.deepEqual(readAnswersCsv(`\uFEFF${ANSWERS_HEADER}\n${GOOD}\n${GOOD}`).answers, [
    EDGES[0],
    EDGES[0],
  ]);
  for (const [what, text] of [
    ['the rounds', csvText([ROUNDS_HEADER])],
    ['nothing', ''],
    ['a header in capitals', ANSWERS_HEADER.toUpperCase() + '\r\n' + GOOD],
  ])
    assert.deepEqual(
      readAnswersCsv(text),
      { answers: [], skipped: [], wrong: "its first line is not that of the answers' CSV" },
      what,
    );
});

// [what, what the file gave, what the store made of it, the status line]
const many = (n) =>
  Array.from({ length: n }, (_, i) => ({ line: i + 2, reason: 'it has 1 cell, not 12' }));
const WORDS = [
  [
    'all new',
    { skipped: [] },
    { loaded: 1, already: 0, dropped: 0, kept: true },
    'Loaded 1 answer from saved.csv. Skipped no line.',
  ],
  [
    'some kept already, lines skipped',
    {
      skipped: [
        { line: 3, reason: 'its seconds are not a time' },
        { line: 12, reason: 'it is empty' },
      ],
    },
    { loaded: 1234, already: 1, dropped: 0, kept: true },
    'Loaded 1,234 answers from saved.csv; 1 answer was kept already. Skipped 2 lines: line 3, ' +
      'its seconds are not a time; line 12, it is empty.',
  ],
  [
    'not kept, some dropped, many skipped',
    { skipped: many(12) },
    { loaded: 2, already: 3, dropped: 2, kept: false },
    'Loaded 2 answers from saved.csv; 3 answers were kept already. This browser did not keep ' +
      'them: they show until the page closes. Only the newest 200,000 are kept, so the oldest ' +
      '2 answers went. Skipped 12 lines: ' +
      many(10)
        .map(({ line }) => `line ${line}, it has 1 cell, not 12`)
        .join('; ') +
      '; and 2 more lines.',
  ],
  [
    'none new',
    { skipped: [] },
    { loaded: 0, already: 5, dropped: 0, kept: false },
    'Loaded 0 answers from saved.csv; 5 answers were kept already. Skipped no line.',
  ],
  [
    'not a CSV of answers',
    { skipped: [], wrong: "its first line is not that of the answers' CSV" },
    null,
    "Nothing loaded from saved.csv: its first line is not that of the answers' CSV.",
  ],
];

test('the status line of a load says what was loaded and names each line skipped', () => {
  for (const [what, found, merged, words] of WORDS)
    assert.equal(loadedWords('saved.csv', 'answer', found, merged, 200000), words, what);
});

// Rounds kept to the millisecond, as a store keeps them; a file has them to the second.
const ROUNDS = [
  [Date.UTC(2026, 0, 1, 0, 0, 0, 999), 1, '+', 1, 10, 10, 0, 0, 100],
  [Date.UTC(2026, 5, 30, 12, 30, 59, 1), 18, '-', 60, 3, 1, 1, 1, 33],
  [Date.UTC(2026, 11, 31, 23, 59, 59, 500), 2147483647, '+', -2147483648, 1, 0, 0, 1, 0],
  [Date.UTC(2026, 11, 31, 23, 59, 59, 600), 19, '+', 64, 20, 0, 20, 0, 0],
];
const roundsWith = (rounds) => {
  const map = new Map();
  if (rounds) map.set('quarfel-progress', JSON.stringify({ version: 1, rounds }));
  return openRounds(storageWindow(map), () => {});
};

test('rounds saved and loaded into an empty store save the same, the kept left out', () => {
  const text = csvText(roundsCsv(roundsWith(ROUNDS).rounds));
  const found = readRoundsCsv(text);
  assert.deepEqual(found.skipped, []);
  const empty = roundsWith();
  assert.deepEqual(empty.load(found.rounds), { loaded: 4, already: 0, dropped: 0, kept: true });
  assert.equal(csvText(roundsCsv(empty.rounds)), text);
  assert.deepEqual(
    empty.rounds.map((row) => row[0]),
    ROUNDS.map((row) => Math.floor(row[0] / 1000) * 1000),
  );
  // Into the store they came from, to the millisecond, or loaded again: all kept already.
  for (const store of [roundsWith(ROUNDS), empty])
    assert.deepEqual(store.load(found.rounds), { loaded: 0, already: 4, dropped: 0, kept: true });
  // Older rounds from another browser go before; a round of the same second that differs is new.
  const differs = [...ROUNDS[3]];
  differs.splice(6, 3, 1, 19, 5);
  const older = [[Date.UTC(2025, 1, 1), 3, '-', 2, 1, 1, 0, 0, 100], differs];
  const store = roundsWith(ROUNDS);
  assert.deepEqual(store.load(readRoundsCsv(csvText(roundsCsv(older))).rounds), {
    loaded: 2,
    already: 0,
    dropped: 0,
    kept: true,
  });
  assert.deepEqual(
    store.rounds.map((row) => [row[1], row[8]]),
    [
      [3, 100],
      [1, 100],
      [18, 33],
      // Of the same second, that from the file is earlier by the milliseconds.
      [19, 5],
      [2147483647, 0],
      [19, 0],
    ],
  );
  // Where storage is refused they show until the page closes.
  const refused = openRounds({}, () => {});
  assert.deepEqual(refused.load(found.rounds), { loaded: 4, already: 0, dropped: 0, kept: false });
  assert.equal(refused.rounds.length, 4);
});

test('rounds beyond the limit drop the oldest, whichever file they came from', () => {
  const rounds = Array.from({ length: 9998 }, (_, i) => [
    Date.UTC(2026, 0, 2) + i * 60000,
    1,
    '+',
    1,
    1,
    1,
    0,
    0,
    100,
  ]);
  const store = roundsWith(rounds);
  const file = csvText(roundsCsv([[Date.UTC(2025, 0, 1), 2, '+', 1, 1, 1, 0, 0, 100], ...ROUNDS]));
  assert.deepEqual(store.load(readRoundsCsv(file).rounds), {
    loaded: 5,
    already: 0,
    dropped: 3,
    kept: true,
  });
  assert.equal(store.rounds.length, 10000);
  // The oldest went: two from the file, older than all kept, and the oldest kept.
  assert.deepEqual(store.rounds[0], rounds[1]);
});

const ROUND = roundsCsv([ROUNDS[1]])[1];
const BAD_ROUNDS = [
  ['a cell too many', ROUND + ',1', 'it has 10 cells, not 9'],
  [
    'a time in UTC',
    withCell(ROUND, 0, '2026-06-30T12:30:59.001Z'),
    'its when is not a time as Save writes it',
  ],
  [
    'a day that is not',
    withCell(ROUND, 0, '2026-02-30 10:00:00'),
    'its when is not a time as Save writes it',
  ],
  [
    'an hour that is not',
    withCell(ROUND, 0, '2026-06-30 24:00:00'),
    'its when is not a time as Save writes it',
  ],
  ['no digits', withCell(ROUND, 1, '0'), 'its digits are not a whole number from 1'],
  ['digits in words', withCell(ROUND, 1, 'ten'), 'its digits are not a whole number from 1'],
  ['a sign for a minus', withCell(ROUND, 2, '\u2212'), 'its operator is neither + nor -'],
  ['hard with a fraction', withCell(ROUND, 3, '6.5'), 'its hard is not a whole number'],
  [
    'no problems',
    withCell(withCell(withCell(ROUND, 4, '0'), 5, '0'), 6, '0'),
    'its problems are not a whole number from 1',
  ],
  [
    'a count below 0',
    withCell(withCell(ROUND, 5, '-1'), 6, '3'),
    'its right, wrong and overtime are not whole numbers',
  ],
  [
    'counts that do not add up',
    withCell(ROUND, 5, '2'),
    'its right, wrong and overtime do not add up to its problems',
  ],
  ['a mark past 100', withCell(ROUND, 8, '101'), 'its mark is not a whole number from 0 to 100'],
  [
    'a mark with a fraction',
    withCell(ROUND, 8, '33.3'),
    'its mark is not a whole number from 0 to 100',
  ],
];

test('a line of rounds that does not read is skipped and named, the rest loaded', () => {
  for (const [what, line, reason] of BAD_ROUNDS) {
    const found = readRoundsCsv(csvText([ROUNDS_HEADER, ROUND, ROUND, line]));
    assert.deepEqual(found.skipped, [{ line: 4, reason }], what);
    assert.equal(found.rounds.length, 2, what);
  }
  assert.deepEqual(readRoundsCsv(csvText([ANSWERS_HEADER, GOOD])), {
    rounds: [],
    skipped: [],
    wrong: "its first line is not that of the rounds' CSV",
  });
});
