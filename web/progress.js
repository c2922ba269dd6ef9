// The page's Progress section: every round the player finished, read from what the program
// shows, kept in this browser's localStorage and shown as a chart and a table. The game must
// play on whatever happens here, so nothing it calls throws.
'use strict';

const Progress = (() => {
  const KEY = 'quarfel-progress';
  const ASIDE = 'quarfel-progress-unread'; // stored data this page could not read, kept as it was
  const VERSION = 1;
  const LIMIT = 10000;
  const COLUMNS = [
    'when',
    'digits',
    'operator',
    'hard',
    'problems',
    'right',
    'wrong',
    'overtime',
    'mark',
  ];
  // The program's round header and report; a header follows the unechoed setup prompt on its line.
  const HEADER =
    /Level=(\d{1,10}),Operator=([+-]),Hard=(-?\d{1,10}),Disaplay=[hv],Number=(\d{1,10})$/;
  const REPORT = ['right\twrong\tovertime ', '-'.repeat(33) + ' '];
  const COUNTS = /^(\d{1,10})\t(\d{1,10})\t(\d{1,10}) $/;
  const SCORE = /^score=(\d{1,3})\t\S+$/;
  const LONGEST_LINE = 4096;
  // Table rows drawn at first and per "show older": thousands take seconds to lay out.
  const PAGE = 100;
  const SVG = 'http://www.w3.org/2000/svg';

  const $ = (id) => document.getElementById(id);
  const ui = {
    section: $('progress'),
    kept: $('progress-kept'),
    notice: $('progress-notice'),
    csv: $('progress-csv'),
    forget: $('progress-forget'),
    confirm: $('progress-confirm'),
    forgetYes: $('progress-forget-yes'),
    forgetNo: $('progress-forget-no'),
    summary: $('progress-summary'),
    chart: $('progress-chart'),
    key: $('progress-key'),
    rows: $('progress-rows'),
    body: $('progress-body'),
    heading: $('progress-title'),
    caption: $('progress-caption'),
    more: $('progress-more'),
  };

  let storage = null; // localStorage, or null where the browser refuses it
  // [time in ms, digits, operator, hard, problems, right, wrong, overtime, mark], oldest first
  let rounds = [];
  let shown = PAGE; // rows of the table, newest first

  // What the game under way has shown: the unfinished line, the last lines, the round begun.
  let partial = '';
  let recent = [];
  let round = null;
  let typed = true; // false once end of input was sent: answers from then on are nobody's

  const count = (value, least) => Number.isSafeInteger(value) && value >= least;
  const valid = (row) =>
    Array.isArray(row) &&
    row.length === COLUMNS.length &&
    Number.isFinite(row[0]) &&
    Math.abs(row[0]) <= 8.64e15 &&
    count(row[1], 1) &&
    (row[2] === '+' || row[2] === '-') &&
    count(row[3], -2147483648) &&
    count(row[4], 1) &&
    count(row[5], 0) &&
    count(row[6], 0) &&
    count(row[7], 0) &&
    row[5] + row[6] + row[7] === row[4] &&
    count(row[8], 0) &&
    row[8] <= 100;

  function openStorage() {
    try {
      const store = window.localStorage;
      // Some browsers hand out a store that refuses every write, as in private windows.
      store.setItem(KEY + '-probe', '');
      store.removeItem(KEY + '-probe');
      return store;
    } catch {
      return null;
    }
  }

  // The stored rounds; data this page cannot read is set aside under ASIDE, with a notice.
  function load() {
    let text;
    try {
      text = storage.getItem(KEY);
    } catch {
      refuse();
      return rounds;
    }
    if (text === null) return [];
    try {
      const data = JSON.parse(text);
      if (
        data &&
        data.version === VERSION &&
        Array.isArray(data.rounds) &&
        data.rounds.every(valid)
      ) {
        return data.rounds.slice(-LIMIT);
      }
    } catch {
      // not JSON: set aside below
    }
    try {
      storage.setItem(ASIDE, text);
      storage.removeItem(KEY);
    } catch {
      // Writing over data that could not be set aside would lose it.
      storage = null;
      show(
        'Progress kept earlier in this browser could not be read, and there is no room to ' +
          'set it aside, so this page leaves it as it is and keeps nothing new.',
      );
      return [];
    }
    show(
      'Progress kept earlier in this browser could not be read. It is set aside, and a new ' +
        'record begins.',
    );
    return [];
  }

  function refuse() {
    storage = null;
    render();
  }

  function show(text) {
    if (ui.notice) ui.notice.textContent = text;
  }

  function record(row) {
    if (storage) rounds = load(); // another tab of this page may have added rounds meanwhile
    rounds = rounds.concat([row]).slice(-LIMIT);
    if (storage) {
      try {
        storage.setItem(KEY, JSON.stringify({ version: VERSION, rounds }));
      } catch {
        show(
          'This round could not be stored: the browser refused, perhaps for want of room. ' +
            'It shows below until the page closes.',
        );
      }
    }
    render();
  }

  function forget() {
    rounds = [];
    if (storage) {
      try {
        storage.removeItem(KEY);
        storage.removeItem(ASIDE);
      } catch {
        refuse();
      }
    }
    show('Your progress is forgotten.');
    render();
  }

  // Reading the program's output ------------------------------------------------------------

  function line(text) {
    const header = HEADER.exec(text);
    if (header) {
      round = {
        digits: Number(header[1]),
        operator: header[2],
        hard: Number(header[3]),
        problems: Number(header[4]),
      };
      recent = [];
      return;
    }
    if (!round) return;
    recent.push(text);
    if (recent.length > 5) recent.shift();
    const score = SCORE.exec(text);
    if (!score || recent.length < 5) return;
    const counts = COUNTS.exec(recent[2]);
    if (recent[0] !== REPORT[0] || recent[1] !== REPORT[1] || !counts || recent[3] !== '') return;
    const row = [
      Date.now(),
      round.digits,
      round.operator,
      round.hard,
      round.problems,
      Number(counts[1]),
      Number(counts[2]),
      Number(counts[3]),
      Number(score[1]),
    ];
    round = null;
    if (typed && valid(row)) record(row);
  }

  function read(text) {
    const lines = (partial + text).split('\n');
    partial = lines.pop();
    // Only a line's end can hold a header, so a line that never ends keeps only its tail.
    if (partial.length > LONGEST_LINE) partial = partial.slice(-LONGEST_LINE);
    for (const each of lines) line(each.endsWith('\r') ? each.slice(0, -1) : each);
  }

  function newGame() {
    partial = '';
    recent = [];
    round = null;
    typed = true;
  }

  // Showing the rounds -----------------------------------------------------------------------

  const two = (n) => String(n).padStart(2, '0');
  const local = (ms) => {
    const d = new Date(ms);
    return (
      `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())} ` +
      `${two(d.getHours())}:${two(d.getMinutes())}:${two(d.getSeconds())}`
    );
  };
  const thisYear = new Intl.DateTimeFormat(undefined, { month: 'short', day: 'numeric' });
  const otherYear = new Intl.DateTimeFormat(undefined, { dateStyle: 'medium' });
  const clock = new Intl.DateTimeFormat(undefined, { timeStyle: 'short' });
  const day = (ms) => {
    const date = new Date(ms);
    const options = { day: 'numeric', month: 'long' };
    if (date.getFullYear() !== new Date().getFullYear()) options.year = 'numeric';
    return date.toLocaleDateString(undefined, options);
  };

  function summary() {
    if (!rounds.length) return 'No rounds yet: each round you finish shows here.';
    const marks = rounds.map((row) => row[8]);
    const levels = rounds.map((row) => row[1]);
    const first = day(rounds[0][0]);
    const played =
      rounds.length === 1 ? `1 round, on ${first}` : `${rounds.length} rounds since ${first}`;
    return `${played}; best mark ${Math.max(...marks)}; highest level ${Math.max(...levels)}`;
  }

  function element(name, attributes, parent) {
    const node = document.createElementNS(SVG, name);
    for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
    parent.append(node);
    return node;
  }

  // Mark (0 to 100, left scale) and level (right scale) of every round, oldest on the left.
  function chart() {
    ui.chart.replaceChildren();
    const width = Math.round(ui.chart.clientWidth);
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
      {
        width,
        height,
        viewBox: `0 0 ${width} ${height}`,
        role: 'img',
        'aria-labelledby': 'progress-summary',
      },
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
      element(
        'text',
        { x: width - right + 5, y: at, class: 'chart-level-scale' },
        svg,
      ).textContent = String((step * levelTop) / 5);
    }
    const dates =
      n === 1
        ? [[0, 'middle']]
        : [
            [0, 'start'],
            [n - 1, 'end'],
          ];
    for (const [i, anchor] of dates) {
      const attributes = { x: format(x(i)), y: height - 6, 'text-anchor': anchor };
      element('text', { ...attributes, class: 'chart-date' }, svg).textContent = day(rounds[i][0]);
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

  function table() {
    const rows = document.createDocumentFragment();
    const last = Math.max(0, rounds.length - shown);
    const year = new Date().getFullYear();
    for (let i = rounds.length - 1; i >= last; i -= 1) {
      const row = rounds[i];
      const tr = document.createElement('tr');
      const when = document.createElement('td');
      const time = document.createElement('time');
      time.dateTime = new Date(row[0]).toISOString();
      // A narrow column breaks the date, but never the time, from one line to the next.
      const date = new Date(row[0]).getFullYear() === year ? thisYear : otherYear;
      for (const [format, gap] of [
        [date, ' '],
        [clock, ''],
      ]) {
        const part = document.createElement('span');
        part.textContent = format.format(row[0]);
        time.append(part, gap);
      }
      when.append(time);
      tr.append(when);
      for (const value of row.slice(1)) {
        const td = document.createElement('td');
        td.textContent = value === '-' ? '\u2212' : String(value);
        tr.append(td);
      }
      rows.append(tr);
    }
    ui.body.replaceChildren(rows);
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

  function render() {
    if (!ui.section) return;
    ui.kept.textContent = storage
      ? 'Your rounds are kept only in this browser and never sent anywhere.'
      : 'This browser lets this page keep nothing, so your progress is not kept: these rounds ' +
        'go when the page closes. Nothing is sent anywhere.';
    ui.csv.disabled = !rounds.length;
    ui.forget.disabled = !rounds.length;
    ui.summary.textContent = summary();
    ui.rows.hidden = !rounds.length;
    ui.key.hidden = !rounds.length;
    table();
    chart();
  }

  function saveCsv() {
    const lines = [COLUMNS.join(',')];
    for (let i = rounds.length - 1; i >= 0; i -= 1) {
      lines.push([local(rounds[i][0]), ...rounds[i].slice(1)].join(','));
    }
    const url = URL.createObjectURL(new Blob([lines.join('\r\n') + '\r\n'], { type: 'text/csv' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = 'quarfel-progress.csv';
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  function confirming(on) {
    ui.confirm.hidden = !on;
    (on ? ui.forgetNo : ui.forget).focus();
  }

  // Every entry point is guarded: a fault here is logged, and the game goes on.
  const guard =
    (action) =>
    (...args) => {
      try {
        action(...args);
      } catch (error) {
        console.error('quarfel progress:', error);
      }
    };

  guard(() => {
    storage = openStorage();
    if (storage) rounds = load();
    if (!ui.section) return;
    ui.csv.addEventListener('click', guard(saveCsv));
    ui.forget.addEventListener(
      'click',
      guard(() => confirming(true)),
    );
    ui.forgetNo.addEventListener(
      'click',
      guard(() => confirming(false)),
    );
    ui.forgetYes.addEventListener(
      'click',
      guard(() => {
        ui.confirm.hidden = true;
        forget();
        ui.heading.focus();
      }),
    );
    ui.more.addEventListener(
      'click',
      guard(() => {
        shown += PAGE;
        table();
        if (ui.more.hidden) ui.heading.focus();
      }),
    );
    ui.confirm.addEventListener(
      'keydown',
      guard((event) => {
        if (event.key === 'Escape') confirming(false);
      }),
    );
    window.addEventListener(
      'storage',
      guard((event) => {
        if (storage && (event.key === KEY || event.key === null)) {
          rounds = load();
          render();
        }
      }),
    );
    let width = 0;
    window.addEventListener(
      'resize',
      guard(() => {
        if (ui.chart.clientWidth !== width) chart();
        width = ui.chart.clientWidth;
      }),
    );
    render();
  })();

  return {
    gameStarted: guard(newGame),
    inputEnded: guard(() => {
      typed = false;
    }),
    gameEnded: guard(newGame),
    output: guard(read),
  };
})();
