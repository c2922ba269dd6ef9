// Where a player's time goes, from the answers kept: the carries or borrows of each problem, a
// least-squares fit of the time against the result's digits and the carries, times by digits and
// by carries, mistakes by column and the digit pairs slow for the player. Operands and results
// stay text (up to 19 digits), compared digit by digit or as BigInt, never as floating point.

// An answer: { x, y, operator, given, result, verdict, seconds, firstKey, when, level, hard,
// display }, x, y, given and result as decimal text ('' for given where the line held no number),
// seconds and firstKey in seconds (firstKey null where the answer was typed ahead).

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

// Solves the 3 x 3 system m v = r by Gaussian elimination; null when it has no single solution.
function solve(m, r) {
  const a = m.map((row, i) => [...row, r[i]]);
  for (let col = 0; col < 3; col++) {
    let pivot = col;
    for (let row = col + 1; row < 3; row++)
      if (Math.abs(a[row][col]) > Math.abs(a[pivot][col])) pivot = row;
    if (Math.abs(a[pivot][col]) < 1e-9) return null;
    [a[col], a[pivot]] = [a[pivot], a[col]];
    for (let row = 0; row < 3; row++) {
      if (row === col) continue;
      const factor = a[row][col] / a[col][col];
      for (let k = col; k < 4; k++) a[row][k] -= factor * a[col][k];
    }
  }
  return a.map((row, i) => row[3] / row[i]);
}

// The sums of a least-squares fit of seconds on 1, digits and carries, point by point.
const sumsOfFit = () => ({ m: new Float64Array(9), r: new Float64Array(3), count: 0 });
function addPoint(sums, digits, k, seconds) {
  const { m, r } = sums;
  m[0] += 1;
  m[1] += digits;
  m[2] += k;
  m[4] += digits * digits;
  m[5] += digits * k;
  m[8] += k * k;
  r[0] += seconds;
  r[1] += digits * seconds;
  r[2] += k * seconds;
  sums.count++;
}

// The fit of the sums: seconds = a + b * digits + c * carries; where digits or carries do not
// vary, or move together, the one that varies more is fitted and the other costs 0. Null
// without points.
function solveFit({ m: flat, r, count }) {
  if (!count) return null;
  const m = [
    [flat[0], flat[1], flat[2]],
    [flat[1], flat[4], flat[5]],
    [flat[2], flat[5], flat[8]],
  ];
  let solved = solve(m, r);
  if (!solved) {
    const spread = (i) => m[i][i] / count - (m[0][i] / count) ** 2;
    const keep = spread(1) >= spread(2) ? 1 : 2;
    const det = m[0][0] * m[keep][keep] - m[0][keep] ** 2;
    if (Math.abs(det) < 1e-9) solved = [r[0] / m[0][0], 0, 0];
    else {
      const a = (r[0] * m[keep][keep] - m[0][keep] * r[keep]) / det;
      const slope = (m[0][0] * r[keep] - m[0][keep] * r[0]) / det;
      solved = keep === 1 ? [a, slope, 0] : [a, 0, slope];
    }
  }
  const [a, b, c] = solved;
  return { a, b, c, count, predict: (d, k) => a + b * d + c * k };
}

// The least-squares fit seconds = a + b * digits + c * carries over `points`, each
// { digits, carries, seconds }.
export function fit(points) {
  const sums = sumsOfFit();
  for (const p of points) addPoint(sums, p.digits, p.carries, p.seconds);
  return solveFit(sums);
}

