// The answers kept in IndexedDB (web/site/progress/answers.js), under fake-indexeddb: a database
// of an older layout read whole, chunks that do not read set aside once, heads made again from
// their rows, this visit's answers where the browser keeps none, another window's changes, the
// limit, and the days chosen.
//
//     node --test web/tests/test_store.mjs
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import test from 'node:test';

import { IDBFactory, IDBObjectStore } from 'fake-indexeddb';

import { CHUNK, LAYOUT, LIMIT, headOf, openAnswers, rowOf } from '../site/progress/answers.js';
import { SUMMARY_VERSION, summarise } from '../site/progress/analysis.js';
import { create, dump, encode, restore } from './support/idb.mjs';
import { madeAnswers, windowWith } from './support/made.mjs';

const NAME = 'quarfel-answers';
const UNREAD =
  'Answers kept earlier in this browser could not be read. They are set aside, and the rest ' +
  'are shown.';
const FULL =
  'The answers of this round could not be stored: the browser refused, perhaps for want of ' +
  'room. The round itself is kept.';
const REFUSED =
  'This browser lets this page keep no answers, so Where your time goes shows only this visit.';
const NEWER =
  'Answers kept by a newer version of this page cannot be read here: they stay as they are, ' +
  'and this page keeps no new ones.';
const FIXTURE = JSON.parse(
  readFileSync(new URL('fixtures/answers-layout-1.json', import.meta.url), 'utf8'),
);

// A store of `window`, with the notices it gave.
function opened(window) {
  const notices = [];
  return { store: openAnswers(window, (text) => notices.push(text)), notices };
}

// Writes a database of this layout whose chunks hold these answers, each a list, with its
// head and rows changed by `head` and `rows` where given (undefined leaves one out).
async function database(indexedDB, chunks, { head = (h) => h, rows = (text) => text } = {}) {
  const entries = (list) => list.filter(([, value]) => value !== undefined);
  const count = chunks.reduce((sum, chunk) => sum + chunk.length, 0);
  const store = (list, autoIncrement = false) => ({
    keyPath: null,
    autoIncrement,
    entries: entries(list),
  });
  await create(indexedDB, {
    name: NAME,
    version: 2,
    stores: {
      tables: store(
        chunks.map((chunk, i) => [i + 1, head(headOf(chunk), i)]),
        true,
      ),
      rows: store(chunks.map((chunk, i) => [i + 1, rows(chunk.map(rowOf).join('\n'), i)])),
      unread: store([], true),
      count: store([
        ['answers', count],
        ['changes', 1],
      ]),
    },
  });
}

const stored = async (indexedDB) => (await dump(indexedDB, NAME)).stores;

test('a database of the layout before versions, read by this one, loses nothing', async () => {
  const indexedDB = new IDBFactory();
  await restore(indexedDB, FIXTURE.database);
  const { store, notices } = opened(windowWith(indexedDB));
  const { answers } = FIXTURE;
  assert.deepEqual(await store.summary(), summarise(answers));
  assert.deepEqual(await store.all(), answers);
  assert.equal(await store.count(), answers.length);
  const middle = answers[answers.length >> 1].when;
  assert.deepEqual(await store.summary(middle), summarise(answers.filter((a) => a.when >= middle)));
  assert.deepEqual(notices, []);

  // Its heads are made again in this layout, its rows kept as they were, nothing set aside.
  const now = await stored(indexedDB);
  assert.deepEqual(now.rows, FIXTURE.database.stores.rows);
  assert.deepEqual(now.unread.entries, []);
  assert.deepEqual(
    now.tables.entries.map(([key, head]) => [key, head.layout, head.count]),
    [[1, LAYOUT, answers.length]],
  );
  const again = opened(windowWith(indexedDB));
  assert.deepEqual(await again.store.all(), answers);
  assert.deepEqual(await again.store.summary(), summarise(answers));
});

const CHUNKS = [
  madeAnswers(20, { seed: 1 }),
  madeAnswers(20, { seed: 2 }),
  madeAnswers(20, { seed: 3 }),
];
CHUNKS[1].forEach((a) => (a.when += 86400000));
CHUNKS[2].forEach((a) => (a.when += 2 * 86400000));
const ALL = CHUNKS.flat();

