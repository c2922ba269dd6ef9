// The answers of the rounds kept, in this browser's IndexedDB, since localStorage holds only a
// few megabytes; the newest LIMIT are kept. They are kept in chunks of up to CHUNK answers: in
// ROWS a chunk's answers as text, exact, the record; under the same key in HEADS its head, what
// the views need of them (the analysis's summary) with the layout, count and times of the chunk,
// so that opening the views reads a few dozen summaries. A head of another layout or summary, or
// one that does not check, is made again from the rows; only rows that do not read are set aside,
// never dropped. Where the browser refuses storage, or its room runs out, the game plays on, the
// views show this visit's answers, and the player is told what was not kept.
import { SUMMARY_VERSION, checkSummary, merge, summarise } from './analysis.js';

export const COLUMNS = [
  'when',
  'level',
  'hard',
  'display',
  'operator',
  'x',
  'y',
  'given',
  'result',
  'verdict',
  'seconds',
  'firstKey',
];
export const LIMIT = 200000;
export const CHUNK = 5000;
const NAME = 'quarfel-answers';
// From 2 the heads carry their layout: a page of version 1 would set them aside as unreadable.
const VERSION = 2;
// Layout 1 (no layout in the head) kept the analysis's table of numbers as the head.
export const LAYOUT = 2;
const HEADS = 'tables'; // named when the heads were tables
const ROWS = 'rows';
const ASIDE = 'unread'; // entries this page could not read, kept as they were
// Under 'answers' how many answers are kept, under 'changes' a count of the changes to them, by
// which a page sees that another window changed them.
const COUNT = 'count';
const LATEST = 8.64e15; // the last time a Date holds, in ms
const INT32 = [-(2 ** 31), 2 ** 31 - 1];
const INT64 = [-(2n ** 63n), 2n ** 63n - 1n];

const inRange = (n, [least, most]) => Number.isSafeInteger(n) && n >= least && n <= most;
// Operands are drawn below 10^18; what the player gave is read as a 64-bit number.
const OPERAND = /^(?:0|[1-9]\d{0,17})$/;
const GIVEN = /^(?:0|-?[1-9]\d{0,18})$/;
const SECONDS = /^\d{1,10}\.\d\d$/;

// Why `a`, an answer as the reader makes it, cannot be one this page kept; '' if it can.
export function answerProblem(a) {
  if (!inRange(a.when, [0, LATEST])) return 'its time is not a date';
  if (!inRange(a.level, [1, INT32[1]])) return 'its level is not a level';
  if (!inRange(a.hard, INT32)) return 'its hard is not a whole number';
  if (a.display !== 'h' && a.display !== 'v') return 'its display is neither h nor v';
  if (a.operator !== '+' && a.operator !== '-') return 'its operator is neither + nor -';
  if (!OPERAND.test(a.x) || !OPERAND.test(a.y)) return 'an operand is not one the game draws';
  const result = a.operator === '+' ? BigInt(a.x) + BigInt(a.y) : BigInt(a.x) - BigInt(a.y);
  if (a.result !== String(result)) return 'its result is not that of its operands';
  if (
    a.given !== '' &&
    (!GIVEN.test(a.given) || BigInt(a.given) < INT64[0] || BigInt(a.given) > INT64[1])
  )
    return 'what was given is not a 64-bit number';
  if (!['right', 'wrong', 'overtime'].includes(a.verdict))
    return 'its verdict is not right, wrong or overtime';
  if (a.verdict !== 'wrong' && a.given !== a.result)
    return 'a right answer differs from the result';
  if (typeof a.seconds !== 'string' || !SECONDS.test(a.seconds))
    return 'its seconds are not a time';
  if (a.firstKey !== null && !(a.firstKey >= 0 && a.firstKey < 1e10))
    return 'its first key is not a time';
  return '';
}

