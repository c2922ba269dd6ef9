// Reads the rounds a player finished from the program's output, as the page passes it on in
// pieces of any size: a round is its header line and, once its last problem is answered, the
// report with its counts and mark.
import { pattern } from '../texts.js';

// A header follows the unechoed setup prompt on its line, so it is read from a line's end.
const HEADER = new RegExp(pattern('header').source.slice(1));
const REPORT_HEAD = pattern('reportHead');
const REPORT_RULE = pattern('reportRule');
const COUNTS = pattern('counts');
const SCORE = pattern('score');
// Only a line's end can hold a header, so a line that never ends keeps only its tail.
const LONGEST_LINE = 4096;

// A reader of one game's output after another; `record` gets each round finished, as
// { digits, operator, hard, problems, right, wrong, overtime, mark }.
export function createReader(record) {
  let partial = '';
  let recent = [];
  let round = null;
  let typed = true; // false once end of input was sent: answers from then on are nobody's

  function line(text) {
    const header = HEADER.exec(text);
    if (header) {
      const { level, operator, hard, number } = header.groups;
      round = { digits: Number(level), operator, hard: Number(hard), problems: Number(number) };
      recent = [];
      return;
    }
    if (!round) return;
    recent.push(text);
    if (recent.length > 5) recent.shift();
    const score = SCORE.exec(text);
    if (!score || recent.length < 5) return;
    const counts = COUNTS.exec(recent[2]);
    if (!REPORT_HEAD.test(recent[0]) || !REPORT_RULE.test(recent[1]) || !counts || recent[3])
      return;
    const finished = {
      ...round,
      right: Number(counts.groups.right),
      wrong: Number(counts.groups.wrong),
      overtime: Number(counts.groups.overtime),
      mark: Number(score.groups.mark),
    };
    round = null;
    if (typed) record(finished);
  }

  function begin() {
    partial = '';
    recent = [];
    round = null;
    typed = true;
  }

  return {
    output(text) {
      const lines = (partial + text).split('\n');
      partial = lines.pop();
      if (partial.length > LONGEST_LINE) partial = partial.slice(-LONGEST_LINE);
      for (const each of lines) line(each.endsWith('\r') ? each.slice(0, -1) : each);
    },
    gameStarted: begin,
    inputEnded() {
      typed = false;
    },
    gameEnded: begin,
  };
}
