// The page's Progress reader (web/progress.js) on the output of a scripted game of the native
// program (progress_game.cpp): the rounds it records are the rounds played. The page reads the
// program's round header, report and score line; when one of those texts changes, this fails.
//
//     node progress_test.js PROGRESS_GAME PROGRESS_JS
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const vm = require('node:vm');

const [game, script] = process.argv.slice(2);
const output = execFileSync(game, { encoding: 'latin1' });

// [digits, operator, hard, problems, right, wrong, overtime, mark] of each round played.
const played = [
  [2, '-', 50, 3, 1, 1, 1, 50],
  [2, '-', 50, 4, 4, 0, 0, 100],
  [3, '-', 50, 4, 0, 4, 0, 0],
];

// The page's script as the browser runs it, in a context without a page (no element is found)
// and with a store of its own; returns the rows it stored.
function recorded(chunks) {
  const store = new Map();
  const localStorage = {
    getItem: (key) => (store.has(key) ? store.get(key) : null),
    setItem: (key, value) => store.set(key, String(value)),
    removeItem: (key) => store.delete(key),
  };
  const context = vm.createContext({
    window: { localStorage },
    document: { getElementById: () => null },
    console,
  });
  vm.runInContext(fs.readFileSync(script, 'utf8'), context, { filename: script });
  const progress = vm.runInContext('Progress', context);
  progress.gameStarted();
  for (const chunk of chunks) progress.output(chunk);
  progress.gameEnded();
  const kept = store.get('quarfel-progress');
  return kept === undefined ? [] : JSON.parse(kept).rounds.map((row) => row.slice(1));
}

const pieces = (size) => output.match(new RegExp(`[^]{1,${size}}`, 'g'));
let failed = false;
for (const [name, chunks] of [['at once', [output]], ['in pieces of 7 characters', pieces(7)]]) {
  const rows = recorded(chunks);
  try {
    assert.deepStrictEqual(rows, played);
  } catch {
    failed = true;
    console.error(
      `web/progress.js, the page's Progress section, read the program's output ${name} and ` +
        `recorded ${rows.length} rounds where ${played.length} were played:\n` +
        `  recorded: ${JSON.stringify(rows)}\n  played:   ${JSON.stringify(played)}\n` +
        'The page reads the round header (src/main.cpp) and the report, its counts line and ' +
        '"score=" (src/quiz.cpp): a change to one of them must be made in web/progress.js too.',
    );
  }
}
if (failed) {
  console.error(`The program's output:\n${output}`);
  process.exit(1);
}
console.log(`web/progress.js recorded the ${played.length} rounds played, at once and in pieces`);
