// Where a player's time goes, from the answers kept. Answers are summed as they are kept into a
// summary that adds up (summarise, merge), so the views open from a few dozen summaries, not every
// answer; analyse, trend and advice read a summary. Operands and results stay text (up to 19
// digits), compared digit by digit or as BigInt, never as floating point.
//
// An answer: { when (ms), level, hard, display, operator, x, y, given, result, verdict ('right',
// 'wrong' or 'overtime'), seconds (text, '1.23'), firstKey (seconds, or null where the answer was
// typed ahead) }, x, y, given and result as decimal text ('' for given where the line held no
// number).
//
// Seconds are summed as whole hundredths, as the game shows them, so that every sum is a whole
// number held exactly: merging summaries in any order gives the very summary of all their answers.
//
// A cost is { value, low, high, clear } in seconds: the estimate and its 95 % interval, none of
// them below 0 (a time cannot shrink with more work, so a fit below 0 is noise and shows as 0),
// and clear when the interval, before that clamp, lies above 0.
//
// A fit is null below FIT_LEAST right answers in time, or { count, start, digit, carry, together,
// apart, why } of the model seconds = start + digit * digits of the result + carry * carries:
//   start: a cost; digit, carry: costs, or null where the answers cannot tell them;
//   together: where digits and carries cannot be told apart (apart false), the cost of one more
//     carry with its digit, else null;
//   apart: whether digit and carry are given one by one;
//   why: where apart is false, 'level' if every answer was of a level that cannot tell digits
//     from carries (below TELLING_LEVEL), 'few' if more answers would, else null; 'same' where
//     digits and carries never varied.
//
// analyse(summary, operator) -> null where no answer has that operator, else {
//   operator, count, right, wrong, overtime (answers, right as the round report counts it: in
//   time), inTime (right answers in time, the same),
//   fit,
//   split: null or { count, thinking, typing } (the mean seconds to the first key, and after it,
//     each as a cost, of the right answers in time typed with a first key),
//   byDigits: [{ digits, count, right, wrong, overtime, median }] by digits of the larger number,
//     median the seconds of its right answers in time (within 0.05 s) or null,
//   byCarries: [{ digits, carries, count, inTime, median }], the same within each number of
//     digits of the larger number, so that long problems do not pass for carries,
//   mistakes: { count (wrong answers with a number), kinds: { missed, extra, sign, other },
//     columns: [[column from the units, count]] },
//   pairs: { least (PAIR_LEAST), cells, slow, fast }, cells the 100 digit pairs in a column,
//     first number's digit times 10 plus the second's, each { first, second, count (meetings in
//     right answers in time), effect, low, high (seconds above the fit and its 95 % interval, null
//     below PAIR_LEAST meetings or without a fit), mark ('slow', 'fast' or null: beyond chance
//     over all the cells shown, by Benjamini-Hochberg at 5 %) }; slow and fast the cells so
//     marked, the largest difference first; terms the costs of the fit's terms beside the pairs
//     ({ start, digit, carry }, each where the fit has it; carry that of together where the fit
//     has no digit), without a fit none,
//   latest: null or { when, level, hard } of the newest answer of that operator,
// }
//
// trend(summary, operator) -> { least (WEEK_LEAST), weeks: [{ start ('YYYY-MM-DD', a Monday),
//   count, fit }], change: null or { cost ('carry', 'together', 'digit' or 'start'), first,
//   latest (each { start, value, low, high }), difference: { value, low, high } (latest minus
//   first, seconds), beyond (whether chance cannot explain it) } }.
//
// advice(summary, operator) -> null where nothing stands out beyond chance, else { operator, kind
//   ('carries', 'digits' or 'pairs'), cost (the cost per carry, per digit or per carry with its
//   digit), pairs (the pairs marked slow, for 'pairs'), level, hard (a setup to practise it),
//   share (of the problems at that level that have what is slow, or null), played (the level
//   last played), saves (seconds per problem it costs) }. Without an operator,
//   the operator whose advice saves the most seconds per problem.

export const SUMMARY_VERSION = 1;
// The right answers in time that the fit needs, the meetings after which a pair shows, the right
// answers in time a week needs to show in the trend, and the first level whose sums tell digits
// from carries well.
export const FIT_LEAST = 20;
export const PAIR_LEAST = 3;
export const WEEK_LEAST = 30;
export const TELLING_LEVEL = 3;

