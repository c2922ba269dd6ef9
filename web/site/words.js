// The program's output in words, for screen readers: they drop symbols, and speech-dispatcher
// makes "5.51" "5 .51", so each line the page knows is said so that a listener hears each
// operator and each time. A line the page does not know is said as it stands.
//
// The clock runs from the moment a problem is drawn, so a problem is said before anything else
// that came with it, and its numbers digit by digit where they are long, which is quicker to say
// and easier to hold than "one hundred twenty-seven quadrillion, ...".
import { createInput, numberOf } from './input.js';
import texts, { pattern } from './texts.js';

const sign = { '+': 'plus', '-': 'minus' };
// "5 point 5 1": digit by digit after the point, as a time is read out.
const time = (seconds) => {
  const [whole, part] = seconds.split('.');
  return `${whole} point ${part.split('').join(' ')} seconds`;
};
// A setup question's words, before its brackets.
const question = (prompt) => prompt.slice(0, prompt.indexOf('('));
// A problem in a line, or in columns in lines of its own, and what follows its "=" when the
// answer was typed ahead: its verdict.
const HORIZONTAL = new RegExp(pattern('horizontal').source.slice(0, -1));
const VERTICAL = new RegExp(pattern('vertical').source.slice(0, -1));
const VERTICAL_LINES = texts.vertical.split('\n').length;
// Lines said as nothing: empty ones, and the report's head and rule, which its counts say.
const UNSAID = [/^$/, pattern('reportHead'), pattern('reportRule')];
// Numbers of more than this many digits are said digit by digit, unless whole numbers are asked.
const LONGEST_WHOLE = 4;

// The usage text, line by line, with its options' dashes said.
const usage = new Map(
  texts.usage
    .split('\n')
    .map((line) => [
      line,
      line
        .replace(/\[|\]/g, '')
        .replace(/\|/g, ' or ')
        .replace(/--/g, 'dash dash ')
        .replace(/ :/g, ': ')
        .replace(/\(|\)/g, ' '),
    ]),
);

// The wording of one game. `whole` says long numbers as whole numbers.
export function createWords({ whole = false } = {}) {
  // The time limit of the round under way, from its header (none before one), the last problem
  // shown, and the lines the player sent, from which each verdict's answer is read as the
  // program read it.
  let limit = Infinity;
  let shown = null;
  const input = createInput();

  const number = (text) => {
    const negative = text.startsWith('-');
    const digits = negative ? text.slice(1) : text;
    const said = whole || digits.length <= LONGEST_WHOLE ? digits : digits.split('').join(' ');
    return negative ? 'minus ' + said : said;
  };
  const problem = (m) => `${number(m.x)} ${sign[m.operator]} ${number(m.y)} equals`;
  // The answer judged: on a right one the result itself, whatever line it seemed to come from.
  const yours = (right) => {
    const [line] = input.answer();
    const { x, operator, y } = shown ?? {};
    const text =
      right && shown
        ? String(operator === '+' ? BigInt(x) + BigInt(y) : BigInt(x) - BigInt(y))
        : numberOf(line);
    return text === '' ? 'You answered no number: ' : `You answered ${number(text)}: `;
  };
  const right = (m) => {
    const seconds = Number(m.seconds);
    if (seconds < limit) return `Right, in ${time(m.seconds)}`;
    const over = seconds > limit ? 'over' : 'at';
    const unit = `second${limit === 1 ? '' : 's'}`;
    return `Right, but ${over} the time limit of ${limit} ${unit}: ${time(m.seconds)}`;
  };

  // [pattern, words(groups)] for each line the program writes; '' says nothing.
  const phrases = [
    [pattern('level'), () => `${question(texts.level)}: 1 to 18, 1 by default`],
    [pattern('operator'), () => `${question(texts.operator)}: plus or minus, plus by default`],
    [pattern('hard'), () => `${question(texts.hard)}: 1 to 60, 1 by default`],
    [
      pattern('header'),
      (m) => {
        limit = 61 - Number(m.hard);
        return (
          `Round of ${m.number} problem${m.number === '1' ? '' : 's'}, level ${m.level}, ` +
          `Hard ${m.hard}`
        );
      },
    ],
    [pattern('right'), (m) => yours(true) + right(m)],
    [
      pattern('wrong'),
      (m) => `${yours(false)}Wrong, the answer is ${number(m.result)}, in ${time(m.seconds)}`,
    ],
    [pattern('counts'), (m) => `Right ${m.right}, wrong ${m.wrong}, overtime ${m.overtime}`],
    [pattern('score'), (m) => `Mark ${m.mark} out of 100: ${m.rating}`],
    [pattern('continue'), () => 'Continue this game? y or n, y by default'],
  ];

  // The words for one line, or null where the page does not know the line.
  function phrase(line) {
    if (UNSAID.some((regex) => regex.test(line))) return '';
    if (usage.has(line)) return usage.get(line);
    for (const [regex, words] of phrases) {
      const match = regex.exec(line);
      if (match) return words(match.groups);
    }
    return null;
  }

  return {
    // A line the player sent.
    lineSent(text) {
      input.lineSent(text);
    },
    // Text sent without its line end, as Ctrl+D sends it: the next line goes on from it.
    textSent(text) {
      input.textSent(text);
    },
    // What `text`, a run of the program's output up to where it waits, says: one entry a line,
    // the problem waiting first, empty lines and rules left out, each ending in a stop so that
    // the voice pauses between lines said as one message. `unknown` gets each line the page
    // does not know, which is said as it stands.
    inWords(text, unknown = () => {}) {
      const lines = text.split('\n');
      const said = [];
      let waiting = null;
      for (let i = 0; i < lines.length; i++) {
        let line = lines[i];
        input.written(line);
        const block = lines.slice(i, i + VERTICAL_LINES).join('\n');
        let found = VERTICAL.exec(block);
        if (found) {
          i += VERTICAL_LINES - 1;
          line = block.slice(found[0].length);
        } else {
          found = HORIZONTAL.exec(line);
          if (found) line = line.slice(found[0].length);
        }
        if (found) {
          shown = found.groups;
          // Only the problem that ends the run waits, with nothing after it: said first. The
          // others were answered.
          if (!line) waiting = problem(found.groups);
          else said.push(problem(found.groups));
        }
        let words = phrase(line);
        if (words === null) {
          unknown(line);
          words = line;
        }
        if (words) said.push(words);
      }
      if (waiting) said.unshift(waiting);
      const stopped = said.map((line) => (/[.?!:;,]$/.test(line) ? line : line + '.'));
      // The question now waiting: the problem, said first, or else the last line.
      stopped.question = waiting ? stopped[0] : stopped[stopped.length - 1];
      return stopped;
    },
  };
}