// [what, the fifth row of the second chunk changed] for rows with values out of range.
const cell = (i, value) => (line) => {
  const cells = line.split(',');
  cells[i] = value;
  return cells.join(',');
};
const BAD_ROWS = [
  ['a negative time', cell(0, '-5')],
  ['a time past what a date holds', cell(0, '8640000000000001')],
  ['a time with a fraction', cell(0, '1.5')],
  ['level 0', cell(1, '0')],
  ['a level past 32 bits', cell(1, '2147483648')],
  ['hard past 32 bits', cell(2, '-2147483649')],
  ['another display', cell(3, 'x')],
  ['another operator', cell(4, '*')],
  ['a 19-digit operand', cell(5, '1000000000000000000')],
  ['an operand with a leading zero', cell(6, '07')],
  ['a result that is not x and y', cell(8, '-1')],
  ['a given past 64 bits', (line) => cell(7, '-9223372036854775809')(cell(9, 'wrong')(line))],
  ['another verdict', cell(9, 'late')],
  ['a right answer not the result', (line) => cell(7, '1')(cell(9, 'right')(line))],
  ['negative seconds', cell(10, '-1.00')],
  ['seconds in tenths', cell(10, '1.5')],
  ['seconds past ten digits', cell(10, '12345678901.00')],
  ['seconds as an exponent', cell(10, '1e300')],
  ['a negative first key', cell(11, '-1')],
  ['a first key past ten digits', cell(11, '12345678901')],
  ['a first key as a word', cell(11, 'soon')],
  ['a cell too few', (line) => line.slice(0, line.lastIndexOf(','))],
  ['a cell too many', (line) => line + ','],
  ['an empty row', () => ''],
];
const lineChanged = (change) => (text, i) => {
  if (i !== 1) return text;
  const lines = text.split('\n');
  lines[4] = change(lines[4]);
  return lines.join('\n');
};
const WHOLE_BAD = [
  ['rows that are not text', () => 5],
  ['no rows', () => undefined],
  ['empty rows', () => ''],
];

test('a chunk whose rows do not read is set aside once, with the notice, and the rest shown', async () => {
  const rowCases = [
    ...BAD_ROWS.map(([what, change]) => [what, lineChanged(change)]),
    ...WHOLE_BAD.map(([what, change]) => [what, (text, i) => (i === 1 ? change(text) : text)]),
  ];
  // Under a head of this layout, the rows are read for the answers of a chunk and for the days
  // chosen; under one of layout 1, to make its head again.
  const headCases = [
    ['', (head) => head],
    [', under a head of layout 1', (head, i) => (i === 1 ? STALE_HEADS[0][1]() : head)],
  ];
  const rest = [...CHUNKS[0], ...CHUNKS[2]];
  for (const [what, rows] of rowCases)
    for (const [under, head] of headCases) {
      const indexedDB = new IDBFactory();
      await database(indexedDB, CHUNKS, { rows, head });
      const bad = (await stored(indexedDB)).rows.entries.find(([key]) => key === 2)?.[1];
      const one = opened(windowWith(indexedDB));
      const two = opened(windowWith(indexedDB));
      // Two windows at once, each reading in every way.
      const [, all, , , otherAll] = await Promise.all([
        one.store.summary(),
        one.store.all(),
        one.store.summary(CHUNKS[1][3].when),
        two.store.summary(),
        two.store.all(),
      ]);
      const told = what + under;
      assert.deepEqual(all, rest, told);
      assert.deepEqual(otherAll, rest, told);
      assert.deepEqual(await one.store.summary(), summarise(rest), told);
      assert.deepEqual(await two.store.summary(), summarise(rest), told);
      assert.deepEqual([...one.notices, ...two.notices], [UNREAD], told);
      const now = await stored(indexedDB);
      assert.deepEqual(
        now.unread.entries.map(([, entry]) => entry.rows),
        [bad],
        `${told}: set aside as it was, once`,
      );
      assert.deepEqual(
        now.count.entries,
        [
          ['answers', rest.length],
          ['changes', 2],
        ],
        told,
      );
      assert.equal(await one.store.count(), rest.length, told);
      // Read again, nothing more is set aside.
      assert.deepEqual(await opened(windowWith(indexedDB)).store.all(), rest, told);
      assert.equal((await stored(indexedDB)).unread.entries.length, 1, told);
    }
});