const OPERATORS = ['+', '-'];
const VERDICTS = ['right', 'wrong', 'overtime'];
const KINDS = ['missed', 'extra', 'sign', 'other'];
const DIGITS = 19; // digits of the larger operand, 1 to 19
const CARRIES = 20; // carries or borrows, 0 to 19
const COLUMNS = 20; // where a wrong answer first differs, from the units
const LEVELS = 32; // right answers in time by level, the last one counting every level above
const BIN = 5; // hundredths of a second in one bin of the times' histograms
const LONGEST = 6000; // the longest time allowed, in hundredths: 61 - hard seconds, hard at least 1
const BINS = LONGEST / BIN + 1;
const RIDGE = 5; // each pair's term is pulled toward 0 as if met this many times more at 0
const FALSE_SHARE = 0.05;

// The model's terms: 1, digits of the result, carries, then one per digit pair; the time last.
const PAIR0 = 3;
const TERMS = ['start', 'digit', 'carry'];
const Y = PAIR0 + 100;
const SIDE = Y + 1;
const GRAM = (SIDE * (SIDE + 1)) / 2;
const at = (i, j, side) => (i <= j ? i * side - (i * (i - 1)) / 2 + j - i : at(j, i, side));
// The small sums of a day: 1, digits, carries and the time, each by each.
const SMALL = [0, 1, 2, Y];
const DAY = 10;

const digitsOf = (text) => text.replace(/^-/, '');

// The carries of x + y, one for each column that carries into the next, the last one included
// (99 + 1 has two); for x - y, the borrows of the larger operand minus the smaller. Also gives,
// for each column from the units, whether a carry or borrow came into it.
export function carries(x, operator, y) {
  let [top, bottom] = [x, y];
  if (operator === '-' && BigInt(y) > BigInt(x)) [top, bottom] = [y, x];
  const columns = Math.max(top.length, bottom.length);
  const into = [false];
  let count = 0;
  let carry = 0;
  for (let i = 0; i < columns; i++) {
    const a = Number(top[top.length - 1 - i] ?? 0);
    const b = Number(bottom[bottom.length - 1 - i] ?? 0);
    if (operator === '+') carry = a + b + carry >= 10 ? 1 : 0;
    else carry = a - b - carry < 0 ? 1 : 0;
    count += carry;
    into.push(carry === 1);
  }
  return { count, into };
}

// Where a wrong answer first differs from the right result, from the units up, and what kind of
// slip it was: { column } (0 for the units), with kind 'missed' (a missed carry or borrow: one
// unit out in the column just left of one), 'extra' (one unit out the other way, in a column
// that no carry or borrow came into), 'sign' (the right digits with the wrong sign) or 'other';
// null for a right answer or one that held no number.
export function mistake(answer) {
  const { given, result, x, y, operator } = answer;
  if (given === '' || given === result) return null;
  const g = BigInt(given);
  const r = BigInt(result);
  const a = digitsOf(given);
  const b = digitsOf(result);
  let column = 0;
  while (column < Math.max(a.length, b.length)) {
    if ((a[a.length - 1 - column] ?? '0') !== (b[b.length - 1 - column] ?? '0')) break;
    column++;
  }
  if (column === Math.max(a.length, b.length)) return { column: null, kind: 'sign' };
  const { into } = carries(x, operator, y);
  const unit = 10n ** BigInt(column);
  // On magnitudes: a missed carry leaves the sum a unit short there, a missed borrow leaves the
  // difference of the larger operand and the smaller a unit over.
  const abs = (n) => (n < 0n ? -n : n);
  const short = operator === '+' ? r - unit : abs(r) + unit;
  const over = operator === '+' ? r + unit : abs(r) - unit;
  const same = operator === '+' ? g : abs(g);
  let kind = 'other';
  if (same === short && into[column] && (operator === '+' || g < 0n === r < 0n)) kind = 'missed';
  else if (same === over && !into[column] && (operator === '+' || g < 0n === r < 0n))
    kind = 'extra';
  return { column, kind };
}

// The digit pairs met in each column where both operands have a digit: [first, second] each.
export function pairs(x, y) {
  const met = [];
  for (let i = 1; i <= Math.min(x.length, y.length); i++)
    met.push([Number(x[x.length - i]), Number(y[y.length - i])]);
  return met;
}

// The local day of a time in ms, as 'YYYY-MM-DD'.
export function dayOf(when) {
  const d = new Date(when);
  const two = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
}

const emptyPart = () => ({
  cells: new Uint32Array(DIGITS * CARRIES * 3),
  levels: new Uint32Array(LEVELS),
  latest: new Float64Array([-Infinity, 0, 0]),
  keyed: new Float64Array(5),
  numbered: 0,
  kinds: new Uint32Array(KINDS.length),
  columns: new Uint32Array(COLUMNS),
  histKeys: new Uint32Array(0),
  histCounts: new Uint32Array(0),
  gram: new Float64Array(GRAM),
  days: [],
  daySums: new Float64Array(0),
});

// Operands have 19 digits at most, so carries are 19 at most and mistakes lie in 20 columns.
const cellOf = (larger, k) => (larger - 1) * CARRIES + k;

