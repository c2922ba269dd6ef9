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

// The features that the fit uses: the digits of the result without its sign, and the carries.
export const features = (answer) => ({
  digits: digitsOf(answer.result).length,
  carries: carries(answer.x, answer.operator, answer.y).count,
});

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

// The least-squares fit seconds = a + b * digits + c * carries over `points`, each
// { digits, carries, seconds }; where digits or carries do not vary, their cost is 0 and the rest
// is fitted. Null without points.
export function fit(points) {
  if (!points.length) return null;
  const m = [
    [0, 0, 0],
    [0, 0, 0],
    [0, 0, 0],
  ];
  const r = [0, 0, 0];
  for (const { digits, carries: k, seconds } of points) {
    const v = [1, digits, k];
    for (let i = 0; i < 3; i++) {
      r[i] += v[i] * seconds;
      for (let j = 0; j < 3; j++) m[i][j] += v[i] * v[j];
    }
  }
  let solved = solve(m, r);
  if (!solved) {
    // One of the two does not vary, or they move together: fit the one that varies more.
    const spread = (i) => m[i][i] / points.length - (m[0][i] / points.length) ** 2;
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
  return { a, b, c, count: points.length, predict: (d, k) => a + b * d + c * k };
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

const share = (part, whole) => (whole ? (100 * part) / whole : 0);

// Everything the views show, for the answers of one operator.
export function analyse(kept) {
  // Times are kept as the program shows them, as text.
  const answers = kept.map((answer) => ({ ...answer, seconds: Number(answer.seconds) }));
  const timed = answers.map((answer) => ({ answer, ...features(answer) }));
  const inTime = timed.filter((t) => t.answer.verdict === 'right');
  const model = fit(inTime.map((t) => ({ ...t, seconds: t.answer.seconds })));
  const thinking = inTime.filter((t) => t.answer.firstKey !== null);
  const split = thinking.length
    ? {
        count: thinking.length,
        thinking: thinking.reduce((sum, t) => sum + t.answer.firstKey, 0) / thinking.length,
        typing:
          thinking.reduce((sum, t) => sum + t.answer.seconds - t.answer.firstKey, 0) /
          thinking.length,
      }
    : null;

  const groups = (key) => {
    const found = new Map();
    for (const t of timed) {
      const k = key(t);
      if (!found.has(k)) found.set(k, []);
      found.get(k).push(t.answer);
    }
    return [...found].sort((p, q) => p[0] - q[0]);
  };
  const row = (key, list) => ({
    key,
    count: list.length,
    median: median(list.map((a) => a.seconds)),
    wrong: share(list.filter((a) => a.verdict === 'wrong').length, list.length),
    overtime: share(list.filter((a) => a.verdict === 'overtime').length, list.length),
  });
  const byDigits = groups((t) => Math.max(t.answer.x.length, t.answer.y.length)).map(([k, list]) =>
    row(k, list),
  );
  const byCarries = groups((t) => Math.min(t.carries, 3)).map(([k, list]) => row(k, list));

  const slips = answers.map(mistake).filter((slip) => slip);
  const columns = new Map();
  const kinds = { missed: 0, extra: 0, sign: 0, other: 0 };
  for (const slip of slips) {
    kinds[slip.kind]++;
    if (slip.column !== null) columns.set(slip.column, (columns.get(slip.column) ?? 0) + 1);
  }
  const wrongWithNumber = answers.filter((a) => a.verdict === 'wrong' && a.given !== '').length;

  // The time above the fit's prediction, shared by the pairs of each right answer in time.
  const predict = model ? model.predict : () => 0;
  const cells = Array.from({ length: 100 }, () => ({ count: 0, sum: 0 }));
  for (const t of inTime) {
    const above = t.answer.seconds - predict(t.digits, t.carries);
    for (const [p, q] of pairs(t.answer.x, t.answer.y)) {
      cells[p * 10 + q].count++;
      cells[p * 10 + q].sum += above;
    }
  }
  const grid = cells.map((cell) => ({
    count: cell.count,
    mean: cell.count ? cell.sum / cell.count : null,
  }));

  return {
    count: answers.length,
    inTime: inTime.length,
    model,
    split,
    byDigits,
    byCarries,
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
