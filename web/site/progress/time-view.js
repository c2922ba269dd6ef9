// Where your time goes, in the Progress section: for each operator, where the seconds go, times by
// digits and by carries, mistakes by column and the digit pairs, as tables a screen reader reads
// (a caption, header cells) and sentences that say what they show.
import { CELL_LEAST, FIT_LEAST, analyse, bands, slowest } from './analysis.js';

const DAY = 86400000;
const NAMES = {
  '+': { title: 'Sums', sign: '+', carry: 'carry', carries: 'Carries' },
  '-': { title: 'Differences', sign: '\u2212', carry: 'borrow', carries: 'Borrows' },
};
const PLACES = ['units', 'tens', 'hundreds'];
const LARGE = ['thousands', 'millions', 'billions', 'trillions', 'quadrillions', 'quintillions'];
// The name of a column: units, tens, hundreds, thousands, ten thousands, ...
const place = (column) =>
  column < 3
    ? PLACES[column]
    : `${['', 'ten ', 'hundred '][column % 3]}${LARGE[Math.floor(column / 3) - 1]}`;
const one = (v) => (Math.round(v * 10) / 10).toFixed(1);
const percent = (v) => `${Math.round(v)}%`;
const seconds = (v) => (v === null ? '' : `${one(v)} s`);
const plural = (n, word) => `${n.toLocaleString()} ${word}${n === 1 ? '' : 's'}`;
// Seconds above or below the fit, with the sign of a difference, and none on a nought.
const signed = (v) => (Math.abs(v) < 0.05 ? '0.0' : `${v > 0 ? '+' : '\u2212'}${one(Math.abs(v))}`);

function node(name, text, attributes = {}) {
  const element = document.createElement(name);
  if (text !== undefined) element.textContent = text;
  for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
  return element;
}

// A table with a caption, a header row and rows of cells; the first cell of each row heads it.
function table(caption, heads, rows) {
  const t = node('table', undefined, { class: 'time-table' });
  t.append(node('caption', caption));
  const head = node('tr');
  for (const h of heads) head.append(node('th', h, { scope: 'col' }));
  t.append(node('thead'));
  t.tHead.append(head);
  const body = node('tbody');
  for (const row of rows) {
    const tr = node('tr');
    row.forEach((cell, i) => tr.append(node(i ? 'td' : 'th', cell, i ? {} : { scope: 'row' })));
    body.append(tr);
  }
  t.append(body);
  return t;
}

// The sentence of where the seconds go, or what it waits for.
export function secondsSentence(operator, found) {
  const names = NAMES[operator];
  const model = found.model;
  if (found.inTime < FIT_LEAST || !model)
    return (
      `Where the seconds of ${names.title.toLowerCase()} go shows once ${FIT_LEAST} right ` +
      `answers in time are kept, ${found.inTime} so far.`
    );
  return (
    `${names.title} take about ${one(model.a)} s to start, ${one(model.b)} s per digit and ` +
    `${one(model.c)} s per ${names.carry}, from ${plural(model.count, 'answer')}.`
  );
}