// The summary of answers: everything the views need, as sums.
export function summarise(answers) {
  const parts = {};
  const hists = {};
  const days = {};
  const index = new Int32Array(SIDE);
  const value = new Float64Array(SIDE);
  for (const a of answers) {
    const op = a.operator;
    const part = (parts[op] ??= emptyPart());
    hists[op] ??= new Map();
    days[op] ??= new Map();
    const verdict = VERDICTS.indexOf(a.verdict);
    const larger = Math.max(a.x.length, a.y.length);
    const k = carries(a.x, op, a.y).count;
    const cell = cellOf(larger, k);
    part.cells[cell * 3 + verdict]++;
    if (a.when >= part.latest[0]) part.latest.set([a.when, a.level, a.hard]);
    const slip = mistake(a);
    if (slip) {
      part.numbered++;
      part.kinds[KINDS.indexOf(slip.kind)]++;
      if (slip.column !== null) part.columns[slip.column]++;
    }
    if (verdict !== 0) continue;
    // A right answer in time never passes the longest limit; the clamp keeps any row's sums sound.
    const y = Math.min(LONGEST, Math.round(Number(a.seconds) * 100));
    part.levels[Math.min(LEVELS - 1, a.level)]++;
    if (a.firstKey !== null) {
      const first = Math.min(y, Math.round(a.firstKey * 100));
      part.keyed[0]++;
      part.keyed[1] += first;
      part.keyed[2] += y;
      part.keyed[3] += first * first;
      part.keyed[4] += (y - first) ** 2;
    }
    const hist = hists[op];
    const key = cell * BINS + Math.floor(y / BIN);
    hist.set(key, (hist.get(key) ?? 0) + 1);

    // The terms of this answer, in order, each pair met once with its meetings.
    const d = digitsOf(a.result).length;
    let terms = 0;
    const put = (i, v) => {
      index[terms] = i;
      value[terms++] = v;
    };
    put(0, 1);
    put(1, d);
    put(2, k);
    const met = pairs(a.x, a.y)
      .map(([p, q]) => PAIR0 + p * 10 + q)
      .sort((p, q) => p - q);
    for (let i = 0; i < met.length; i++)
      if (i && met[i] === met[i - 1]) value[terms - 1]++;
      else put(met[i], 1);
    put(Y, y);
    const g = part.gram;
    for (let i = 0; i < terms; i++)
      for (let j = i; j < terms; j++) g[at(index[i], index[j], SIDE)] += value[i] * value[j];

    const day = dayOf(a.when);
    let sums = days[op].get(day);
    if (!sums) days[op].set(day, (sums = new Float64Array(DAY)));
    const small = [1, d, k, y];
    for (let i = 0, n = 0; i < 4; i++) for (let j = i; j < 4; j++) sums[n++] += small[i] * small[j];
  }
  for (const op of Object.keys(parts)) {
    const keys = Uint32Array.from(hists[op].keys()).sort();
    parts[op].histKeys = keys;
    parts[op].histCounts = Uint32Array.from(keys, (key) => hists[op].get(key));
    parts[op].days = [...days[op].keys()].sort();
    parts[op].daySums = new Float64Array(parts[op].days.length * DAY);
    parts[op].days.forEach((day, i) => parts[op].daySums.set(days[op].get(day), i * DAY));
  }
  return { version: SUMMARY_VERSION, ops: { '+': parts['+'] ?? null, '-': parts['-'] ?? null } };
}

function mergeParts(list) {
  const out = emptyPart();
  for (const name of ['cells', 'levels', 'keyed', 'kinds', 'columns', 'gram'])
    for (const p of list) {
      const from = p[name];
      const to = out[name];
      for (let i = 0; i < to.length; i++) to[i] += from[i];
    }
  for (const p of list) {
    out.numbered += p.numbered;
    if (p.latest[0] >= out.latest[0]) out.latest.set(p.latest);
  }
  // The histograms added in one dense array, read back in order of key.
  const dense = new Uint32Array(DIGITS * CARRIES * BINS);
  let distinct = 0;
  for (const p of list)
    for (let i = 0; i < p.histKeys.length; i++) {
      if (!dense[p.histKeys[i]]) distinct++;
      dense[p.histKeys[i]] += p.histCounts[i];
    }
  out.histKeys = new Uint32Array(distinct);
  out.histCounts = new Uint32Array(distinct);
  for (let key = 0, n = 0; n < distinct; key++)
    if (dense[key]) {
      out.histKeys[n] = key;
      out.histCounts[n++] = dense[key];
    }
  const days = new Map();
  for (const p of list)
    p.days.forEach((day, i) => {
      let sums = days.get(day);
      if (!sums) days.set(day, (sums = new Float64Array(DAY)));
      for (let j = 0; j < DAY; j++) sums[j] += p.daySums[i * DAY + j];
    });
  out.days = [...days.keys()].sort();
  out.daySums = new Float64Array(out.days.length * DAY);
  out.days.forEach((day, i) => out.daySums.set(days.get(day), i * DAY));
  return out;
}