// [what, the second chunk's head changed] for heads made again from their rows.
const STALE_HEADS = [
  [
    'a head of layout 1, a table of numbers',
    () => ({
      count: 20,
      times: new Float64Array(60),
      small: new Int8Array(160),
      cells: new Uint8Array(0),
      starts: new Uint32Array(21),
    }),
  ],
  ['a head of a newer layout', (head) => ({ ...head, layout: LAYOUT + 1 })],
  ['no layout', ({ layout, ...head }) => ({ ...head, wasLayout: layout })],
  ['an older summary', (head) => ({ ...head, summary: { ...head.summary, version: 0 } })],
  [
    'a summary of another version',
    (head) => ({ ...head, summary: { ...head.summary, version: SUMMARY_VERSION + 1 } }),
  ],
  ['a summary that does not check', (head) => ({ ...head, summary: { version: SUMMARY_VERSION } })],
  ['no summary', ({ summary, ...head }) => ({ ...head, was: summary.version })],
  ['a count of 0', (head) => ({ ...head, count: 0 })],
  ['a count past a chunk', (head) => ({ ...head, count: CHUNK + 1 })],
  ['a count as text', (head) => ({ ...head, count: '20' })],
  ['a negative first time', (head) => ({ ...head, from: -1 })],
  ['a last time before the first', (head) => ({ ...head, to: head.from - 1 })],
  ['a last time past what a date holds', (head) => ({ ...head, to: 8.64e15 + 1 })],
  ['a head that is not an object', () => 7],
  ['a null head', () => null],
  ['no head', () => undefined],
];

test('a head of another layout or summary, or out of range, is made again from its rows', async () => {
  for (const [what, change] of STALE_HEADS) {
    const indexedDB = new IDBFactory();
    await database(indexedDB, CHUNKS, { head: (head, i) => (i === 1 ? change(head) : head) });
    const { store, notices } = opened(windowWith(indexedDB));
    assert.deepEqual(await store.summary(), summarise(ALL), what);
    assert.deepEqual(await store.all(), ALL, what);
    assert.equal(await store.count(), ALL.length, what);
    assert.deepEqual(notices, [], what);
    const now = await stored(indexedDB);
    assert.deepEqual(now.unread.entries, [], what);
    assert.deepEqual(
      now.tables.entries.map(([key]) => key),
      [1, 2, 3],
      what,
    );
    assert.deepEqual(now.tables.entries[1][1], encode(headOf(CHUNKS[1])), `${what}: kept`);
  }
});

test('the days chosen count each answer since then, the chunk they begin in read from its rows', async () => {
  const indexedDB = new IDBFactory();
  await database(indexedDB, CHUNKS);
  const { store } = opened(windowWith(indexedDB));
  const notKept = madeAnswers(10, { start: CHUNKS[2][19].when + 1000, seed: 9 });
  for (const [what, since] of [
    ['all days', -Infinity],
    ['from before the first', CHUNKS[0][0].when - 1],
    ['from the first', CHUNKS[0][0].when],
    ['from just after the first', CHUNKS[0][0].when + 1],
    ['from within the second chunk', CHUNKS[1][7].when],
    ['from the second chunk', CHUNKS[1][0].when],
    ['from the last of the second chunk', CHUNKS[1][19].when],
    ['from between chunks', CHUNKS[1][19].when + 1],
    ['from after all', notKept[9].when + 1],
  ]) {
    const kept = ALL.filter((a) => a.when >= since);
    assert.deepEqual(await store.summary(since), summarise(kept), what);
  }
  // And this visit's answers that the browser did not keep.
  const full = fullWhile(() => store.add(notKept));
  await full;
  assert.deepEqual(
    await store.summary(CHUNKS[2][5].when),
    summarise([...CHUNKS[2].slice(5), ...notKept]),
  );
});

// Runs `action` while every write of IndexedDB is refused, as when its room runs out.
async function fullWhile(action) {
  const { put, add } = IDBObjectStore.prototype;
  const refuse = (write) =>
    function (...args) {
      const request = write.apply(this, args);
      this.transaction.abort();
      return request;
    };
  IDBObjectStore.prototype.put = refuse(put);
  IDBObjectStore.prototype.add = refuse(add);
  try {
    return await action();
  } finally {
    Object.assign(IDBObjectStore.prototype, { put, add });
  }
}

const REFUSING = {
  get indexedDB() {
    throw new Error('SecurityError');
  },
};

