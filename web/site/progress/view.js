// The Progress section's view of the rounds: a summary, a chart of marks and levels, a table,
// newest first, a page of rows at a time.
import { $, node, svg as element, tableRows } from '../dom.js';

// Table rows drawn at first and per "show older": thousands take seconds to lay out.
const PAGE = 100;

const thisYear = new Intl.DateTimeFormat(undefined, { month: 'short', day: 'numeric' });
const otherYear = new Intl.DateTimeFormat(undefined, { dateStyle: 'medium' });
const clock = new Intl.DateTimeFormat(undefined, { timeStyle: 'short' });
const dayOf = new Intl.DateTimeFormat(undefined, { dateStyle: 'long' });
// A time of day as a voice says it, "8 55 PM" or "20 55", its parts apart.
const spokenTime = (ms) =>
  clock
    .formatToParts(ms)
    .filter((part) => part.type !== 'literal')
    .map((part) => part.value)
    .join(' ');
const clockOf = (ms) => clock.format(ms);
const seconds = (ms) => new Intl.DateTimeFormat(undefined, { timeStyle: 'medium' }).format(ms);
const day = (ms) => {
  const date = new Date(ms);
  const options = { day: 'numeric', month: 'long' };
  if (date.getFullYear() !== new Date().getFullYear()) options.year = 'numeric';
  return date.toLocaleDateString(undefined, options);
};

function summary(rounds) {
  if (!rounds.length) return 'No rounds yet: each round you finish shows here.';
  const marks = rounds.map((row) => row[8]);
  const levels = rounds.map((row) => row[1]);
  const first = day(rounds[0][0]);
  const played =
    rounds.length === 1 ? `1 round, on ${first}` : `${rounds.length} rounds since ${first}`;
  return `${played}. Best mark ${Math.max(...marks)}. Highest level ${Math.max(...levels)}.`;
}

// What the chart shows, in words.
function chartWords(rounds) {
  if (!rounds.length) return 'Chart of marks and levels: no rounds yet.';
  const range = (values) =>
    Math.min(...values) === Math.max(...values)
      ? `${values[0]}`
      : `from ${Math.min(...values)} to ${Math.max(...values)}`;
  const marks = rounds.map((row) => row[8]);
  const levels = rounds.map((row) => row[1]);
  const last = rounds.length - 1;
  return (
    `Chart of marks and levels over ${rounds.length} round${last ? 's' : ''}: marks ` +
    `${range(marks)}, the latest ${marks[last]}; levels ${range(levels)}, the latest ${levels[last]}.`
  );
}

// Mark (0 to 100, left scale) and level (right scale) of every round, oldest on the left.
function chart(ui, rounds) {
  ui.chart.replaceChildren();
  const width = Math.round(ui.chart.clientWidth);
  // One picture to a screen reader, said in a sentence, not axis label by axis label.
  ui.chart.setAttribute('aria-label', chartWords(rounds));
  if (!rounds.length || width < 100) return;
  const height = width < 500 ? 170 : 220;
  const left = 34;
  const right = 30;
  const top = 10;
  const bottom = 24;
  const plotWidth = width - left - right;
  const plotHeight = height - top - bottom;
  const svg = element(
    'svg',
    { width, height, viewBox: `0 0 ${width} ${height}`, 'aria-hidden': 'true' },
    ui.chart,
  );
  const highest = Math.max(...rounds.map((row) => row[1]));
  const levelTop = Math.max(5, Math.ceil(highest / 5) * 5);
  const n = rounds.length;
  const x = (i) => (n === 1 ? left + plotWidth / 2 : left + (i * plotWidth) / (n - 1));
  const y = (share) => top + plotHeight * (1 - share);
  const markY = (row) => y(row[8] / 100);
  const levelY = (row) => y(row[1] / levelTop);
  const format = (v) => String(Math.round(v * 10) / 10);

  for (let step = 0; step <= 5; step += 1) {
    const at = format(y(step / 5));
    element('line', { x1: left, x2: width - right, y1: at, y2: at, class: 'chart-grid' }, svg);
    element('text', { x: left - 5, y: at, class: 'chart-mark-scale' }, svg).textContent = String(
      step * 20,
    );
    element('text', { x: width - right + 5, y: at, class: 'chart-level-scale' }, svg).textContent =
      String((step * levelTop) / 5);
  }
  const dates =
    n === 1
      ? [[0, 'middle']]
      : [
          [0, 'start'],
          [n - 1, 'end'],
        ];
  // Rounds of one day are told apart by their times, to the second within one minute.
  let label = day;
  if (n > 1 && day(rounds[0][0]) === day(rounds[n - 1][0]))
    label = clock.format(rounds[0][0]) === clock.format(rounds[n - 1][0]) ? seconds : clockOf;
  // Rounds of one second share one label, in the middle.
  if (n > 1 && label(rounds[0][0]) === label(rounds[n - 1][0]))
    dates.splice(0, 2, [(n - 1) >> 1, 'middle']);
  for (const [i, anchor] of dates) {
    const attributes = { x: format(x(i)), y: height - 6, 'text-anchor': anchor };
    element('text', { ...attributes, class: 'chart-date' }, svg).textContent = label(rounds[i][0]);
  }
  // From about ten rounds a line joins the points; below that it would suggest a trend.
  for (const [name, at] of [
    ['mark', markY],
    ['level', levelY],
  ]) {
    if (n >= 10) {
      const path = rounds.map((row, i) => `${i ? 'L' : 'M'}${format(x(i))} ${format(at(row))}`);
      element('path', { d: path.join(''), class: `chart-${name}-line` }, svg);
    }
    // One zero-length stroke per round: its cap draws the point, round or square.
    const points = rounds.map((row, i) => `M${format(x(i))} ${format(at(row))}h0`);
    const size = n > 200 ? ' many' : '';
    element('path', { d: points.join(''), class: `chart-${name}-points${size}` }, svg);
  }
}