// One summary of the answers of all the summaries.
export function merge(summaries) {
  const ops = {};
  for (const op of OPERATORS) {
    const list = summaries.map((s) => s.ops[op]).filter(Boolean);
    ops[op] = list.length ? mergeParts(list) : null;
  }
  return { version: SUMMARY_VERSION, ops };
}

const whole = (v) => Number.isSafeInteger(v) && v >= 0;
const typed = (v, Type, length) =>
  v instanceof Type && (length === undefined || v.length === length);
const sum = (array, from = 0, step = 1) => {
  let total = 0;
  for (let i = from; i < array.length; i += step) total += array[i];
  return total;
};
const DAY_TEXT = /^\d{4}-(0[1-9]|1[0-2])-(0[1-9]|[12]\d|3[01])$/;

function soundPart(p) {
  if (
    !p ||
    typeof p !== 'object' ||
    !typed(p.cells, Uint32Array, DIGITS * CARRIES * 3) ||
    !typed(p.levels, Uint32Array, LEVELS) ||
    !typed(p.latest, Float64Array, 3) ||
    !typed(p.keyed, Float64Array, 5) ||
    !whole(p.numbered) ||
    !typed(p.kinds, Uint32Array, KINDS.length) ||
    !typed(p.columns, Uint32Array, COLUMNS) ||
    !typed(p.histKeys, Uint32Array) ||
    !typed(p.histCounts, Uint32Array, p.histKeys.length) ||
    !typed(p.gram, Float64Array, GRAM) ||
    !Array.isArray(p.days) ||
    !typed(p.daySums, Float64Array, p.days.length * DAY)
  )
    return false;
  const count = sum(p.cells);
  const right = sum(p.cells, 0, 3);
  const wrong = sum(p.cells, 1, 3);
  const [when, level, hard] = p.latest;
  if (
    !count ||
    !Number.isFinite(when) ||
    Math.abs(when) > 8.64e15 ||
    !Number.isSafeInteger(level) ||
    level < 1 ||
    !Number.isSafeInteger(hard) ||
    p.numbered > wrong ||
    sum(p.kinds) !== p.numbered ||
    sum(p.columns) !== p.numbered - p.kinds[2] ||
    sum(p.levels) !== right ||
    sum(p.histCounts) !== right ||
    !p.keyed.every(whole) ||
    p.keyed[0] > right ||
    p.keyed[1] > p.keyed[2] ||
    p.keyed[2] > LONGEST * p.keyed[0] ||
    p.keyed[3] > LONGEST * p.keyed[1] ||
    p.keyed[4] > LONGEST * (p.keyed[2] - p.keyed[1])
  )
    return false;
  for (let i = 0; i < p.histKeys.length; i++)
    if (
      p.histCounts[i] === 0 ||
      p.histKeys[i] >= DIGITS * CARRIES * BINS ||
      (i && p.histKeys[i] <= p.histKeys[i - 1])
    )
      return false;
  // Every term is a whole number, 0 or more, so are their products and sums; each term is bound.
  const g = p.gram;
  if (!g.every(whole)) return false;
  const n = g[at(0, 0, SIDE)];
  if (
    n !== right ||
    g[at(0, 1, SIDE)] < n ||
    g[at(0, 1, SIDE)] > (DIGITS + 1) * n ||
    g[at(0, 2, SIDE)] > (CARRIES - 1) * n ||
    g[at(0, Y, SIDE)] > LONGEST * n ||
    g[at(Y, Y, SIDE)] > LONGEST * LONGEST * n
  )
    return false;
  for (let i = 0; i < SIDE; i++)
    for (let j = i + 1; j < SIDE; j++)
      if (g[at(i, j, SIDE)] ** 2 > g[at(i, i, SIDE)] * g[at(j, j, SIDE)] * (1 + 1e-9)) return false;
  let met = 0;
  for (let i = PAIR0; i < Y; i++) met += g[at(0, i, SIDE)];
  if (met > DIGITS * n) return false;
  if (!p.daySums.every(whole)) return false;
  let days = 0;
  for (let i = 0; i < p.days.length; i++) {
    if (typeof p.days[i] !== 'string' || !DAY_TEXT.test(p.days[i])) return false;
    if (i && p.days[i] <= p.days[i - 1]) return false;
    if (!p.daySums[i * DAY]) return false;
    days += p.daySums[i * DAY];
  }
  return days === right;
}