function view(operator, found) {
  const names = NAMES[operator];
  const part = node('section', undefined, { class: 'time-part' });
  part.append(node('h3', names.title));
  // Said with its decimal points as words: speech-dispatcher makes "0.8" "0 .8".
  const sentence = node('p', undefined, { class: 'time-sentence' });
  const text = secondsSentence(operator, found);
  sentence.append(
    node('span', text, { 'aria-hidden': 'true' }),
    node(
      'span',
      text.replace(/(-?\d+)\.(\d) s\b/g, (_, whole, tenth) => `${whole} point ${tenth} seconds`),
      { class: 'unseen' },
    ),
  );
  part.append(sentence);
  if (found.split && found.inTime >= FIT_LEAST)
    part.append(
      node(
        'p',
        `Of ${plural(found.split.count, 'answer')} with a first key: about ` +
          `${one(found.split.thinking)} s thinking, to the first key, and ` +
          `${one(found.split.typing)} s typing.`,
      ),
    );

  part.append(
    table(
      `${names.title} by digits of the larger number`,
      ['Digits', 'Answers', 'Median time', 'Wrong', 'Overtime'],
      found.byDigits.map((r) => [
        String(r.key),
        r.count.toLocaleString(),
        seconds(r.median),
        percent(r.wrong),
        percent(r.overtime),
      ]),
    ),
  );
  part.append(
    table(
      `${names.title} by ${names.carries.toLowerCase()}`,
      [names.carries, 'Answers', 'Median time', 'Wrong'],
      found.byCarries.map((r) => [
        r.key === 3 ? '3 or more' : String(r.key),
        r.count.toLocaleString(),
        seconds(r.median),
        percent(r.wrong),
      ]),
    ),
  );

  const { mistakes } = found;
  const kinds = [
    [mistakes.kinds.missed, `a missed ${names.carry}`],
    [mistakes.kinds.extra, `an extra ${names.carry}`],
  ]
    .filter(([n]) => n)
    .map(
      ([n, what]) =>
        `${n.toLocaleString()} of your ${plural(mistakes.count, 'mistake')} ` +
        `${n === 1 ? 'was' : 'were'} ${what}.`,
    );
  part.append(
    node(
      'p',
      mistakes.count
        ? kinds.join(' ') ||
            `None of your ${plural(mistakes.count, 'mistake')} was a slip of one ${names.carry}.`
        : 'No wrong answer with a number yet.',
    ),
  );
  if (mistakes.columns.length)
    part.append(
      table(
        `${names.title}: where each wrong answer first differs from the result`,
        ['Column', 'Mistakes'],
        mistakes.columns.map(([column, n]) => [place(column), n.toLocaleString()]),
      ),
    );

  const shade = bands(found.grid);
  const grid = node('table', undefined, { class: 'time-grid' });
  grid.append(
    node(
      'caption',
      `${names.title}: digit pairs in a column, first number's digit down, second's across; ` +
        `seconds above the fit, shown once a pair is met ${CELL_LEAST} times`,
    ),
  );
  const head = node('tr');
  head.append(node('td'));
  for (let q = 0; q < 10; q++) head.append(node('th', String(q), { scope: 'col' }));
  grid.append(node('thead'));
  grid.tHead.append(head);
  const body = node('tbody');
  for (let p = 0; p < 10; p++) {
    const tr = node('tr');
    tr.append(node('th', String(p), { scope: 'row' }));
    for (let q = 0; q < 10; q++) {
      const cell = found.grid[p * 10 + q];
      const band = shade[p * 10 + q];
      tr.append(
        band === undefined
          ? node('td')
          : node('td', signed(cell.mean), {
              class: `band-${band}`,
            }),
      );
    }
    body.append(tr);
  }
  grid.append(body);
  const box = node('div', undefined, { class: 'time-grid-box' });
  box.append(grid);
  part.append(box);
  const slow = slowest(found.grid);
  part.append(
    node(
      'p',
      slow.length
        ? `Slowest pairs: ${slow.map(([p, q]) => `${p} ${names.sign} ${q}`).join(', ')}.`
        : `No pair is met ${CELL_LEAST} times yet.`,
    ),
  );
  return part;
}

// Draws the views of the answers in `table` (tableOf()) into `box`, for the operator and days
// chosen ('' and 0 for all).
export function drawTime(box, table, operator, days) {
  const since = days ? Date.now() - days * DAY : -Infinity;
  const parts = [];
  for (const op of ['+', '-']) {
    if (operator && op !== operator) continue;
    const found = analyse(table, op, since);
    if (found.count) parts.push(view(op, found));
  }
  if (!parts.length)
    parts.push(
      node(
        'p',
        table.count
          ? 'No answers in this choice.'
          : 'No answers yet: each round you finish shows here.',
      ),
    );
  box.replaceChildren(...parts);
}