export function median(values) {
  if (!values.length) return null;
  const sorted = Float64Array.from(values).sort();
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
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

// What the views need of answers, worked out once, as they are kept, and held as columns of
// numbers so that hundreds of thousands are read and counted in a moment: a table of `count`
// answers, TIMES numbers each in `times` and SMALL small whole numbers each in `small`, and the
// digit pairs each met as cells (first digit times 10 plus second) in `cells`, those of answer i
// from starts[i] to starts[i + 1].
const TIMES = 3;
const [WHEN, SECONDS, FIRST_KEY] = [0, 1, 2];
const SMALL = 8;
const [VERDICT, OPERATOR, DIGITS, LARGER, CARRIES, COLUMN, KIND, NUMBERED] = [
  0, 1, 2, 3, 4, 5, 6, 7,
];
const VERDICTS = ['right', 'wrong', 'overtime'];
const KINDS = [null, 'missed', 'extra', 'sign', 'other'];

export function tableOf(answers) {
  const times = new Float64Array(answers.length * TIMES);
  const small = new Int8Array(answers.length * SMALL);
  const cells = [];
  const starts = new Uint32Array(answers.length + 1);
  answers.forEach((a, i) => {
    const slip = mistake(a);
    times.set([a.when, Number(a.seconds), a.firstKey ?? -1], i * TIMES);
    small.set(
      [
        VERDICTS.indexOf(a.verdict),
        a.operator === '+' ? 0 : 1,
        digitsOf(a.result).length,
        Math.max(a.x.length, a.y.length),
        carries(a.x, a.operator, a.y).count,
        slip?.column ?? -1,
        KINDS.indexOf(slip?.kind ?? null),
        a.given === '' ? 0 : 1,
      ],
      i * SMALL,
    );
    for (const [p, q] of pairs(a.x, a.y)) cells.push(p * 10 + q);
    starts[i + 1] = cells.length;
  });
  return { count: answers.length, times, small, cells: Uint8Array.from(cells), starts };
}

// Whether `table` is one that tableOf() makes.
export function validTable(t) {
  if (
    !t ||
    !Number.isSafeInteger(t.count) ||
    t.count < 1 ||
    !(t.times instanceof Float64Array) ||
    t.times.length !== t.count * TIMES ||
    !(t.small instanceof Int8Array) ||
    t.small.length !== t.count * SMALL ||
    !(t.cells instanceof Uint8Array) ||
    !(t.starts instanceof Uint32Array) ||
    t.starts.length !== t.count + 1 ||
    t.starts[t.count] !== t.cells.length
  )
    return false;
  const { times, small, cells } = t;
  for (let i = 0; i < times.length; i++) if (!Number.isFinite(times[i])) return false;
  for (let i = 0; i < small.length; i += SMALL)
    if (
      small[i + VERDICT] < 0 ||
      small[i + VERDICT] > 2 ||
      small[i + KIND] < 0 ||
      small[i + KIND] > 4
    )
      return false;
  for (let i = 0; i < cells.length; i++) if (cells[i] > 99) return false;
  return true;
}

// The tables one after another, as one.
export function joinTables(tables) {
  const count = tables.reduce((sum, t) => sum + t.count, 0);
  const times = new Float64Array(count * TIMES);
  const small = new Int8Array(count * SMALL);
  const cells = new Uint8Array(tables.reduce((sum, t) => sum + t.cells.length, 0));
  const starts = new Uint32Array(count + 1);
  let answers = 0;
  let met = 0;
  for (const t of tables) {
    times.set(t.times, answers * TIMES);
    small.set(t.small, answers * SMALL);
    cells.set(t.cells, met);
    for (let i = 1; i <= t.count; i++) starts[answers + i] = met + t.starts[i];
    answers += t.count;
    met += t.cells.length;
  }
  return { count, times, small, cells, starts };
}

// The last `keep` answers of a table.
export function lastOf(t, keep) {
  const from = t.count - keep;
  return {
    count: keep,
    times: t.times.slice(from * TIMES),
    small: t.small.slice(from * SMALL),
    cells: t.cells.slice(t.starts[from]),
    starts: t.starts.slice(from).map((start) => start - t.starts[from]),
  };
}

const share = (part, whole) => (whole ? (100 * part) / whole : 0);

// Everything the views show, for the answers of `table` with this operator given since `since`
// (ms). Loops over the table's numbers, since it may hold hundreds of thousands of answers.
export function analyse(table, operator, since = -Infinity) {
  const { times: t, small: n, cells, starts } = table;
  const op = operator === '+' ? 0 : 1;
  const sums = sumsOfFit();
  let count = 0;
  let keyed = 0;
  let thinking = 0;
  let typing = 0;
  let wrongWithNumber = 0;
  const byDigits = new Map();
  const byCarries = new Map();
  const kinds = { missed: 0, extra: 0, sign: 0, other: 0 };
  const columns = new Map();
  const inTime = [];
  const group = (groups, key, seconds, verdict) => {
    let g = groups.get(key);
    if (!g) groups.set(key, (g = { key, times: [], wrong: 0, overtime: 0 }));
    g.times.push(seconds);
    if (verdict === 1) g.wrong++;
    else if (verdict === 2) g.overtime++;
  };
  for (let i = 0, at = 0, tt = 0; i < table.count; i++, at += SMALL, tt += TIMES) {
    if (n[at + OPERATOR] !== op || t[tt + WHEN] < since) continue;
    count++;
    const seconds = t[tt + SECONDS];
    const verdict = n[at + VERDICT];
    group(byDigits, n[at + LARGER], seconds, verdict);
    group(byCarries, Math.min(n[at + CARRIES], 3), seconds, verdict);
    if (verdict === 0) {
      inTime.push(i);
      addPoint(sums, n[at + DIGITS], n[at + CARRIES], seconds);
      if (t[tt + FIRST_KEY] >= 0) {
        keyed++;
        thinking += t[tt + FIRST_KEY];
        typing += seconds - t[tt + FIRST_KEY];
      }
    } else if (verdict === 1 && n[at + NUMBERED]) {
      wrongWithNumber++;
    }
    const kind = KINDS[n[at + KIND]];
    if (kind) {
      kinds[kind]++;
      const column = n[at + COLUMN];
      if (column >= 0) columns.set(column, (columns.get(column) ?? 0) + 1);
    }
  }
  const model = solveFit(sums);
  const rows = (groups) =>
    [...groups.values()]
      .sort((p, q) => p.key - q.key)
      .map((g) => ({
        key: g.key,
        count: g.times.length,
        median: median(g.times),
        wrong: share(g.wrong, g.times.length),
        overtime: share(g.overtime, g.times.length),
      }));

  // The time above the fit's prediction, shared by the pairs of each right answer in time.
  const counts = new Float64Array(100);
  const totals = new Float64Array(100);
  for (const i of inTime) {
    const at = i * SMALL;
    const above =
      t[i * TIMES + SECONDS] - (model ? model.predict(n[at + DIGITS], n[at + CARRIES]) : 0);
    for (let c = starts[i]; c < starts[i + 1]; c++) {
      counts[cells[c]]++;
      totals[cells[c]] += above;
    }
  }
  const grid = Array.from(counts, (seen, i) => ({
    count: seen,
    mean: seen ? totals[i] / seen : null,
  }));

  return {
    count,
    inTime: inTime.length,
    model,
    split: keyed ? { count: keyed, thinking: thinking / keyed, typing: typing / keyed } : null,
    byDigits: rows(byDigits),
    byCarries: rows(byCarries),
    mistakes: { count: wrongWithNumber, kinds, columns: [...columns].sort((p, q) => p[0] - q[0]) },
    grid,
  };
}

// The least a cell must be seen to be shaded, and the right answers in time of an operator that
// the sentence of where the seconds go needs.
export const CELL_LEAST = 20;
export const FIT_LEAST = 20;

// The cells seen often enough, in five bands around their median: 0 for the fastest fifth to 4
// for the slowest; the others undefined.
export function bands(grid) {
  const seen = grid.filter((cell) => cell.count >= CELL_LEAST).map((cell) => cell.mean);
  if (!seen.length) return grid.map(() => undefined);
  const sorted = Float64Array.from(seen).sort();
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  const edges = [0.2, 0.4, 0.6, 0.8].map(at);
  return grid.map((cell) =>
    cell.count >= CELL_LEAST ? edges.filter((edge) => cell.mean > edge).length : undefined,
  );
}

// The slowest pairs seen often enough, slowest first: [first digit, second digit] each.
export function slowest(grid, many = 5) {
  return grid
    .map((cell, i) => ({ ...cell, i }))
    .filter((cell) => cell.count >= CELL_LEAST)
    .sort((p, q) => q.mean - p.mean)
    .slice(0, many)
    .map((cell) => [Math.floor(cell.i / 10), cell.i % 10]);
}