// Whether a stored summary is one that summarise and merge make, with every value in range.
export function checkSummary(s) {
  if (!s || typeof s !== 'object' || s.version !== SUMMARY_VERSION || !s.ops) return false;
  if (Object.keys(s.ops).sort().join() !== '+,-') return false;
  if (!s.ops['+'] && !s.ops['-']) return false;
  return OPERATORS.every((op) => s.ops[op] === null || soundPart(s.ops[op]));
}

// The 97.5 % point of Student's t with `df` degrees of freedom (Cornish-Fisher, within 0.01 from
// 5 on).
export function tPoint(df) {
  const z = 1.959964;
  return (
    z +
    (z ** 3 + z) / (4 * df) +
    (5 * z ** 5 + 16 * z ** 3 + 3 * z) / (96 * df ** 2) +
    (3 * z ** 7 + 19 * z ** 5 + 17 * z ** 3 - 15 * z) / (384 * df ** 3)
  );
}

// The chance of a standard normal beyond |z| on either side (erfc to 1.2e-7 relative).
export function twoSided(z) {
  const x = Math.abs(z) / Math.SQRT2;
  const t = 1 / (1 + 0.5 * x);
  const erfc =
    t *
    Math.exp(
      -x * x -
        1.26551223 +
        t *
          (1.00002368 +
            t *
              (0.37409196 +
                t *
                  (0.09678418 +
                    t *
                      (-0.18628806 +
                        t *
                          (0.27886807 +
                            t *
                              (-1.13520398 +
                                t * (1.48851587 + t * (-0.82215223 + t * 0.17087277)))))))),
    );
  return erfc;
}

// The Cholesky factor of the m x m matrix a (row by row), or null where it is not positive
// definite.
function cholesky(a, m) {
  const l = new Float64Array(m * m);
  for (let i = 0; i < m; i++)
    for (let j = 0; j <= i; j++) {
      let s = a[i * m + j];
      for (let k = 0; k < j; k++) s -= l[i * m + k] * l[j * m + k];
      if (i === j) {
        if (!(s > 1e-9 * a[i * m + i])) return null;
        l[i * m + i] = Math.sqrt(s);
      } else l[i * m + j] = s / l[j * m + j];
    }
  return l;
}

// Solves a x = b and gives the inverse of a, from its Cholesky factor.
function solveAndInvert(l, m, b) {
  // The inverse of l, lower triangular.
  const inv = new Float64Array(m * m);
  for (let i = 0; i < m; i++) {
    inv[i * m + i] = 1 / l[i * m + i];
    for (let j = 0; j < i; j++) {
      let s = 0;
      for (let k = j; k < i; k++) s -= l[i * m + k] * inv[k * m + j];
      inv[i * m + j] = s / l[i * m + i];
    }
  }
  // a^-1 = inv' inv
  const ainv = new Float64Array(m * m);
  for (let i = 0; i < m; i++)
    for (let j = 0; j <= i; j++) {
      let s = 0;
      for (let k = i; k < m; k++) s += inv[k * m + i] * inv[k * m + j];
      ainv[i * m + j] = ainv[j * m + i] = s;
    }
  const x = new Float64Array(m);
  for (let i = 0; i < m; i++) {
    let s = 0;
    for (let j = 0; j < m; j++) s += ainv[i * m + j] * b[j];
    x[i] = s;
  }
  return { x, ainv };
}

// A cost in seconds from an estimate and its spread in hundredths; shown values never below 0.
function costOf(estimate, spread, t) {
  const low = (estimate - t * spread) / 100;
  const high = (estimate + t * spread) / 100;
  return {
    value: Math.max(0, estimate / 100),
    low: Math.max(0, low),
    high: Math.max(0, high),
    clear: low > 0,
    estimate: estimate / 100,
    spread: spread / 100,
  };
}

