// Checks every copy of the program's texts against what the program writes, and names each file
// whose copy no longer agrees: testing/texts.h (the C++ tests'), web/site/texts.js (the page's,
// and its tests'), the manual's examples in man/quarfel.6.in and How to play in
// web/site/index.html. What the program writes comes from games scripted in tests/page_games.cpp
// and played with its own code. The tests that compare output byte for byte wait for this one, so
// that a text changed in the program fails here alone, with the list of files to change.
//
//     node tests/texts.mjs PAGE_GAMES
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';

import texts, { fill, rating } from '../web/site/texts.js';

const games = process.argv[2];
if (!games) {
  console.error('usage: node tests/texts.mjs PAGE_GAMES (the built tests/quarfel_page_games)');
  process.exit(2);
}
const TEXTS_H = 'testing/texts.h';
const TEXTS_JS = 'web/site/texts.js';
const MANUAL = 'man/quarfel.6.in';
const PAGE = 'web/site/index.html';
const source = (path) => readFileSync(new URL(`../${path}`, import.meta.url), 'utf8');

// Each game's output as bytes (Latin-1, a character a byte) and as the page decodes it (GBK).
const played = Object.fromEntries(
  ['usage', 'manual', 'columns', 'ratings'].map((name) => [name, execFileSync(games, [name])]),
);
const RAW = Object.fromEntries(
  Object.entries(played).map(([name, bytes]) => [name, bytes.toString('latin1')]),
);
const OUT = Object.fromEntries(
  Object.entries(played).map(([name, bytes]) => [name, new TextDecoder('gbk').decode(bytes)]),
);
const ALL = Object.values(OUT).join('\n');

// [file, what disagrees]
const faults = [];
const fault = (file, what) => faults.push([file, what]);
const shown = (text) => JSON.stringify(text);

// The rating the program gives each mark that the ratings game scores. Its mark's line is read
// as a mark and a word after a tab, whatever words come before: those are checked apart.
const rated = new Map(
  Array.from(OUT.ratings.matchAll(/^\D*(\d+)\t(\S+)$/gm), (m) => [Number(m[1]), m[2]]),
);
if (rated.size < 11)
  fault('tests/page_games.cpp', `the ratings game scored only the marks ${[...rated.keys()]}`);
const ratedAs = (mark) => rated.get(mark);