// An answer as a row of text, and back: numbers kept as text stay exact.
export const rowOf = (a) =>
  COLUMNS.map((name) => (name === 'firstKey' && a.firstKey === null ? '' : a[name])).join(',');
const FIRST_KEY = /^\d{1,10}(?:\.\d{1,20})?(?:e-\d{1,3})?$/;
function answerOf(line) {
  const cells = line.split(',');
  if (cells.length !== COLUMNS.length) return null;
  const a = Object.fromEntries(COLUMNS.map((name, i) => [name, cells[i]]));
  const whole = (text) => (/^-?\d{1,16}$/.test(text) ? Number(text) : NaN);
  if (a.firstKey !== '' && !FIRST_KEY.test(a.firstKey)) return null;
  const answer = {
    ...a,
    when: whole(a.when),
    level: whole(a.level),
    hard: whole(a.hard),
    firstKey: a.firstKey === '' ? null : Number(a.firstKey),
  };
  return answerProblem(answer) ? null : answer;
}
// The answers of a chunk's rows, or null where one does not read.
function answersOf(text) {
  if (typeof text !== 'string' || !text) return null;
  const answers = [];
  for (const line of text.split('\n')) {
    const answer = answerOf(line);
    if (!answer) return null;
    answers.push(answer);
  }
  return answers;
}

// The head of a chunk of these answers.
export function headOf(answers) {
  let from = Infinity;
  let to = -Infinity;
  for (const { when } of answers) {
    if (when < from) from = when;
    if (when > to) to = when;
  }
  return { layout: LAYOUT, count: answers.length, from, to, summary: summarise(answers) };
}

// Whether `head` is one headOf() makes, of this layout and summary, with values in range.
function headOk(head) {
  return (
    !!head &&
    head.layout === LAYOUT &&
    inRange(head.count, [1, CHUNK]) &&
    inRange(head.from, [0, LATEST]) &&
    inRange(head.to, [head.from, LATEST]) &&
    head.summary?.version === SUMMARY_VERSION &&
    checkSummary(head.summary)
  );
}

const done = (request) =>
  new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
const finished = (transaction) =>
  new Promise((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onerror = transaction.onabort = () =>
      reject(transaction.error ?? new Error('aborted'));
  });

// The database, or the name of what stopped it opening.
async function openDatabase(window) {
  try {
    const request = window.indexedDB.open(NAME, VERSION);
    request.onupgradeneeded = (event) => {
      // Version 1 has the same stores: its chunks are made anew as they are read.
      if (event.oldVersion >= 1) return;
      const made = request.result;
      made.createObjectStore(HEADS, { autoIncrement: true });
      made.createObjectStore(ASIDE, { autoIncrement: true });
      made.createObjectStore(ROWS);
      made.createObjectStore(COUNT);
    };
    return { db: await done(request) };
  } catch (error) {
    return { error: error?.name ?? 'Error' };
  }
}

// How many answers a chunk counted for when it was kept: its rows, or where they are lost its
// head's count.
const rowCount = (text, head) =>
  typeof text === 'string' && text
    ? text.split('\n').length
    : inRange(head?.count, [0, CHUNK])
      ? head.count
      : 0;

// Drops the oldest `over` answers in `transaction`: whole chunks, and of the last of them its
// oldest. Gives the heads it changed, null for those dropped.
async function trim(transaction, over) {
  const heads = transaction.objectStore(HEADS);
  const rows = transaction.objectStore(ROWS);
  const changed = new Map();
  while (over > 0) {
    const cursor = await done(heads.openCursor());
    if (!cursor) break;
    const key = cursor.key;
    const text = await done(rows.get(key));
    const count = rowCount(text, cursor.value);
    if (count <= over || typeof text !== 'string') {
      heads.delete(key);
      rows.delete(key);
      changed.set(key, null);
      over -= count;
    } else {
      const tail = text
        .split('\n')
        .slice(-(count - over))
        .join('\n');
      const answers = answersOf(tail);
      // Rows that do not read keep a head that no page takes, so the next read sets them aside.
      const head = answers ? headOf(answers) : { layout: 0 };
      heads.put(head, key);
      rows.put(tail, key);
      changed.set(key, answers ? head : undefined);
      over = 0;
    }
  }
  return changed;
}

