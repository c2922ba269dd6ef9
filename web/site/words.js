// The program's output in words, for screen readers: they drop symbols, and speech-dispatcher
// makes "5.51" "5 .51", so each line the page knows is said so that a listener hears each
// operator and each time. A line the page does not know is said as it stands.
import texts, { pattern } from './texts.js';

const sign = { '+': 'plus', '-': 'minus' };
const number = (text) => (text.startsWith('-') ? 'minus ' + text.slice(1) : text);
// "5 point 5 1": digit by digit after the point, as a time is read out.
const time = (seconds) => {
  const [whole, part] = seconds.split('.');
  return `${whole} point ${part.split('').join(' ')} seconds`;
};
const question = (prompt) => /^(Please select \w+)/.exec(prompt)[1];

// [pattern, words] for each line the program writes; words(groups) gives what is said, '' for
// nothing.
const phrases = [
  [pattern('level'), () => `${question(texts.level)}: 1 to 18, 1 by default`],
  [pattern('operator'), () => `${question(texts.operator)}: plus or minus, plus by default`],
  [pattern('hard'), () => `${question(texts.hard)}: 1 to 60, 1 by default`],
  [
    pattern('header'),
    (m) =>
      `Level ${m.level}, operator ${sign[m.operator]}, Hard ${number(m.hard)}, display ` +
      `${m.display === 'h' ? 'horizontal' : 'vertical'}, ${m.number} ` +
      `problem${m.number === '1' ? '' : 's'}`,
  ],
  [pattern('horizontal'), (m) => `${m.x} ${sign[m.operator]} ${m.y} equals`],
  [pattern('right'), (m) => `Time used ${time(m.seconds)}: Right`],
  [
    pattern('wrong'),
    (m) => `Time used ${time(m.seconds)}: Wrong, the answer is ${number(m.result)}`,
  ],
  [pattern('reportHead'), () => ''],
  [pattern('reportRule'), () => ''],
  [pattern('counts'), (m) => `Right ${m.right}, wrong ${m.wrong}, overtime ${m.overtime}`],
  [pattern('score'), (m) => `Mark ${m.mark} out of 100: ${m.rating}`],
  [pattern('continue'), () => 'Continue this game? y or n, y by default'],
];
// The usage text, line by line, with its options' dashes said.
const usage = new Map(
  texts.usage
    .split('\n')
    .filter((line) => line)
    .map((line) => [
      line,
      line
        .replace(/\[|\]/g, '')
        .replace(/\|/g, ' or ')
        .replace(/--(\w+)/g, 'dash dash $1')
        .replace(/ :/g, ': ')
        .replace(/\(|\)/g, ' '),
    ]),
);
const VERTICAL = pattern('vertical');
const VERTICAL_LINES = texts.vertical.split('\n').length;

// The words for one line, or null where the page does not know the line.
export function phrase(line) {
  if (usage.has(line)) return usage.get(line);
  for (const [regex, words] of phrases) {
    const match = regex.exec(line);
    if (match) return words(match.groups ?? {});
  }
  return null;
}

// What `text`, a run of the program's output, says: one entry a line, empty lines and rules
// left out, each ending in a stop so that the voice pauses between lines said as one message.
// `unknown` gets each line the page does not know, which is said as it stands.
export function inWords(text, unknown = () => {}) {
  const lines = text.split('\n');
  const said = [];
  for (let i = 0; i < lines.length; i++) {
    const problem = VERTICAL.exec(lines.slice(i, i + VERTICAL_LINES).join('\n'));
    if (problem) {
      const m = problem.groups;
      said.push(`${m.x} ${sign[m.operator]} ${m.y} equals`);
      i += VERTICAL_LINES - 1;
      continue;
    }
    if (!lines[i]) continue;
    let words = phrase(lines[i]);
    if (words === null) {
      unknown(lines[i]);
      words = lines[i];
    }
    if (words) said.push(words);
  }
  return said.map((line) => (/[.?!:;,]$/.test(line) ? line : line + '.'));
}
