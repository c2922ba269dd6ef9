// The answers of the rounds kept, in this browser's IndexedDB, since localStorage holds only a
// few megabytes; the newest LIMIT are kept. They are kept in chunks of up to CHUNK answers: what
// the views need of them as a table of numbers (tableOf()) in TABLES, and under the same key in
// ROWS the answers as text, exact, for the CSV; so opening the views reads a few dozen entries of
// numbers. Stored data this page cannot read is set aside, never dropped; where the browser
// refuses storage, or its room runs out, the game plays on and the player is told what was not
// kept.
import { joinTables, lastOf, tableOf, validTable } from './analysis.js';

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
const CHUNK = 5000;
const NAME = 'quarfel-answers';
const VERSION = 1;
const TABLES = 'tables';
const ROWS = 'rows';
const ASIDE = 'unread'; // entries this page could not read, kept as they were
const COUNT = 'count'; // how many answers TABLES holds, under the key 'answers'

const ROW = new RegExp(
  '^\\d{1,16},\\d{1,10},-?\\d{1,10},[hv],[+-],\\d{1,19},\\d{1,19},(?:-?\\d{1,19})?,-?\\d{1,20},' +
    '(?:right|wrong|overtime),\\d{1,10}\\.\\d\\d,(?:\\d+(?:\\.\\d+)?(?:e-\\d+)?)?$',
);
const rowOf = (a) =>
  COLUMNS.map((name) => (name === 'firstKey' && a.firstKey === null ? '' : a[name])).join(',');
const answerOf = (line) => {
  const cells = line.split(',');
  const a = Object.fromEntries(COLUMNS.map((name, i) => [name, cells[i]]));
  return {
    ...a,
    when: Number(a.when),
    level: Number(a.level),
    hard: Number(a.hard),
    firstKey: a.firstKey === '' ? null : Number(a.firstKey),
  };
};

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

// Drops the oldest `over` answers: whole chunks, and of the last of them its oldest.
const trim = (tables, rows, over) =>
  new Promise((resolve, reject) => {
    const request = tables.openCursor();
    request.onerror = () => reject(request.error);
    request.onsuccess = async () => {
      const cursor = request.result;
      if (!cursor || over <= 0) return resolve();
      const { count } = cursor.value;
      if (count <= over) {
        cursor.delete();
        rows.delete(cursor.key);
        over -= count;
      } else {
        const keep = count - over;
        cursor.update(lastOf(cursor.value, keep));
        const text = await done(rows.get(cursor.key));
        rows.put((text ?? '').split('\n').slice(-keep).join('\n'), cursor.key);
        over = 0;
      }
      cursor.continue();
    };
  });

