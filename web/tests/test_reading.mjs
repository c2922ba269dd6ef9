// What the page reads and puts into words, on the native program's own output: scripted games
// (tests/page_games.cpp) through the words for screen readers (web/site/words.js) and the
// Progress reader and store (web/site/progress/). The program's texts are written for the page in
// web/site/texts.js alone, which tests/texts.mjs checks against the program's output first.
//
//     node web/tests/test_reading.mjs [PAGE_GAMES]
//
// PAGE_GAMES is the scripted games' program that the native build with tests makes, or
// $QUARFEL_PAGE_GAMES (which ctest sets), or else build/tests/quarfel_page_games.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import test from 'node:test';

import texts, { fill, pattern, rating } from '../site/texts.js';
import { createInput, numberOf } from '../site/input.js';
import { createWords } from '../site/words.js';
import { createReader } from '../site/progress/reader.js';
import { openRounds } from '../site/progress/store.js';

const TEXTS = 'web/site/texts.js';
const BUILT = new URL('../../build/tests/quarfel_page_games', import.meta.url).pathname;
const games = process.argv[2] ?? process.env.QUARFEL_PAGE_GAMES ?? BUILT;
if (!existsSync(games)) {
  console.error(
    `test_reading.mjs runs the program's scripted games, and finds none at ${games}: build them ` +
      "with the README's Test command, which makes build/tests/quarfel_page_games, or name them:\n" +
      '    node web/tests/test_reading.mjs PAGE_GAMES',
  );
  process.exit(2);
}
// The page decodes the program's bytes as GBK, the console code page its texts are in.
const decoded = (name) =>
  new TextDecoder('gbk').decode(execFileSync(games, [name], { encoding: 'buffer' }));

// [digits, operator, hard, problems, right, wrong, overtime, mark] of each round a game plays.
const PLAYED = {
  vertical: [
    [2, '-', 50, 3, 1, 1, 1, 50],
    [2, '-', 50, 4, 4, 0, 0, 100],
    [3, '-', 50, 4, 0, 4, 0, 0],
  ],
  horizontal: [[1, '+', 1, 2, 0, 1, 1, 25]],
  typos: [[1, '+', 1, 3, 1, 2, 0, 33]],
  usage: [],
};
// The lines each game's player sent (tests/page_games.cpp), and [x, operator, y, given, result,
// verdict, seconds] of each answer the page reads from them and the output.
const SENT = {
  vertical: '2 - 50 34 -5 8 y 1 2 3 4 _ 0 0 0 0 n',
  horizontal: '_ _ _ 12 16 n',
  typos: '_ _ _ __ abc 12xyz 99999999999999999999 n',
  usage: '',
};
const ANSWERED = {
  vertical: [
    ['57', '-', '23', '34', '34', 'right', '2.00'],
    ['40', '-', '45', '-5', '-5', 'overtime', '12.00'],
    ['10', '-', '3', '8', '7', 'wrong', '1.00'],
    ['5', '-', '4', '1', '1', 'right', '0.50'],
    ['7', '-', '5', '2', '2', 'right', '0.50'],
    ['8', '-', '5', '3', '3', 'right', '0.50'],
    ['9', '-', '5', '4', '4', 'right', '0.50'],
    ['100', '-', '1', '0', '99', 'wrong', '0.10'],
    ['200', '-', '2', '0', '198', 'wrong', '0.10'],
    ['300', '-', '3', '0', '297', 'wrong', '0.10'],
    ['400', '-', '4', '0', '396', 'wrong', '0.10'],
  ],
  horizontal: [
    ['7', '+', '5', '12', '12', 'overtime', '61.00'],
    ['9', '+', '8', '16', '17', 'wrong', '0.50'],
  ],
  typos: [
    ['7', '+', '5', '', '12', 'wrong', '0.70'],
    ['3', '+', '9', '12', '12', 'right', '0.80'],
    ['1', '+', '2', '9223372036854775807', '3', 'wrong', '0.90'],
  ],
  usage: [],
};

// The lines of `sent` as SENT gives them: "_" an empty line, "__" one of two blanks.
const linesOf = (sent) =>
  sent
    .split(' ')
    .filter((each) => each)
    .map((line) => line.replace(/_/g, ' ').replace(/^ $/, ''));