// The least-squares fit of the time on 1, digits and carries, from the sums g(i, j) of the terms
// 0 (1), 1 (digits), 2 (carries) and 3 (time) each by each, with the terms it can tell.
function fitOf(g, levels) {
  const n = g(0, 0);
  if (n < FIT_LEAST) return null;
  // n times the spread of digits, of carries, and of the two together: whole numbers.
  const dd = n * g(1, 1) - g(0, 1) ** 2;
  const kk = n * g(2, 2) - g(0, 2) ** 2;
  const dk = n * g(1, 2) - g(0, 1) * g(0, 2);
  let terms;
  let apart = true;
  let why = null;
  if (dd <= 0 && kk <= 0) [terms, apart, why] = [[0], false, 'same'];
  else if (dd <= 0) terms = [0, 2];
  else if (kk <= 0) terms = [0, 1];
  // Digits and carries move together, as in the sums of level 1: only their sum can be told.
  else if (1 - (dk * dk) / (dd * kk) < 1e-6) [terms, apart] = [[0, 2], false];
  else terms = [0, 1, 2];
  const m = terms.length;
  const a = new Float64Array(m * m);
  const b = new Float64Array(m);
  terms.forEach((ti, i) => {
    b[i] = g(ti, 3);
    terms.forEach((tj, j) => (a[i * m + j] = g(ti, tj)));
  });
  const l = cholesky(a, m);
  if (!l) return null;
  const { x, ainv } = solveAndInvert(l, m, b);
  let explained = 0;
  for (let i = 0; i < m; i++) explained += x[i] * b[i];
  const variance = Math.max(0, g(3, 3) - explained) / (n - m);
  const t = tPoint(n - m);
  const cost = (i) => costOf(x[i], Math.sqrt(variance * ainv[i * m + i]), t);
  const fit = {
    count: n,
    start: cost(0),
    digit: null,
    carry: null,
    together: null,
    apart,
    why,
    variance,
  };
  if (m === 2 && apart) fit[terms[1] === 1 ? 'digit' : 'carry'] = cost(1);
  if (m === 2 && !apart) fit.together = cost(1);
  if (m === 3) {
    fit.digit = cost(1);
    fit.carry = cost(2);
    const both = x[1] + x[2];
    const spread = Math.sqrt(variance * (ainv[4] + ainv[8] + 2 * ainv[5]));
    const together = costOf(both, spread, t);
    // Neither told from 0 while their sum is: the answers cannot tell them apart.
    if (!fit.digit.clear && !fit.carry.clear && together.clear) {
      Object.assign(fit, { digit: null, carry: null, together, apart: false });
    }
  }
  if (!fit.apart && fit.why === null) {
    let highest = 0;
    if (levels) levels.forEach((count, level) => count && (highest = level));
    fit.why = levels && highest < TELLING_LEVEL ? 'level' : 'few';
  }
  fit.terms = terms;
  return fit;
}

const small = (gram, side, index) => (i, j) => gram[at(index[i], index[j], side)];

function histMedians(p) {
  // Right answers in time per cell, and their medians within a bin.
  const byCell = new Map();
  for (let i = 0; i < p.histKeys.length; i++) {
    const cell = Math.floor(p.histKeys[i] / BINS);
    if (!byCell.has(cell)) byCell.set(cell, []);
    byCell.get(cell).push([p.histKeys[i] % BINS, p.histCounts[i]]);
  }
  return byCell;
}

// The median of the bins [bin, count], each bin's time its middle, in seconds.
function medianOf(bins) {
  const total = bins.reduce((s, [, c]) => s + c, 0);
  if (!total) return null;
  const nth = (rank) => {
    let seen = 0;
    for (const [bin, c] of bins) {
      seen += c;
      if (seen > rank) return (bin * BIN + (BIN - 1) / 2) / 100;
    }
    return null;
  };
  return (nth(Math.floor((total - 1) / 2)) + nth(Math.floor(total / 2))) / 2;
}

// The digit pairs as terms of the same model, each pulled toward 0 by a ridge.
function pairsOf(p, fit) {
  const g = p.gram;
  const cells = [];
  for (let i = 0; i < 100; i++)
    cells.push({
      first: Math.floor(i / 10),
      second: i % 10,
      count: g[at(0, PAIR0 + i, SIDE)],
      effect: null,
      low: null,
      high: null,
      mark: null,
    });
  const result = { least: PAIR_LEAST, cells, slow: [], fast: [] };
  if (!fit) return result;
  const met = [];
  for (let i = 0; i < 100; i++) if (cells[i].count) met.push(PAIR0 + i);
  const index = [...fit.terms, ...met];
  const m = index.length;
  const a = new Float64Array(m * m);
  const b = new Float64Array(m);
  for (let i = 0; i < m; i++) {
    b[i] = g[at(index[i], Y, SIDE)];
    for (let j = 0; j < m; j++) a[i * m + j] = g[at(index[i], index[j], SIDE)];
    if (i >= fit.terms.length) a[i * m + i] += RIDGE;
  }
  const l = cholesky(a, m);
  if (!l) return result;
  const { x, ainv } = solveAndInvert(l, m, b);
  const t = 1.959964;
  // The costs of the fit's own terms beside the pairs: what they cost with no pair's help.
  result.terms = Object.fromEntries(
    fit.terms.map((term, i) => [
      TERMS[term],
      costOf(x[i], Math.sqrt(fit.variance * ainv[i * m + i]), t),
    ]),
  );
  const tested = [];
  for (let i = fit.terms.length; i < m; i++) {
    const cell = cells[index[i] - PAIR0];
    if (cell.count < PAIR_LEAST) continue;
    const spread = Math.sqrt(fit.variance * ainv[i * m + i]);
    cell.effect = x[i] / 100;
    cell.low = (x[i] - t * spread) / 100;
    cell.high = (x[i] + t * spread) / 100;
    tested.push([spread > 0 ? twoSided(x[i] / spread) : 1, cell]);
  }
  // Benjamini-Hochberg: the k smallest chances, where the k-th is at most k / m of the share.
  tested.sort((p, q) => p[0] - q[0]);
  let k = 0;
  tested.forEach(([chance], i) => {
    if (chance <= (FALSE_SHARE * (i + 1)) / tested.length) k = i + 1;
  });
  for (const [, cell] of tested.slice(0, k)) cell.mark = cell.effect > 0 ? 'slow' : 'fast';
  result.slow = cells.filter((c) => c.mark === 'slow').sort((p, q) => q.effect - p.effect);
  result.fast = cells.filter((c) => c.mark === 'fast').sort((p, q) => p.effect - q.effect);
  return result;
}

