// Made-up answers and stores for the Node tests of Progress: answers of both operators, 18-digit
// operands with 19-digit results, negative results, wrong answers with and without a number, and
// first keys and none; IndexedDB from fake-indexeddb, localStorage from a Map.
import { IDBFactory } from 'fake-indexeddb';

// `count` answers, rounds of ten, one every few seconds from `start` (ms); the same for a seed.
export function madeAnswers(
  count,
  { start = Date.UTC(2026, 10, 2, 20, 15, 3, 417), seed = 7 } = {},
) {
  let state = seed;
  const random = () => (state = (state * 1103515245 + 12345) % 2147483648) / 2147483648;
  const number = (digits) =>
    String(BigInt(Array.from({ length: digits }, () => Math.floor(random() * 10)).join('')));
  const levels = [1, 2, 5, 12, 18, 19];
  const answers = [];
  let when = start;
  for (let i = 0; i < count; i++) {
    const round = Math.floor(i / 10);
    const level = levels[round % levels.length];
    const operator = round % 2 ? '-' : '+';
    const hard = [1, 30, 60, 64][round % 4];
    const x = number(Math.min(level, 18));
    const y = number(Math.min(level, 18));
    const result = String(operator === '+' ? BigInt(x) + BigInt(y) : BigInt(x) - BigInt(y));
    const seconds = 0.3 + random() * (level + 2);
    const wrong = random() < 0.15;
    const given = !wrong
      ? result
      : ['', '0', String(-BigInt(result)), '-9223372036854775808'][Math.floor(random() * 4)];
    when += 1000 + Math.floor(seconds * 1000);
    answers.push({
      when,
      level,
      hard,
      display: round % 3 ? 'h' : 'v',
      operator,
      x,
      y,
      given,
      result,
      verdict: wrong ? 'wrong' : Number(seconds.toFixed(2)) > 61 - hard ? 'overtime' : 'right',
      seconds: seconds.toFixed(2),
      firstKey: random() < 0.2 ? null : Math.round(seconds * 600) / 1000,
    });
  }
  return answers;
}

// A window with an empty IndexedDB of its own, or `indexedDB` shared with another window.
export const windowWith = (indexedDB = new IDBFactory()) => ({ indexedDB });

// A window whose localStorage is `map`.
export function storageWindow(map = new Map()) {
  return {
    localStorage: {
      getItem: (key) => (map.has(key) ? map.get(key) : null),
      setItem: (key, value) => map.set(key, String(value)),
      removeItem: (key) => map.delete(key),
    },
  };
}