// The store of `window`; `notice` gets a sentence for the player when something was not kept.
export function openAnswers(window, notice) {
  let db = null;
  // This visit's answers, where the browser keeps none.
  let here = [];
  const refused = () =>
    notice(
      'This browser lets this page keep no answers, so Where your time goes shows only ' +
        'this visit.',
    );

  const opened = (async () => {
    try {
      const request = window.indexedDB.open(NAME, VERSION);
      request.onupgradeneeded = () => {
        const made = request.result;
        made.createObjectStore(TABLES, { autoIncrement: true });
        made.createObjectStore(ASIDE, { autoIncrement: true });
        made.createObjectStore(ROWS);
        made.createObjectStore(COUNT);
      };
      db = await done(request);
      // Another tab with a newer page asks this one to let go.
      db.onversionchange = () => {
        db.close();
        db = null;
      };
    } catch (error) {
      db = null;
      if (error?.name === 'VersionError')
        notice(
          'Answers kept by a newer version of this page cannot be read here: they stay as ' +
            'they are, and this page keeps no new ones.',
        );
      else refused();
    }
  })();

  // Sets aside the chunks of these keys, tables and rows, and counts what is left.
  async function setAside(keys) {
    const transaction = db.transaction([TABLES, ROWS, ASIDE, COUNT], 'readwrite');
    const tables = transaction.objectStore(TABLES);
    const rows = transaction.objectStore(ROWS);
    for (const key of keys) {
      const [table, text] = await Promise.all([done(tables.get(key)), done(rows.get(key))]);
      transaction.objectStore(ASIDE).put({ table, rows: text });
      tables.delete(key);
      rows.delete(key);
    }
    const left = await done(tables.getAll());
    transaction.objectStore(COUNT).put(
      left.reduce((sum, t) => sum + (t?.count ?? 0), 0),
      'answers',
    );
    await finished(transaction);
    notice(
      'Answers kept earlier in this browser could not be read. They are set aside, and the ' +
        'rest are shown.',
    );
  }

  // The table last read, and the count kept when it was read: another tab changes the count.
  let cached = null;
  let cachedCount = 0;
  const changedElsewhere = async () =>
    ((await done(db.transaction(COUNT).objectStore(COUNT).get('answers'))) ?? 0) !== cachedCount;

  // The entries of `store`, oldest first, with their keys.
  async function read(store) {
    const transaction = db.transaction(store);
    const [keys, values] = await Promise.all([
      done(transaction.objectStore(store).getAllKeys()),
      done(transaction.objectStore(store).getAll()),
    ]);
    return keys.map((key, i) => [key, values[i]]);
  }

  return {
    // What the views need of every answer kept, oldest first, as one table, read once a visit
    // and kept up to date, unless another tab of this page may have added to it.
    async table() {
      await opened;
      if (!db) return joinTables(here.map(([table]) => table));
      if (cached && !(await changedElsewhere())) return cached;
      const entries = await read(TABLES);
      const bad = entries.filter(([, table]) => !validTable(table)).map(([key]) => key);
      if (bad.length) await setAside(bad);
      cached = joinTables(entries.filter(([, table]) => validTable(table)).map(([, t]) => t));
      cachedCount = cached.count;
      return cached;
    },
    // Every answer kept, oldest first, exact, as an object of COLUMNS.
    async all() {
      await opened;
      if (!db) return here.flatMap(([, text]) => text.split('\n').map(answerOf));
      const [tables, rows] = await Promise.all([read(TABLES), read(ROWS)]);
      const texts = new Map(rows);
      const readable = ([key, table]) =>
        validTable(table) &&
        typeof texts.get(key) === 'string' &&
        texts.get(key).split('\n').length === table.count &&
        texts
          .get(key)
          .split('\n')
          .every((row) => ROW.test(row));
      const bad = tables.filter((entry) => !readable(entry)).map(([key]) => key);
      if (bad.length) await setAside(bad);
      return tables.filter(readable).flatMap(([key]) => texts.get(key).split('\n').map(answerOf));
    },
    // Keeps the answers of one round; the oldest go beyond LIMIT.
    async add(answers) {
      if (!answers.length) return;
      const table = tableOf(answers);
      const text = answers.map(rowOf).join('\n');
      await opened;
      if (!db) {
        here.push([table, text]);
        return;
      }
      try {
        const transaction = db.transaction([TABLES, ROWS, COUNT], 'readwrite');
        const tables = transaction.objectStore(TABLES);
        const rows = transaction.objectStore(ROWS);
        const counts = transaction.objectStore(COUNT);
        const newest = await done(tables.openCursor(null, 'prev'));
        if (newest && validTable(newest.value) && newest.value.count + table.count <= CHUNK) {
          const before = await done(rows.get(newest.key));
          newest.update(joinTables([newest.value, table]));
          rows.put(before + '\n' + text, newest.key);
        } else {
          rows.put(text, await done(tables.add(table)));
        }
        const before = (await done(counts.get('answers'))) ?? 0;
        const count = before + table.count;
        if (count > LIMIT) await trim(tables, rows, count - LIMIT);
        counts.put(Math.min(count, LIMIT), 'answers');
        await finished(transaction);
        // Another tab, or the bench, may have kept answers since this one read them.
        if (cached && before === cachedCount && count <= LIMIT) {
          cached = joinTables([cached, table]);
          cachedCount = count;
        } else {
          cached = null;
        }
      } catch {
        notice(
          'The answers of this round could not be stored: the browser refused, perhaps for ' +
            'want of room. The round itself is kept.',
        );
      }
    },
    async forget() {
      here = [];
      cached = null;
      await opened;
      if (!db) return;
      try {
        const transaction = db.transaction([TABLES, ROWS, ASIDE, COUNT], 'readwrite');
        for (const name of [TABLES, ROWS, ASIDE, COUNT]) transaction.objectStore(name).clear();
        await finished(transaction);
      } catch {
        refused();
      }
    },
  };
}