// Everything the views show for the answers of this operator.
export function analyse(summary, operator) {
  let found = analysed.get(summary);
  if (!found) analysed.set(summary, (found = {}));
  if (!(operator in found)) found[operator] = analysis(summary, operator);
  return found[operator];
}
// The views, the weeks and the advice each ask for the analysis of one summary: it is made once.
const analysed = new WeakMap();

function analysis(summary, operator) {
  const p = summary.ops[operator];
  if (!p) return null;
  const count = sum(p.cells);
  const fit = fitOf(small(p.gram, SIDE, SMALL), p.levels);
  const medians = histMedians(p);
  const byDigits = [];
  const byCarries = [];
  for (let d = 1; d <= DIGITS; d++) {
    const row = { digits: d, count: 0, right: 0, wrong: 0, overtime: 0, median: null };
    const bins = [];
    for (let k = 0; k < CARRIES; k++) {
      const cell = (d - 1) * CARRIES + k;
      const [right, wrong, overtime] = p.cells.subarray(cell * 3, cell * 3 + 3);
      if (!(right + wrong + overtime)) continue;
      row.count += right + wrong + overtime;
      row.right += right;
      row.wrong += wrong;
      row.overtime += overtime;
      const own = medians.get(cell) ?? [];
      bins.push(...own);
      byCarries.push({
        digits: d,
        carries: k,
        count: right + wrong + overtime,
        inTime: right,
        median: medianOf(own),
      });
    }
    if (!row.count) continue;
    row.median = medianOf(bins.sort((p, q) => p[0] - q[0]));
    byDigits.push(row);
  }
  const [keyed, first, total, firstSquares, restSquares] = p.keyed;
  // The mean of `n` values of these sums (hundredths) as a cost: how sure, from their spread.
  const mean = (n, s, squares) =>
    costOf(
      s / n,
      n > 1 ? Math.sqrt(Math.max(0, squares - (s * s) / n) / (n - 1) / n) : 0,
      n > 1 ? tPoint(n - 1) : 0,
    );
  return {
    operator,
    count,
    right: sum(p.cells, 0, 3),
    wrong: sum(p.cells, 1, 3),
    overtime: sum(p.cells, 2, 3),
    inTime: sum(p.cells, 0, 3),
    fit,
    split: keyed
      ? {
          count: keyed,
          thinking: mean(keyed, first, firstSquares),
          typing: mean(keyed, total - first, restSquares),
        }
      : null,
    byDigits,
    byCarries,
    mistakes: {
      count: p.numbered,
      kinds: Object.fromEntries(KINDS.map((kind, i) => [kind, p.kinds[i]])),
      columns: [...p.columns].map((n, column) => [column, n]).filter(([, n]) => n),
    },
    pairs: pairsOf(p, fit),
    latest: { when: p.latest[0], level: p.latest[1], hard: p.latest[2] },
  };
}

// The Monday of the week of a local day 'YYYY-MM-DD'.
export function weekOf(day) {
  const [y, m, d] = day.split('-').map(Number);
  const date = new Date(y, m - 1, d);
  date.setDate(d - ((date.getDay() + 6) % 7));
  return dayOf(date.getTime());
}

