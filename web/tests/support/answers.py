"""Answers made up and kept through the page's own store, for the benchmark of Where your time
goes and the round by ear: the page's modules (web/site/progress/answers.js and analysis.js)
bundled by esbuild as the global quarfelAnswers, and a player who takes 0.8 s to start, 0.3 s a
digit and 1.5 s a carry or borrow, more with 7 and 8 together, and misses one carry in twenty."""

import pathlib
import subprocess

PROGRESS = pathlib.Path(__file__).resolve().parents[2] / "site" / "progress"


def bundle():
    """The script that defines quarfelAnswers in a page."""
    return subprocess.run(
        ["esbuild", "--bundle", "--format=iife", "--global-name=quarfelAnswers"],
        input="export { openAnswers } from './answers.js';"
        "export { carries } from './analysis.js';",
        cwd=PROGRESS,
        capture_output=True,
        text=True,
        check=True,
    ).stdout


def keep(count, batch=5000, levels=range(1, 19), operators="+-", spacing=13000):
    """An expression that keeps `count` made-up answers, rounds of ten by turns at `levels` and
    with `operators`, `batch` at a time, `spacing` ms apart from 30 days ago, once the page has
    run bundle(); its promise gives true, or what the page said it could not keep."""
    return f"""(async (count, batch, levels, operators, spacing) => {{
{BODY}
}})({count}, {batch}, {list(levels)}, {list(operators)}, {spacing})"""


BODY = r"""
  let seed = 1;
  const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
  const number = (digits) =>
    String(BigInt(Array.from({ length: digits }, () => Math.floor(random() * 10)).join('')));
  const start = Date.now() - 30 * 86400000;
  const answers = [];
  for (let i = 0; i < count; i++) {
    const round = Math.floor(i / 10);
    const level = levels[Math.floor(round / operators.length) % levels.length];
    const operator = operators[round % operators.length];
    const x = number(level);
    const y = number(level);
    const result = String(operator === '+' ? BigInt(x) + BigInt(y) : BigInt(x) - BigInt(y));
    const { count: carried, into } = quarfelAnswers.carries(x, operator, y);
    let hard = 0;
    for (let c = 1; c <= Math.min(x.length, y.length); c++)
      if ('78'.includes(x[x.length - c]) && '78'.includes(y[y.length - c])) hard++;
    const seconds =
      0.8 + 0.3 * result.replace('-', '').length + 1.5 * carried + 0.8 * hard + random() * 0.6;
    const missed = carried && random() < 0.05;
    const unit = 10n ** BigInt(Math.max(into.indexOf(true), 0));
    const given = !missed
      ? result
      : String(
          operator === '+'
            ? BigInt(result) - unit
            : BigInt(result) + (result.startsWith('-') ? -unit : unit),
        );
    answers.push({
      when: start + i * spacing, level, hard: 7, display: 'h', operator, x, y, given, result,
      verdict: missed ? 'wrong' : seconds > 54 ? 'overtime' : 'right',
      seconds: seconds.toFixed(2), firstKey: Number((seconds * 0.7).toFixed(3)),
    });
  }
  let refused = null;
  const store = quarfelAnswers.openAnswers(window, (text) => (refused = text));
  for (let i = 0; i < count; i += batch) await store.add(answers.slice(i, i + batch));
  return refused ?? true;
"""
