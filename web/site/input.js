// The lines the player sent, as the program reads them: which line each read takes, and the
// number an answer's read makes of its line. The words for screen readers and the Progress
// reader each keep their own, so that neither hangs on the other.
import texts from './texts.js';

const QUESTIONS = [texts.level, texts.operator, texts.hard, texts.continue];
// Each read of the setup or the continue prompt takes a line, whatever it holds; an answer's read
// first passes over lines of blanks.
const BLANK = /^[ \t\v\f\r]*$/;
const INT64 = [-(2n ** 63n), 2n ** 63n - 1n];

// The number the program reads from an answer's line, as decimal text: blanks, a sign and digits,
// the rest dropped, at most a 64-bit integer; '' where the line holds no number, read as 0.
export function numberOf(line) {
  const match = /^[ \t\v\f\r]*([+-]?)(\d+)/.exec(line);
  if (!match) return '';
  let value = BigInt(match[1] === '-' ? '-' + match[2] : match[2]);
  if (value < INT64[0]) value = INT64[0];
  if (value > INT64[1]) value = INT64[1];
  return String(value);
}

// The player's input in one game.
export function createInput() {
  // The lines sent and not yet read, [text, time of its first key], the one begun without its end,
  // and how many reads of a whole line the program has made since it last took an answer.
  let lines = [];
  let begun = null;
  let questions = 0;

  return {
    // A line the player sent, whose first key came at `firstKey` (ms).
    lineSent(text, firstKey = null) {
      lines.push([(begun?.[0] ?? '') + text, begun ? begun[1] : firstKey]);
      begun = null;
    },
    // Text sent without its line end, as Ctrl+D sends it: the next line goes on from it.
    textSent(text, firstKey = null) {
      begun = [(begun?.[0] ?? '') + text, begun ? begun[1] : firstKey];
    },
    // The program wrote `text`: each question in it is a read of a whole line.
    written(text) {
      for (const question of QUESTIONS) questions += text.split(question).length - 1;
    },
    // The line that the program took for the answer just judged, [text, time of its first key].
    answer() {
      for (; questions > 0 && lines.length; questions--) lines.shift();
      while (lines.length && BLANK.test(lines[0][0])) lines.shift();
      return lines.shift() ?? ['', null];
    },
  };
}
