// Reads the rounds a player finished from the program's output, as the page passes it on in
// pieces of any size: a round is its header line and, once its last problem is answered, the
// report with its counts and mark. With the lines the player sent, it also reads each answer:
// which line the program took for it, as the program reads them, and when its first key came.
import { createInput, numberOf } from '../input.js';
import { pattern } from '../texts.js';

// A header follows the unechoed setup prompt on its line, so it is read from a line's end.
const HEADER = new RegExp(pattern('header').source.slice(1));
const REPORT_HEAD = pattern('reportHead');
const REPORT_RULE = pattern('reportRule');
const COUNTS = pattern('counts');
const SCORE = pattern('score');
// Only a line's end can hold a header, so a line that never ends keeps only its tail.
const LONGEST_LINE = 4096;
// An answer's verdict ends the problem's line: "7+5=" or, in columns, "=" before it.
const inner = (name) =>
  pattern(name)
    .source.slice(1, -1)
    .replace(/\(\?<\w+>/g, '(?:');
const PROBLEM_END = new RegExp(`^(?:${inner('horizontal')}|=)`);
const HORIZONTAL = pattern('horizontal');
const WRONG = pattern('wrong');
const RIGHT = pattern('right');
const VERTICAL = pattern('vertical');

// The answers of a round with their verdicts: a right answer over the limit is overtime, and where
// the time shown is the limit itself, as many of those as the report's count still needs.
function judged(answers, hard, overtime) {
  const limit = 61 - hard;
  let more = overtime - answers.filter((a) => a.right && Number(a.seconds) > limit).length;
  return answers.map(({ right, ...answer }) => {
    const seconds = Number(answer.seconds);
    let late = right && seconds > limit;
    if (right && seconds === limit && more > 0) {
      late = true;
      more--;
    }
    return { ...answer, verdict: !right ? 'wrong' : late ? 'overtime' : 'right' };
  });
}

// A round as its header line starts it.
function roundOf(header) {
  const { level, operator, hard, display, number } = header.groups;
  return {
    digits: Number(level),
    operator,
    hard: Number(hard),
    display,
    problems: Number(number),
    answers: [],
  };
}

// An answer of `round` to `problem`, with the verdict `said` on it, from the `line` the program
// took for it, whose first key came at `firstKey` (ms), the problem having been drawn at `seenAt`.
function answerOf(round, problem, said, [line, firstKey], seenAt) {
  const { x, operator, y } = problem.groups;
  const result = String(operator === '+' ? BigInt(x) + BigInt(y) : BigInt(x) - BigInt(y));
  const right = RIGHT.test(said.input);
  return {
    when: Date.now(),
    level: round.digits,
    hard: round.hard,
    display: round.display,
    operator,
    x,
    y,
    given: right ? result : numberOf(line),
    result,
    right,
    seconds: said.groups.seconds,
    firstKey:
      firstKey !== null && seenAt !== null && firstKey >= seenAt
        ? (firstKey - seenAt) / 1000
        : null,
  };
}

// The round finished by the report whose mark line is `score`, after the `recent` lines; null
// where they are not a whole report.
function finishedOf(round, recent, score) {
  const counts = COUNTS.exec(recent[2]);
  if (!REPORT_HEAD.test(recent[0]) || !REPORT_RULE.test(recent[1]) || !counts || recent[3])
    return null;
  const { digits, operator, hard, problems } = round;
  return {
    digits,
    operator,
    hard,
    problems,
    right: Number(counts.groups.right),
    wrong: Number(counts.groups.wrong),
    overtime: Number(counts.groups.overtime),
    mark: Number(score.groups.mark),
  };
}

// A reader of one game's output after another; `record` gets each round finished, as
// { digits, operator, hard, problems, right, wrong, overtime, mark }, and its answers, each
// { when, level, hard, display, operator, x, y, given, result, verdict, seconds, firstKey }.
export function createReader(record) {
  let partial = '';
  let recent = [];
  let round = null;
  let typed = true; // false once end of input was sent: answers from then on are nobody's
  let input = createInput();
  // When the problem awaiting its answer was drawn, if the program waited for it.
  let drawn = null;

  // The verdict `said` on the problem that ends in `end`: the line it judged is taken either way.
  function verdict(end, said) {
    const problem =
      end === '=' ? VERTICAL.exec([...recent.slice(-4, -1), '='].join('\n')) : HORIZONTAL.exec(end);
    const line = input.answer();
    const seenAt = drawn;
    drawn = null;
    if (problem && round) round.answers.push(answerOf(round, problem, said, line, seenAt));
  }

  function line(text) {
    input.written(text);
    const header = HEADER.exec(text);
    if (header) {
      round = roundOf(header);
      recent = [];
      return;
    }
    recent.push(text);
    if (recent.length > 5) recent.shift();
    const end = PROBLEM_END.exec(text);
    if (end) {
      const rest = text.slice(end[0].length);
      const said = RIGHT.exec(rest) ?? WRONG.exec(rest);
      if (said) verdict(end[0], said);
    }
    const score = round && recent.length === 5 && SCORE.exec(text);
    const finished = score && finishedOf(round, recent, score);
    if (!finished) return;
    const { answers } = round;
    round = null;
    if (typed) record(finished, judged(answers, finished.hard, finished.overtime));
  }

  function begin() {
    partial = '';
    recent = [];
    round = null;
    typed = true;
    input = createInput();
    drawn = null;
  }

  return {
    output(text) {
      const lines = (partial + text).split('\n');
      partial = lines.pop();
      if (partial.length > LONGEST_LINE) partial = partial.slice(-LONGEST_LINE);
      for (const each of lines) line(each.endsWith('\r') ? each.slice(0, -1) : each);
    },
    // A line the player sent, whose first key came at `firstKey` (ms, the clock of waiting()).
    lineSent(text, firstKey = null) {
      input.lineSent(text, firstKey);
    },
    // Text sent without its line end, as Ctrl+D sends it: the next line goes on from it.
    textSent(text, firstKey = null) {
      input.textSent(text, firstKey);
    },
    // The program waits for the player, at `now` (ms); a problem at the end of the output is drawn.
    waiting(now) {
      const last = [...recent.slice(-3), partial].join('\n');
      const shown = HORIZONTAL.test(partial) || VERTICAL.test(last);
      if (shown && drawn === null) drawn = now;
    },
    gameStarted: begin,
    inputEnded() {
      typed = false;
    },
    gameEnded: begin,
  };
}