const REFUSED =
  'This browser lets this page keep no answers, so Where your time goes shows only this visit.';
const NEWER =
  'Answers kept by a newer version of this page cannot be read here: they stay as they are, ' +
  'and this page keeps no new ones.';
const UNREAD =
  'Answers kept earlier in this browser could not be read. They are set aside, and the rest ' +
  'are shown.';
const FULL =
  'The answers of this round could not be stored: the browser refused, perhaps for want of ' +
  'room. The round itself is kept.';

// The store of `window`; `notice` gets a sentence for the player when something was not kept.
export function openAnswers(window, notice) {
  let db = null;
  // This visit's answers that the browser did not keep.
  let here = [];
  // The heads last read, oldest first, the count of changes when they were read, and the
  // summary of all of them with this visit's answers not kept, once made.
  let state = null;

  const opened = openDatabase(window).then(({ db: opening, error }) => {
    if (error) notice(error === 'VersionError' ? NEWER : REFUSED);
    db = opening ?? null;
    // Another tab with a newer page asks this one to let go.
    if (db)
      db.onversionchange = () => {
        db.close();
        db = null;
        state = null;
      };
  });

  // One thing at a time, so that two reads never set the same chunk aside twice.
  let queue = opened;
  const serial =
    (action) =>
    (...args) => {
      const result = queue.then(() => action(...args));
      queue = result.catch(() => {});
      return result;
    };

  // Moves the chunks of these keys, where another window has not already, to ASIDE.
  async function setAside(keys) {
    const transaction = db.transaction([HEADS, ROWS, ASIDE, COUNT], 'readwrite');
    const heads = transaction.objectStore(HEADS);
    const rows = transaction.objectStore(ROWS);
    const counts = transaction.objectStore(COUNT);
    let gone = 0;
    let moved = 0;
    for (const key of keys) {
      const [head, text] = await Promise.all([done(heads.get(key)), done(rows.get(key))]);
      if (head === undefined && text === undefined) continue;
      transaction.objectStore(ASIDE).put({ head, rows: text });
      heads.delete(key);
      rows.delete(key);
      gone += rowCount(text, head);
      moved++;
    }
    const [count, changed] = await Promise.all([
      done(counts.get('answers')),
      done(counts.get('changes')),
    ]);
    if (moved) {
      counts.put(Math.max(0, (count ?? 0) - gone), 'answers');
      counts.put((changed ?? 0) + 1, 'changes');
    }
    await finished(transaction);
    for (const key of keys) state?.heads.delete(key);
    if (state) state.whole = null;
    // Another window set them aside: what else it changed is read next time.
    if (state) state.changes = moved ? (changed ?? 0) + 1 : -1;
    if (moved) notice(UNREAD);
  }

  // The answers of a chunk's rows, and the rows; where they do not read, the chunk is set aside
  // and no answers given.
  async function rowsOf(key) {
    const text = await done(db.transaction(ROWS).objectStore(ROWS).get(key));
    const answers = answersOf(text);
    if (!answers) await setAside([key]);
    return [answers, text];
  }

  // A head made again from the chunk's rows, kept where the browser lets it; null if set aside.
  async function remade(key) {
    const [answers, text] = await rowsOf(key);
    if (!answers) return null;
    const head = headOf(answers);
    try {
      const transaction = db.transaction([HEADS, ROWS], 'readwrite');
      // Another window may have trimmed or dropped the chunk meanwhile.
      if ((await done(transaction.objectStore(ROWS).get(key))) === text)
        transaction.objectStore(HEADS).put(head, key);
      await finished(transaction);
    } catch {
      // Not kept, made again next time.
    }
    return head;
  }

  // The heads kept, read again only when another window, or this one, changed them.
  async function current() {
    if (!db) return null;
    const transaction = db.transaction([HEADS, ROWS, COUNT]);
    const heads = transaction.objectStore(HEADS);
    const changed = (await done(transaction.objectStore(COUNT).get('changes'))) ?? 0;
    if (state && state.changes === changed) return state;
    const [keys, values, rowKeys] = await Promise.all([
      done(heads.getAllKeys()),
      done(heads.getAll()),
      done(transaction.objectStore(ROWS).getAllKeys()),
    ]);
    state = { changes: changed, heads: new Map() };
    const stale = [];
    keys.forEach((key, i) => {
      if (headOk(values[i])) state.heads.set(key, values[i]);
      else stale.push(key);
    });
    // Rows whose head is lost are read too.
    for (const key of rowKeys) if (!keys.includes(key)) stale.push(key);
    for (const key of stale) {
      const head = await remade(key);
      if (head) state.heads.set(key, head);
    }
    if (stale.length) state.heads = new Map([...state.heads].sort((p, q) => p[0] - q[0]));
    return state;
  }

  // Every answer kept, oldest first, exact; chunks whose rows do not read are set aside.
  async function kept() {
    const s = await current();
    if (!s) return [];
    const transaction = db.transaction(ROWS);
    const rows = transaction.objectStore(ROWS);
    const [keys, texts] = await Promise.all([done(rows.getAllKeys()), done(rows.getAll())]);
    const all = [];
    const bad = [];
    keys.forEach((key, i) => {
      if (!s.heads.has(key)) return;
      const answers = answersOf(texts[i]);
      if (answers) for (const answer of answers) all.push(answer);
      else bad.push(key);
    });
    if (bad.length) await setAside(bad);
    return all;
  }

  // Writes `answers` into a new chunk, or the newest where there is room, in `transaction`.
  async function append(transaction, answers) {
    const heads = transaction.objectStore(HEADS);
    const rows = transaction.objectStore(ROWS);
    const text = answers.map(rowOf).join('\n');
    const newest = await done(heads.openCursor(null, 'prev'));
    if (newest && headOk(newest.value) && newest.value.count + answers.length <= CHUNK) {
      const before = await done(rows.get(newest.key));
      const was = newest.value;
      const added = headOf(answers);
      const head = {
        ...added,
        count: was.count + added.count,
        from: Math.min(was.from, added.from),
        to: Math.max(was.to, added.to),
        summary: merge([was.summary, added.summary]),
      };
      heads.put(head, newest.key);
      rows.put(before + '\n' + text, newest.key);
      return [newest.key, head];
    }
    const head = headOf(answers);
    const key = await done(heads.add(head));
    rows.put(text, key);
    return [key, head];
  }

  // Keeps `answers` after those kept, in one transaction: all of them or, where the browser
  // refuses, none. Gives whether they were kept.
  async function keep(answers, rewrite = false) {
    if (!db) return false;
    const before = state?.changes;
    let changed = new Map();
    let count;
    let changes;
    try {
      const transaction = db.transaction([HEADS, ROWS, COUNT], 'readwrite');
      const counts = transaction.objectStore(COUNT);
      if (rewrite) {
        transaction.objectStore(HEADS).clear();
        transaction.objectStore(ROWS).clear();
      }
      const [was, wasChanges] = await Promise.all([
        done(counts.get('answers')),
        done(counts.get('changes')),
      ]);
      for (let i = 0; i < answers.length; i += CHUNK) {
        const [key, head] = await append(transaction, answers.slice(i, i + CHUNK));
        changed.set(key, head);
      }
      count = (rewrite ? 0 : (was ?? 0)) + answers.length;
      if (count > LIMIT)
        changed = new Map([...changed, ...(await trim(transaction, count - LIMIT))]);
      changes = (wasChanges ?? 0) + 1;
      counts.put(Math.min(count, LIMIT), 'answers');
      counts.put(changes, 'changes');
      await finished(transaction);
    } catch {
      return false;
    }
    // Where no other window changed them meanwhile, the heads read are brought up to date.
    if (state && !rewrite && before === changes - 1 && ![...changed.values()].includes(undefined)) {
      for (const [key, head] of changed)
        if (head) state.heads.set(key, head);
        else state.heads.delete(key);
      state.changes = changes;
      state.whole = null;
    } else {
      state = null;
    }
    return true;
  }

  const answerKey = (a) => `${a.when},${a.x},${a.y},${a.given}`;

  return {
    // What the views need of the answers given since `since` (ms): the summaries of the chunks
    // wholly since then, merged with those of the answers since then of the chunks it falls in
    // and of this visit's answers not kept.
    summary: serial(async (since = -Infinity) => {
      const s = await current();
      // That of all days is kept, so that the views open on it as the fold comes into view.
      const whole = since === -Infinity;
      if (whole && s?.whole?.here === here.length) return s.whole.summary;
      const parts = [];
      for (const [key, head] of s?.heads ?? [])
        if (head.from >= since) parts.push(head.summary);
        else if (head.to >= since) {
          const [answers] = await rowsOf(key);
          if (answers) parts.push(summarise(answers.filter((a) => a.when >= since)));
        }
      const unkept = here.filter((a) => a.when >= since);
      if (unkept.length) parts.push(summarise(unkept));
      const summary = merge(parts);
      if (whole && s === state && s) s.whole = { here: here.length, summary };
      return summary;
    }),
    // How many answers there are: kept, and of this visit not kept.
    count: serial(async () => {
      const s = await current();
      let count = here.length;
      if (s) for (const head of s.heads.values()) count += head.count;
      return count;
    }),
    // Every answer, oldest first, exact, as an object of COLUMNS: those kept, then this visit's
    // not kept.
    all: serial(async () => [...(await kept()), ...here]),
    // Keeps the answers of one round; the oldest go beyond LIMIT.
    add: serial(async (answers) => {
      if (!answers.length) return;
      if (await keep(answers)) return;
      here = here.concat(answers);
      if (db) notice(FULL);
    }),
    // Merges `answers` with those kept, in order of time, leaving out any already kept (the same
    // when, x, y and given); gives how many were new, how many kept already, how many of the
    // oldest went beyond LIMIT, and whether the browser kept them.
    load: serial(async (answers) => {
      const old = await kept();
      const seen = new Set([...old, ...here].map(answerKey));
      const added = [];
      for (const answer of answers) {
        const key = answerKey(answer);
        if (seen.has(key)) continue;
        seen.add(key);
        added.push(answer);
      }
      const result = { loaded: added.length, already: answers.length - added.length };
      if (!added.length) return { ...result, dropped: 0, kept: !!db };
      // A stable sort: answers of the same time stay in the order they came.
      const all = [...old, ...added].sort((p, q) => p.when - q.when);
      const dropped = Math.max(0, all.length - LIMIT);
      if (await keep(all.slice(dropped), true)) return { ...result, dropped, kept: true };
      here = here.concat(added).sort((p, q) => p.when - q.when);
      return { ...result, dropped: 0, kept: false };
    }),
    forget: serial(async () => {
      here = [];
      state = null;
      if (!db) return;
      try {
        const transaction = db.transaction([HEADS, ROWS, ASIDE, COUNT], 'readwrite');
        const counts = transaction.objectStore(COUNT);
        const changed = (await done(counts.get('changes'))) ?? 0;
        for (const name of [HEADS, ROWS, ASIDE, COUNT]) transaction.objectStore(name).clear();
        counts.put(0, 'answers');
        // Counted on, not reset, so that no window takes what it read before as current.
        counts.put(changed + 1, 'changes');
        await finished(transaction);
      } catch {
        notice(REFUSED);
      }
    }),
  };
}