// testing/texts.h: each text, or as a function fills it in for a scripted game, is in that
// game's output, byte for byte, and it rates each mark as the program does.
const { ratings, ...named } = JSON.parse(execFileSync(games, ['texts'], { encoding: 'latin1' }));
const gameOf = (name) =>
  name === 'usage' ? 'usage' : /^(timed_|header\(3)/.test(name) ? 'columns' : 'manual';
for (const [name, text] of Object.entries(named))
  if (!RAW[gameOf(name)].includes(text))
    fault(TEXTS_H, `${name} is ${shown(text)}, which the program does not write`);
for (const [mark, word] of rated)
  if (ratings[mark] !== word)
    fault(TEXTS_H, `rating(${mark}) is ${shown(ratings[mark])}; the program says ${word}`);

// web/site/texts.js: each text as the page fills it in is in the output, and so is each rating.
const expected = [
  ['usage', OUT.usage === texts.usage, texts.usage],
  ['level', OUT.manual.includes(texts.level)],
  ['operator', OUT.manual.includes(texts.operator)],
  ['hard', OUT.manual.includes(texts.hard)],
  ['header', fill('header', { level: 1, operator: '+', hard: 1, display: 'h', number: 10 }) + '\n'],
  ['horizontal', fill('horizontal', { x: 1, operator: '+', y: 3 })],
  ['vertical', fill('vertical', { x: 123, operator: '-', y: 45 }), 'columns'],
  ['right', fill('right', { seconds: '3.27' })],
  ['wrong', fill('wrong', { seconds: '4.06', result: -5 }), 'columns'],
  ['reportHead', texts.reportHead + '\n' + texts.reportRule + '\n'],
  ['counts', '\n' + fill('counts', { right: 8, wrong: 1, overtime: 1 }) + '\n\n'],
  ['score', '\n\n' + fill('score', { mark: 85, rating: 'prefecct' }) + '\n'],
  ['continue', '\n\n' + texts.continue],
];
for (const [name, text, game = 'manual'] of expected) {
  const agrees = typeof text === 'boolean' ? text : OUT[game].includes(text);
  if (!agrees)
    fault(TEXTS_JS, `${name} is ${shown(texts[name])}, which the program does not write so`);
}
for (const [mark, word] of rated)
  if (rating(mark) !== word)
    fault(TEXTS_JS, `rating(${mark}) is ${shown(rating(mark))}; the program says ${word}`);

// The manual and the page say the same: the output is compared as a reader sees it there, a tab
// or a run of blanks alike, no blanks at a line's end, and the GBK question mark a plain one.
const asSeen = (text) =>
  text
    .replace(/\uff1f/g, '?')
    .replace(/\t| {2,}/g, '\t')
    .replace(/[ \t]+$/gm, '');
const SEEN = asSeen(ALL);
// Rows of a table of ratings, [lowest mark, highest mark, word], against the program's.
const checkRatings = (file, rows) => {
  for (const [line, low, high, word] of rows)
    for (const mark of [low, high])
      if (rated.has(mark) && ratedAs(mark) !== word)
        fault(file, `${line}the program rates ${mark} ${ratedAs(mark)}, not ${word}`);
};

// man/quarfel.6.in: each line of its examples, each setup question and the table of ratings.
const manual = source(MANUAL).split('\n');
const roff = (line) => line.replace(/\\-/g, '-').replace(/\\&/g, '').replace(/\\\\/g, '\\');
let section = '';
let example = false;
const manualRows = [];
manual.forEach((line, i) => {
  const at = `line ${i + 1}: `;
  if (line.startsWith('.SH ')) section = line.slice(4).replace(/"/g, '');
  if (line === '.EX' || line === '.EE') example = line === '.EX';
  else if (example && line && !SEEN.includes(asSeen(roff(line))))
    fault(MANUAL, `${at}the example ${shown(roff(line))} is not what the program writes`);
  const after = manual[i - 1];
  if (section === 'SETUP' && after === '.TP' && line.startsWith('.B ')) {
    const question = roff(line.slice(3));
    if (!ALL.includes(question))
      fault(MANUAL, `${at}the question ${shown(question)} is not one the program asks`);
  }
  const row = /^(\d+)(?: to (\d+))?$/.exec(line);
  if (section === 'REPORT' && after === '.TP' && row)
    manualRows.push([at, Number(row[1]), Number(row[2] ?? row[1]), manual[i + 1]]);
});
checkRatings(MANUAL, manualRows);

// web/site/index.html: How to play's texts of a round and its report are the program's.
const page = source(PAGE);
const told = page.slice(page.indexOf('<h2>A round</h2>'), page.indexOf('<h2>The next round</h2>'));
for (const [, code] of told.matchAll(/<code>([^]*?)<\/code>/g)) {
  const text = code.replace(/<wbr>/g, '');
  if (!ALL.includes(text))
    fault(PAGE, `How to play shows ${shown(text)}, which the program does not write`);
}
const words = told.replace(/<[^>]*>/g, '').replace(/\s+/g, ' ');
checkRatings(
  PAGE,
  Array.from(words.matchAll(/(?:(\d+) is|(\d+) to (\d+)|under (\d+)) (\w+)/g), (m) =>
    m[1]
      ? ['', Number(m[1]), Number(m[1]), m[5]]
      : m[2]
        ? ['', Number(m[2]), Number(m[3]), m[5]]
        : ['', 0, Number(m[4]) - 1, m[5]],
  ),
);

if (faults.length) {
  const files = [...new Set(faults.map(([file]) => file))];
  console.log(
    `The program writes other texts than ${files.length === 1 ? 'this file holds' : 'these files hold'}: ` +
      `change ${files.join(', ')} to what it writes now.`,
  );
  for (const file of files) {
    console.log(`\n${file}`);
    for (const [, what] of faults.filter(([each]) => each === file)) console.log(`  ${what}`);
  }
  process.exit(1);
}
console.log(`The texts agree: ${[TEXTS_H, TEXTS_JS, MANUAL, PAGE].join(', ')}.`);