// The fits of each local week, from Monday, with at least WEEK_LEAST right answers in time.
export function trend(summary, operator) {
  const p = summary.ops[operator];
  const result = { least: WEEK_LEAST, weeks: [], change: null };
  if (!p) return result;
  const weeks = new Map();
  p.days.forEach((day, i) => {
    const week = weekOf(day);
    let sums = weeks.get(week);
    if (!sums) weeks.set(week, (sums = new Float64Array(DAY)));
    for (let j = 0; j < DAY; j++) sums[j] += p.daySums[i * DAY + j];
  });
  for (const [start, sums] of weeks) {
    if (sums[0] < WEEK_LEAST) continue;
    const fit = fitOf(small(sums, 4, [0, 1, 2, 3]), null);
    if (fit) result.weeks.push({ start, count: sums[0], fit });
  }
  if (result.weeks.length < 2) return result;
  const first = result.weeks[0];
  const latest = result.weeks[result.weeks.length - 1];
  const cost = ['carry', 'together', 'digit', 'start'].find((c) => first.fit[c] && latest.fit[c]);
  const [a, b] = [first.fit[cost], latest.fit[cost]];
  const spread = Math.hypot(a.spread, b.spread);
  const difference = b.estimate - a.estimate;
  const side = 1.959964 * spread;
  const shown = ({ start }, c) => ({ start, value: c.value, low: c.low, high: c.high });
  result.change = {
    cost,
    first: shown(first, a),
    latest: shown(latest, b),
    difference: { value: difference, low: difference - side, high: difference + side },
    beyond: Math.abs(difference) > side,
  };
  return result;
}

// The share of problems at `level` with at least one carry (or borrow), digits drawn evenly.
function carryShare(operator, level) {
  // No carry: no column's digits reach 10. No borrow: every digit of the larger at least the
  // smaller's, either way round, both counting equal operands.
  const none = 0.55 ** level;
  return operator === '+' ? 1 - none : 1 - (2 * none - 0.1 ** level);
}

// The share of problems at `level` that meet one of the cells in a column where both numbers
// have a digit (leading zeros dropped), column by column from the highest.
function pairShare(cells, level) {
  const slow = new Set(cells.map((c) => c.first * 10 + c.second));
  // Chance of no slow pair so far, by whether each number has begun.
  let clear = [1, 0, 0, 0];
  for (let column = level - 1; column >= 0; column--) {
    const next = [0, 0, 0, 0];
    for (let state = 0; state < 4; state++) {
      if (!clear[state]) continue;
      for (let p = 0; p < 10; p++)
        for (let q = 0; q < 10; q++) {
          const xs = state & 1 || p || !column ? 1 : 0;
          const ys = state & 2 || q || !column ? 2 : 0;
          if (xs && ys && slow.has(p * 10 + q)) continue;
          next[xs | ys] += clear[state] / 100;
        }
    }
    clear = next;
  }
  return 1 - clear.reduce((s, c) => s + c, 0);
}

// The level from `from` up where most problems have it, or `from` where none has.
function levelFor(share, from) {
  for (let level = from; level <= 18; level++) if (share(level) > 0.5) return level;
  return from;
}

function adviceFor(summary, operator) {
  const found = analyse(summary, operator);
  const fit = found?.fit;
  if (!fit) return null;
  const g = small(summary.ops[operator].gram, SIDE, SMALL);
  const n = g(0, 0);
  const latest = found.latest;
  const from = Math.max(1, Math.min(18, latest.level));
  const hard = Math.max(1, Math.min(60, latest.hard));
  const options = [];
  // A cost stands out where it does both in the fit shown and beside the pairs, which may
  // account for it: a few slow pairs met more often in longer problems pass for digits.
  const terms = found.pairs.terms ?? {};
  const carry = fit.carry?.clear ? fit.carry : fit.together?.clear ? fit.together : null;
  if (carry && terms.carry?.clear) {
    const level = levelFor((l) => carryShare(operator, l), from);
    options.push({
      kind: 'carries',
      cost: carry,
      saves: (terms.carry.value * g(0, 2)) / n,
      level,
      share: carryShare(operator, level),
    });
  }
  if (fit.digit?.clear && terms.digit?.clear)
    options.push({
      kind: 'digits',
      cost: fit.digit,
      saves: (terms.digit.value * g(0, 1)) / n,
      level: Math.min(18, from + 1),
      share: null,
    });
  const slow = found.pairs.slow;
  if (slow.length) {
    const level = levelFor((l) => pairShare(slow, l), from);
    options.push({
      kind: 'pairs',
      cost: null,
      pairs: slow,
      saves: slow.reduce((s, c) => s + c.effect * c.count, 0) / n,
      level,
      share: pairShare(slow, level),
    });
  }
  if (!options.length) return null;
  const best = options.reduce((p, q) => (q.saves > p.saves ? q : p));
  return { operator, pairs: [], ...best, hard, played: from };
}

// What to practise: the largest cost that stands out beyond chance, with a setup to practise it.
export function advice(summary, operator) {
  if (operator) return adviceFor(summary, operator);
  const all = OPERATORS.map((op) => adviceFor(summary, op)).filter(Boolean);
  return all.length ? all.reduce((p, q) => (q.saves > p.saves ? q : p)) : null;
}
