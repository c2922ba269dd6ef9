// Made-up players for the Node tests of Where your time goes: answers drawn as the game draws
// them (every digit of the level's length even, leading zeros dropped), timed by a known model,
// from a seeded sequence so that every run sees the same answers.

// A pseudo-random sequence in [0, 1) that is the same on every run.
// (mulberry32, whose steps stay within 32-bit integers and so are exact).
export function random(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = Math.imul(s ^ (s >>> 15), 1 | s);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export const operand = (next, level) => {
  let text = '';
  for (let i = 0; i < level; i++) text += Math.floor(next() * 10);
  return text.replace(/^0+(?=\d)/, '');
};

// The carries of x + y or the borrows of the larger minus the smaller, worked out in the test's
// own way: from the digit sums of the columns.
export function carriesOf(x, operator, y) {
  let [a, b] = [BigInt(x), BigInt(y)];
  if (operator === '-' && b > a) [a, b] = [b, a];
  let count = 0;
  for (let carry = 0n; a || b; a /= 10n, b /= 10n) {
    const column = operator === '+' ? (a % 10n) + (b % 10n) + carry : (a % 10n) - (b % 10n) - carry;
    carry = operator === '+' ? (column >= 10n ? 1n : 0n) : column < 0n ? 1n : 0n;
    count += Number(carry);
  }
  return count;
}

// Answers of a player whose right answers take start + digit * digits of the result + carry *
// carries seconds, plus `slow[cell]` for each pair met (first digit * 10 + second), plus noise
// of spread `noise`. Options: seed, count, level (a number, or a function of the answer's index),
// operator, start, digit, carry (numbers or functions of the index), slow, noise, when (a
// function of the index, ms), hard, wrongEvery (every n-th answer wrong, 0 for none).
export function player(options) {
  const {
    seed = 1,
    count,
    level = 1,
    operator = '+',
    start = 1,
    digit = 0.3,
    carry = 1,
    slow = {},
    noise = 0.3,
    when = (i) => Date.UTC(2026, 11, 1, 12) + i * 60000,
    hard = 1,
    wrongEvery = 0,
  } = options;
  const next = random(seed);
  const value = (v, i) => (typeof v === 'function' ? v(i) : v);
  const answers = [];
  for (let i = 0; i < count; i++) {
    const l = value(level, i);
    const x = operand(next, l);
    const y = operand(next, l);
    const result = String(operator === '+' ? BigInt(x) + BigInt(y) : BigInt(x) - BigInt(y));
    let seconds =
      value(start, i) +
      value(digit, i) * result.replace('-', '').length +
      value(carry, i) * carriesOf(x, operator, y);
    for (let c = 1; c <= Math.min(x.length, y.length); c++)
      seconds += slow[Number(x[x.length - c]) * 10 + Number(y[y.length - c])] ?? 0;
    // About normal: the sum of four even draws, spread 1.
    seconds += noise * (next() + next() + next() + next() - 2) * Math.sqrt(3);
    seconds = Math.min(60, Math.max(0.05, seconds));
    const wrong = wrongEvery && i % wrongEvery === wrongEvery - 1;
    answers.push({
      when: value(when, i),
      level: l,
      hard,
      display: 'h',
      operator,
      x,
      y,
      given: wrong ? String(BigInt(result) + 10n) : result,
      result,
      verdict: wrong ? 'wrong' : 'right',
      seconds: seconds.toFixed(2),
      firstKey: Math.round(seconds * 40) / 100,
    });
  }
  return answers;
}
