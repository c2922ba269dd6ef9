// The CSV files of Progress, written and read: the rounds, newest first, and the answers, oldest
// first. Every cell is a number, a fixed word or the operator, so no cell needs quotes, and a
// spreadsheet takes none of them for a formula. Reading takes what Save writes, from this browser
// or another, and names each line it cannot read by its number and why.
import { answerProblem } from './answers.js';
import { COLUMNS as ROUND_COLUMNS, roundProblem } from './store.js';

export const ANSWERS_HEADER =
  'when,level,hard,display,operator,x,y,given,result,verdict,seconds,first_key';
export const ROUNDS_HEADER = ROUND_COLUMNS.join(',');

// The text of a CSV file of these lines, each ended as spreadsheets on every system read it.
export const csvText = (lines) => lines.join('\r\n') + '\r\n';

const two = (n) => String(n).padStart(2, '0');
// A round's time as its player read it, in local time, to the second.
const local = (ms) => {
  const d = new Date(ms);
  return (
    `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())} ` +
    `${two(d.getHours())}:${two(d.getMinutes())}:${two(d.getSeconds())}`
  );
};

// The rounds (store.js's rows) as CSV lines, newest first.
export function roundsCsv(rounds) {
  const lines = [ROUNDS_HEADER];
  for (let i = rounds.length - 1; i >= 0; i -= 1)
    lines.push([local(rounds[i][0]), ...rounds[i].slice(1)].join(','));
  return lines;
}

// The answers as CSV lines, oldest first.
export function answersCsv(answers) {
  const lines = [ANSWERS_HEADER];
  for (const a of answers)
    lines.push(
      [
        new Date(a.when).toISOString(),
        a.level,
        a.hard,
        a.display,
        a.operator,
        a.x,
        a.y,
        a.given,
        a.result,
        a.verdict,
        a.seconds,
        a.firstKey === null ? '' : a.firstKey.toFixed(2),
      ].join(','),
    );
  return lines;
}

const WHOLE = /^-?\d{1,16}$/;
const ISO = /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/;
const LOCAL = /^(\d{4})-(\d\d)-(\d\d) (\d\d):(\d\d):(\d\d)$/;
const HUNDREDTHS = /^\d{1,10}\.\d\d$/;

// The lines of a CSV file after its header, each [line number, cells]; null where the first line
// is not `header`. A byte order mark and either line end are taken, and the end's empty line.
function linesOf(text, header) {
  const lines = text.replace(/^\uFEFF/, '').split(/\r?\n/);
  if (lines[lines.length - 1] === '') lines.pop();
  if (lines[0] !== header) return null;
  return lines.slice(1).map((line, i) => [i + 2, line.split(',')]);
}

// What each line of `text` holds, read by `read` (cells to a value, or a reason as text), with
// the lines skipped, each { line, reason }; `wrong` says why none reads.
function readCsv(text, header, read, what) {
  const lines = linesOf(text, header);
  if (!lines) return { read: [], skipped: [], wrong: `its first line is not that of ${what}` };
  const found = [];
  const skipped = [];
  const columns = header.split(',').length;
  for (const [line, cells] of lines) {
    const value =
      cells.length === 1 && !cells[0]
        ? 'it is empty'
        : cells.length === columns
          ? read(cells)
          : `it has ${cells.length} cell${cells.length === 1 ? '' : 's'}, not ${columns}`;
    if (typeof value === 'string') skipped.push({ line, reason: value });
    else found.push(value);
  }
  return { read: found, skipped };
}

// The answers of a CSV file that answersCsv() wrote.
export function readAnswersCsv(text) {
  const { read, ...rest } = readCsv(text, ANSWERS_HEADER, answerOfCells, "the answers' CSV");
  return { answers: read, ...rest };
}

function answerOfCells(cells) {
  const [when, level, hard, display, operator, x, y, given, result, verdict, seconds, firstKey] =
    cells;
  const ms = ISO.test(when) ? Date.parse(when) : NaN;
  if (!Number.isFinite(ms) || new Date(ms).toISOString() !== when)
    return 'its when is not a time as Save writes it';
  if (!WHOLE.test(level)) return 'its level is not a whole number';
  if (!WHOLE.test(hard)) return 'its hard is not a whole number';
  if (firstKey !== '' && !HUNDREDTHS.test(firstKey)) return 'its first key is not a time';
  const answer = {
    when: ms,
    level: Number(level),
    hard: Number(hard),
    display,
    operator,
    x,
    y,
    given,
    result,
    verdict,
    seconds,
    firstKey: firstKey === '' ? null : Number(firstKey),
  };
  return answerProblem(answer) || answer;
}

// The rounds of a CSV file that roundsCsv() wrote, oldest first, as store.js keeps them; their
// times to the second, as the file has them.
export function readRoundsCsv(text) {
  const { read, ...rest } = readCsv(text, ROUNDS_HEADER, roundOfCells, "the rounds' CSV");
  return { rounds: read.reverse(), ...rest };
}

function roundOfCells([when, ...cells]) {
  const parts = LOCAL.exec(when);
  const ms = parts
    ? new Date(
        Number(parts[1]),
        Number(parts[2]) - 1,
        Number(parts[3]),
        Number(parts[4]),
        Number(parts[5]),
        Number(parts[6]),
      ).getTime()
    : NaN;
  // Dates that do not exist, and local times that a clock change skips, read back otherwise.
  if (!Number.isFinite(ms) || local(ms) !== when) return 'its when is not a time as Save writes it';
  const numbers = cells.map((cell, i) => (i === 1 ? cell : WHOLE.test(cell) ? Number(cell) : NaN));
  const row = [ms, ...numbers];
  return roundProblem(row) || row;
}