test("this visit's answers show and save where the browser keeps none", async () => {
  const [first, second] = [madeAnswers(10, { seed: 4 }), madeAnswers(10, { seed: 5 })];
  second.forEach((a) => (a.when += 86400000));
  for (const [what, window, notice, kept] of [
    ['storage refused', REFUSING, [REFUSED, REFUSED], []],
    ['a database of a newer version', null, [NEWER, NEWER], []],
    ['storage full', windowWith(), [FULL], first],
  ]) {
    let w = window;
    if (!w) {
      w = windowWith();
      await restore(w.indexedDB, { name: NAME, version: 99, stores: {} });
    }
    const { store, notices } = opened(w);
    await store.add(first);
    assert.deepEqual(await store.summary(), summarise(first), what);
    if (what === 'storage full') await fullWhile(() => store.add(second));
    else await store.add(second);
    assert.deepEqual(await store.summary(), summarise([...first, ...second]), what);
    assert.deepEqual(await store.summary(second[0].when), summarise(second), what);
    assert.deepEqual(await store.all(), [...first, ...second], what);
    assert.equal(await store.count(), 20, what);
    // What the next visit finds.
    const next = opened(w);
    assert.deepEqual(await next.store.all(), kept, what);
    assert.deepEqual([...notices, ...next.notices], notice, what);
  }
});

test('answers fill a chunk, then the next, and a round read back is exact', async () => {
  const indexedDB = new IDBFactory();
  const { store } = opened(windowWith(indexedDB));
  const answers = madeAnswers(CHUNK + 40, { seed: 12 });
  const rounds = [
    answers.slice(0, CHUNK - 10),
    answers.slice(CHUNK - 10, CHUNK),
    answers.slice(CHUNK),
  ];
  for (const [i, round] of rounds.entries()) {
    await store.add(round);
    assert.deepEqual(await store.summary(), summarise(rounds.slice(0, i + 1).flat()));
  }
  await store.add([]);
  assert.deepEqual(await store.all(), answers);
  assert.deepEqual(await store.summary(), summarise(answers));
  const now = await stored(indexedDB);
  assert.deepEqual(
    now.tables.entries.map(([key, head]) => [key, head.count]),
    [
      [1, CHUNK],
      [2, 40],
    ],
  );
  assert.deepEqual(now.tables.entries[0][1], encode(headOf(answers.slice(0, CHUNK))));
  // Another window reads the same.
  const other = opened(windowWith(indexedDB));
  assert.deepEqual(
    await other.store.summary(answers[CHUNK - 3].when),
    summarise(answers.slice(CHUNK - 3)),
  );
});

test("another window's rounds show, at the limit as below it, and after it forgets", async () => {
  const indexedDB = new IDBFactory();
  // Forty chunks of the same answers a week apart, as made-up answers are slow to make.
  const week = madeAnswers(CHUNK, { seed: 11 });
  const chunks = Array.from({ length: LIMIT / CHUNK }, (_, i) =>
    week.map((a) => ({ ...a, when: a.when + i * 7 * 86400000 })),
  );
  const answers = chunks.flat();
  await database(indexedDB, chunks);
  const one = opened(windowWith(indexedDB));
  const two = opened(windowWith(indexedDB));
  assert.equal(await one.store.count(), LIMIT);
  const next = (seed) => madeAnswers(10, { start: answers.at(-1).when + seed * 100000, seed });
  const [a, b, c] = [next(1), next(2), next(3)];

  await two.store.add(a);
  assert.deepEqual(await one.store.summary(a[0].when), summarise(a));
  assert.equal(await one.store.count(), LIMIT);
  await one.store.add(b);
  await two.store.add(c);
  assert.deepEqual(await one.store.summary(a[0].when), summarise([...a, ...b, ...c]));
  const all = [...answers.slice(30), ...a, ...b, ...c];
  assert.deepEqual(await one.store.summary(), summarise(all), 'the oldest went');
  assert.deepEqual(one.notices, []);

  // Forgotten in one window and as many rounds kept again: the other still sees the change.
  await two.store.forget();
  await two.store.add(a);
  await two.store.add(b);
  await two.store.add(c);
  assert.deepEqual(await one.store.summary(), summarise([...a, ...b, ...c]));
  assert.deepEqual(await one.store.all(), [...a, ...b, ...c]);
});