function table(ui, rounds, shown) {
  const last = Math.max(0, rounds.length - shown);
  const year = new Date().getFullYear();
  const rows = [];
  for (let i = rounds.length - 1; i >= last; i -= 1) {
    const row = rounds[i];
    const time = node('time', undefined, { datetime: new Date(row[0]).toISOString() });
    // A narrow column breaks the date, but never the time, from one line to the next.
    const date = new Date(row[0]).getFullYear() === year ? thisYear : otherYear;
    const shown = node('span', undefined, { 'aria-hidden': 'true' });
    shown.append(node('span', date.format(row[0])), ' ', node('span', clock.format(row[0])));
    // Said as words: a screen reader says "8:55" as "8 colon 55".
    time.append(
      shown,
      node('span', `${dayOf.format(row[0])}, ${spokenTime(row[0])}`, { class: 'unseen' }),
    );
    rows.push([time, ...row.slice(1).map((value) => (value === '-' ? '\u2212' : String(value)))]);
  }
  ui.body.replaceChildren(tableRows(rows, false));
  ui.caption.textContent = last
    ? `Rounds, newest first: the latest ${(rounds.length - last).toLocaleString()} of ` +
      rounds.length.toLocaleString()
    : 'Rounds, newest first';
  ui.more.hidden = !last;
  const more = Math.min(PAGE, last);
  ui.more.textContent = `Show ${more} older round${more === 1 ? '' : 's'}`;
  // A table wider than the screen scrolls in its box, which then takes the keyboard too.
  if (ui.rows.scrollWidth > ui.rows.clientWidth) ui.rows.tabIndex = 0;
  else ui.rows.removeAttribute('tabindex');
}

// The view in the section's elements, found by their ids.
export function createView() {
  const ui = {
    kept: $('progress-kept'),
    notice: $('progress-notice'),
    csv: $('progress-csv'),
    forget: $('progress-forget'),
    summary: $('progress-summary'),
    chart: $('progress-chart'),
    key: $('progress-key'),
    rows: $('progress-rows'),
    body: $('progress-body'),
    caption: $('progress-caption'),
    more: $('progress-more'),
  };
  let shown = PAGE; // rows of the table, newest first
  let rounds = [];
  let width = 0;
  return {
    notice(text) {
      ui.notice.textContent = text;
    },
    render(store) {
      rounds = store.rounds;
      ui.kept.textContent = store.kept
        ? 'Your rounds are kept only in this browser and never sent anywhere.'
        : 'This browser lets this page keep nothing, so your progress is not kept: these ' +
          'rounds go when the page closes. Nothing is sent anywhere.';
      ui.csv.disabled = !rounds.length;
      ui.forget.disabled = !rounds.length;
      ui.summary.textContent = summary(rounds);
      ui.rows.hidden = !rounds.length;
      ui.key.hidden = !rounds.length;
      table(ui, rounds, shown);
      chart(ui, rounds);
    },
    // Shows a page of older rows; false once every row shows.
    more() {
      shown += PAGE;
      table(ui, rounds, shown);
      return !ui.more.hidden;
    },
    resized() {
      if (ui.chart.clientWidth !== width) chart(ui, rounds);
      width = ui.chart.clientWidth;
    },
  };
}