// The answers the reader takes from `output` and the lines `sent`, as ANSWERED.
function answered(output, sent) {
  const answers = [];
  const reader = createReader((round, kept) => answers.push(...kept));
  reader.gameStarted();
  for (const line of linesOf(sent)) reader.lineSent(line);
  reader.output(output);
  reader.gameEnded();
  return answers.map((a) => [a.x, a.operator, a.y, a.given, a.result, a.verdict, a.seconds]);
}

// The rounds that the reader and the store keep from the output given in `chunks`; null ends a
// game there.
function kept(chunks) {
  const store = new Map();
  const localStorage = {
    getItem: (key) => (store.has(key) ? store.get(key) : null),
    setItem: (key, value) => store.set(key, String(value)),
    removeItem: (key) => store.delete(key),
  };
  const rounds = openRounds({ localStorage }, () => {});
  const reader = createReader((round) => rounds.add(round));
  reader.gameStarted();
  for (const chunk of chunks) {
    if (chunk === null) reader.gameEnded();
    else reader.output(chunk);
  }
  reader.gameEnded();
  return rounds.rounds.map((row) => row.slice(1));
}
// The program's output as the page puts it into words: a run at a time, each ending where the
// program waits for the player, after a question or a problem.
const escape = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
const WAITS = new RegExp(
  [texts.level, texts.operator, texts.hard, texts.continue, '\n=']
    .map(escape)
    .concat(
      pattern('horizontal')
        .source.slice(1, -1)
        .replace(/\(\?<\w+>/g, '(?:'),
    )
    .join('|'),
  'g',
);
const runs = (text) => text.split(new RegExp(`(?<=${WAITS.source})`, 'g'));
const pieces = (text, size) => text.match(new RegExp(`[^]{1,${size}}`, 'g'));

for (const name of Object.keys(PLAYED)) {
  test(`every line of the ${name} game is put into words`, () => {
    const raw = [];
    const words = createWords();
    for (const run of runs(decoded(name))) words.inWords(run, (line) => raw.push(line));
    assert.deepEqual(
      raw,
      [],
      `web/site/words.js read these lines of the program's output as they stand, with their ` +
        `symbols, since ${TEXTS} has no text that they match: change the text there, or add ` +
        `its words to web/site/words.js`,
    );
  });

  test(`the Progress section keeps every round of the ${name} game, in pieces of any size`, () => {
    const text = decoded(name);
    for (const [how, chunks] of [
      ['at once', [text]],
      ['a character at a time', pieces(text, 1)],
      ['in pieces of 7', pieces(text, 7)],
    ]) {
      assert.deepEqual(
        kept(chunks),
        PLAYED[name],
        `web/site/progress/reader.js read the program's output ${how} and kept other rounds ` +
          `than were played: it reads the round header, the report and its score line as ` +
          `${TEXTS} gives them, so a change to one of them goes there`,
      );
    }
  });
}

for (const name of Object.keys(PLAYED)) {
  test(`each answer of the ${name} game, as the program read it`, () => {
    assert.deepEqual(
      answered(decoded(name), SENT[name]),
      ANSWERED[name],
      'web/site/progress/reader.js: the answers read from the lines sent and the output',
    );
  });

  // The words read the output and the lines sent themselves: with no Progress section, or one
  // that fails, a screen reader still says each answer as the program read it.
  test(`each answer of the ${name} game is said as the program read it, by the words alone`, () => {
    const words = createWords({ whole: true });
    for (const line of linesOf(SENT[name])) words.lineSent(line);
    const said = runs(decoded(name))
      .flatMap((run) => words.inWords(run))
      .map((line) => /^You answered (.*?): /.exec(line)?.[1])
      .filter((given) => given !== undefined);
    assert.deepEqual(
      said,
      ANSWERED[name].map(([, , , given]) => (given ? given.replace(/^-/, 'minus ') : 'no number')),
      'web/site/words.js: the answers said, from the lines sent and the output',
    );
  });
}

// A round of level 3, subtraction, in columns, as the reader meets it in the program's output.
const HEADER =
  texts.hard + fill('header', { level: 3, operator: '-', hard: 7, display: 'v', number: 2 }) + '\n';
const COUNTS = fill('counts', { right: 1, wrong: 1, overtime: 0 });
const REPORT =
  fill('wrong', { seconds: '0.52', result: -3 }) +
  '\n\n' +
  [texts.reportHead, texts.reportRule, COUNTS].join('\n') +
  '\n\n' +
  fill('score', { mark: 50, rating: 'low' }) +
  '\n\n' +
  texts.continue +
  '\n';
const ROW = [3, '-', 7, 2, 1, 1, 0, 50];

// [what, chunks of output (null ends the game), rounds kept]
const SPLIT = [
  ['one chunk', [HEADER + REPORT], [ROW]],
  ['a character at a time', pieces(HEADER + REPORT, 1), [ROW]],
  ['CR LF line ends, in threes', pieces((HEADER + REPORT).replace(/\n/g, '\r\n'), 3), [ROW]],
  ['a long line before', ['7'.repeat(1000000) + HEADER + REPORT], [ROW]],
  ['no header', [REPORT], []],
  ['a game ended before the report', [HEADER, null, REPORT], []],
  [
    'counts that do not add up',
    [HEADER + REPORT.replace(COUNTS, fill('counts', { right: 1, wrong: 2, overtime: 0 }))],
    [],
  ],
  ['no empty line before the score', [HEADER + REPORT.replace(COUNTS + '\n\n', COUNTS + '\n')], []],
];
test('only a whole round with its header counts, whatever the chunks', () => {
  for (const [what, chunks, rows] of SPLIT)
    assert.deepEqual(kept(chunks), rows, `${what}: web/site/progress/reader.js`);
});

// A round of two problems as the page meets it: output, the program waiting (at a time in ms),
// and the lines sent with the time of their first key.
test('the time to the first key runs from the problem drawn, and is none for an answer typed ahead', () => {
  const answers = [];
  const reader = createReader((round, kept) => answers.push(...kept));
  const header = fill('header', { level: 1, operator: '+', hard: 1, display: 'h', number: 2 });
  const report =
    [texts.reportHead, texts.reportRule, fill('counts', { right: 1, wrong: 1, overtime: 0 })].join(
      '\n',
    ) +
    '\n\n' +
    fill('score', { mark: 50, rating: rating(50) }) +
    '\n\n' +
    texts.continue;
  reader.gameStarted();
  reader.output(texts.level + texts.operator + texts.hard);
  for (const at of [100, 200, 300]) {
    reader.waiting(at);
    reader.lineSent('', at + 50);
  }
  reader.output(header + '\n7+5=');
  reader.waiting(1000);
  // Ctrl+D after "1": the line goes on from it.
  reader.textSent('1', 1500);
  reader.lineSent('3', 1700);
  // The next answer typed before its problem shows.
  reader.lineSent('17', 1800);
  reader.output(fill('wrong', { seconds: '0.80', result: 12 }) + '\n\n9+8=');
  reader.waiting(2000);
  reader.output(fill('right', { seconds: '0.01' }) + '\n\n' + report);
  reader.waiting(2100);
  reader.lineSent('n', 2500);
  reader.output('\n');
  reader.gameEnded();
  assert.deepEqual(
    answers.map((a) => [a.x, a.y, a.given, a.verdict, a.firstKey]),
    [
      ['7', '5', '13', 'wrong', 0.5],
      ['9', '8', '17', 'right', null],
    ],
    'web/site/progress/reader.js',
  );
});

// [what, the settings, the lines sent (one ending in ^D without its line end, as Ctrl+D sends
// it), the runs of output, the words of every run, the question left waiting]
const header = (hard, number = 2, display = 'h', level = 18) =>
  fill('header', { level, operator: '+', hard, display, number });
const EIGHTEEN = '127989012345678901';
const ROUND = 'Round of 2 problems, level 18, Hard 1.';
const CONTINUE = 'Continue this game? y or n, y by default.';
const SPOKEN = [
  [
    'the setup questions, each with its range and default',
    {},
    [],
    [texts.level, texts.operator, texts.hard],
    [
      'Please select level: 1 to 18, 1 by default.',
      'Please select operator: plus or minus, plus by default.',
      'Please select Hard: 1 to 60, 1 by default.',
    ],
    'Please select Hard: 1 to 60, 1 by default.',
  ],
  [
    'the usage text, its options and their dashes said',
    {},
    [],
    [texts.usage],
    [
      'Usage: quarfel.exe dash dash help or dash dash disp h or v or dash dash numb 20.',
      'dash dash help: display help.',
      'dash dash disp: show model of question. You can select h horizontal   or v vertical .',
      'dash dash numb: question number.',
    ],
    'dash dash numb: question number.',
  ],
  [
    'the first problem before its header, a long number digit by digit',
    {},
    [],
    [header(1) + '\n' + fill('horizontal', { x: EIGHTEEN, operator: '+', y: '5' })],
    ['1 2 7 9 8 9 0 1 2 3 4 5 6 7 8 9 0 1 plus 5 equals.', ROUND],
    '1 2 7 9 8 9 0 1 2 3 4 5 6 7 8 9 0 1 plus 5 equals.',
  ],
  [
    'whole numbers where the address asks for them',
    { whole: true },
    [],
    [fill('horizontal', { x: EIGHTEEN, operator: '+', y: '12345' })],
    [`${EIGHTEEN} plus 12345 equals.`],
    `${EIGHTEEN} plus 12345 equals.`,
  ],
  [
    'the next problem before the verdict, and the answer read',
    {},
    ['12'],
    [
      header(1),
      fill('wrong', { seconds: '5.51', result: '-12345' }) +
        '\n\n' +
        fill('horizontal', { x: '4', operator: '+', y: '6' }),
    ],
    [
      ROUND,
      '4 plus 6 equals.',
      'You answered 12: Wrong, the answer is minus 1 2 3 4 5, in 5 point 5 1 seconds.',
    ],
    '4 plus 6 equals.',
  ],
  [
    'a right answer over the limit, which Hard 60 makes 1 s',
    {},
    ['10'],
    [header(60, 1), fill('right', { seconds: '1.20' }) + '\n\n' + texts.reportHead],
    [
      'Round of 1 problem, level 18, Hard 60.',
      'You answered 10: Right, but over the time limit of 1 second: 1 point 2 0 seconds.',
    ],
    'You answered 10: Right, but over the time limit of 1 second: 1 point 2 0 seconds.',
  ],
  [
    'in columns, a right answer at the limit itself, with no line left: the result is said',
    {},
    [],
    [
      header(1, 2, 'v', 5) + '\n' + fill('vertical', { x: '1234', operator: '-', y: '12345' }),
      fill('right', { seconds: '60.00' }) +
        '\n\n' +
        fill('vertical', { x: '2', operator: '-', y: '1' }),
    ],
    [
      '1234 minus 1 2 3 4 5 equals.',
      'Round of 2 problems, level 5, Hard 1.',
      '2 minus 1 equals.',
      'You answered minus 1 1 1 1 1: Right, but at the time limit of 60 seconds: ' +
        '60 point 0 0 seconds.',
    ],
    '2 minus 1 equals.',
  ],
  [
    'answers typed ahead: each problem in turn, the one waiting first',
    {},
    ['10', 'abc'],
    [
      header(1, 3),
      fill('right', { seconds: '0.10' }) +
        '\n\n' +
        fill('horizontal', { x: '4', operator: '+', y: '6' }) +
        fill('wrong', { seconds: '0.00', result: '10' }) +
        '\n\n' +
        fill('horizontal', { x: '1', operator: '+', y: '2' }),
    ],
    [
      'Round of 3 problems, level 18, Hard 1.',
      '1 plus 2 equals.',
      'You answered 10: Right, in 0 point 1 0 seconds.',
      '4 plus 6 equals.',
      'You answered no number: Wrong, the answer is 10, in 0 point 0 0 seconds.',
    ],
    '1 plus 2 equals.',
  ],
  [
    'the report, its head and rule unsaid, then the continue prompt',
    {},
    ['', '', '', '7'],
    [
      header(1, 1) + '\n' + fill('horizontal', { x: '3', operator: '+', y: '4' }),
      fill('right', { seconds: '0.50' }) +
        '\n\n' +
        [
          texts.reportHead,
          texts.reportRule,
          fill('counts', { right: 1, wrong: 0, overtime: 0 }),
          '',
          fill('score', { mark: 100, rating: rating(100) }),
          '',
          texts.continue,
        ].join('\n'),
    ],
    [
      '3 plus 4 equals.',
      'Round of 1 problem, level 18, Hard 1.',
      'You answered 7: Right, in 0 point 5 0 seconds.',
      'Right 1, wrong 0, overtime 0.',
      'Mark 100 out of 100: king.',
      CONTINUE,
    ],
    CONTINUE,
  ],
  [
    'lines the page does not know, said as they stand, each with a stop of its own',
    {},
    [],
    ['Segmentation fault\nDone.\nReally?\nYes!\nNote:\nso;\nand,'],
    ['Segmentation fault.', 'Done.', 'Really?', 'Yes!', 'Note:', 'so;', 'and,'],
    'and,',
  ],
  [
    'in columns, an answer typed ahead: its verdict on the line of its "="',
    {},
    ['7'],
    [
      header(1, 2, 'v', 1) +
        '\n' +
        fill('vertical', { x: '5', operator: '-', y: '3' }) +
        fill('wrong', { seconds: '0.20', result: '2' }) +
        '\n\n' +
        fill('vertical', { x: '9', operator: '-', y: '4' }),
    ],
    [
      '9 minus 4 equals.',
      'Round of 2 problems, level 1, Hard 1.',
      '5 minus 3 equals.',
      'You answered 7: Wrong, the answer is 2, in 0 point 2 0 seconds.',
    ],
    '9 minus 4 equals.',
  ],
  [
    'an answer begun with Ctrl+D goes on in the next line',
    {},
    ['1^D', '2^D', '3'],
    [
      header(1) + '\n' + fill('horizontal', { x: '4', operator: '+', y: '5' }),
      fill('wrong', { seconds: '2.00', result: '9' }) + '\n\n',
    ],
    [
      '4 plus 5 equals.',
      ROUND,
      'You answered 123: Wrong, the answer is 9, in 2 point 0 0 seconds.',
    ],
    'You answered 123: Wrong, the answer is 9, in 2 point 0 0 seconds.',
  ],
];
test('what a screen reader says, problem first', () => {
  for (const [what, settings, sent, runs, expected, question] of SPOKEN) {
    const words = createWords(settings);
    for (const text of sent)
      if (text.endsWith('^D')) words.textSent(text.slice(0, -2));
      else words.lineSent(text);
    const said = runs.map((run) => words.inWords(run));
    assert.deepEqual(
      said.flatMap((each) => [...each]),
      expected,
      `${what}: web/site/words.js`,
    );
    assert.equal(said.at(-1).question, question, `${what}: the question, web/site/words.js`);
  }
});

test('a line the page does not know is handed on as it stands', () => {
  const unknown = [];
  createWords().inWords(texts.level + '\nSegmentation fault\n\n7+5=', (line) => unknown.push(line));
  assert.deepEqual(unknown, ['Segmentation fault'], 'web/site/words.js');
});

// [an answer's line, the number the program reads from it, as decimal text]
const NUMBERS = [
  ['12abc', '12'],
  [' \t\v\f\r-12 34', '-12'],
  ['+7', '7'],
  ['-0', '0'],
  ['x12', ''],
  ['- 5', ''],
  ['', ''],
  ['9223372036854775807', '9223372036854775807'],
  ['99999999999999999999', '9223372036854775807'],
  ['-9223372036854775808', '-9223372036854775808'],
  ['-99999999999999999999', '-9223372036854775808'],
];
test("an answer's number, as the program reads it from its line", () => {
  for (const [line, number] of NUMBERS)
    assert.equal(numberOf(line), number, `${JSON.stringify(line)}: web/site/input.js`);
});

test("an answer's read passes over lines of blanks, a question's read takes any line", () => {
  const input = createInput();
  for (const line of [' \t', '', '5', '\v\f\r', '7', ' ', '8']) input.lineSent(line);
  input.written(texts.level + texts.operator + texts.hard);
  assert.deepEqual(
    [input.answer(), input.answer(), input.answer()],
    [
      ['7', null],
      ['8', null],
      ['', null],
    ],
    'web/site/input.js',
  );
});
