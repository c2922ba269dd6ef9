// The answers of the rounds kept, in this browser's IndexedDB, since localStorage holds only a
// few megabytes: one entry a round, its answers as rows of COLUMNS, and the newest LIMIT answers
// kept. Stored data this page cannot read is set aside, never dropped; where the browser refuses
// storage, or its room runs out, the game plays on and the player is told what was not kept.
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
const NAME = 'quarfel-answers';
const VERSION = 1;
const ROUNDS = 'rounds';
const ASIDE = 'unread'; // entries this page could not read, kept as they were
const COUNT = 'count'; // how many answers ROUNDS holds, under the key 'answers'

const whole = (v, least) => Number.isSafeInteger(v) && v >= least;
const valid = (row) =>
  Array.isArray(row) &&
  row.length === COLUMNS.length &&
  Number.isFinite(row[0]) &&
  whole(row[1], 1) &&
  whole(row[2], -2147483648) &&
  (row[3] === 'h' || row[3] === 'v') &&
  (row[4] === '+' || row[4] === '-') &&
  /^\d{1,19}$/.test(row[5]) &&
  /^\d{1,19}$/.test(row[6]) &&
  /^(-?\d{1,19})?$/.test(row[7]) &&
  /^-?\d{1,20}$/.test(row[8]) &&
  ['right', 'wrong', 'overtime'].includes(row[9]) &&
  /^\d{1,10}\.\d\d$/.test(row[10]) &&
  (row[11] === null || (Number.isFinite(row[11]) && row[11] >= 0));
const validEntry = (entry) =>
  entry && Array.isArray(entry.answers) && entry.answers.length > 0 && entry.answers.every(valid);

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

// Drops the oldest `over` answers of `store`: whole rounds, and of the last of them its oldest.
const trim = (store, over) =>
  new Promise((resolve, reject) => {
    const request = store.openCursor();
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const cursor = request.result;
      if (!cursor || over <= 0) return resolve();
      const entry = cursor.value;
      if (entry.answers.length <= over) {
        cursor.delete();
        over -= entry.answers.length;
      } else {
        cursor.update({ ...entry, answers: entry.answers.slice(over) });
        over = 0;
      }
      cursor.continue();
    };
  });

// The store of `window`; `notice` gets a sentence for the player when something was not kept.
export function openAnswers(window, notice) {
  let db = null;
  const refused = () =>
    notice(
      'This browser lets this page keep no answers, so Where your time goes shows only ' +
        'this visit.',
    );
  // Answers kept in this visit where the browser keeps none.
  let here = [];

  const opened = (async () => {
    try {
      const request = window.indexedDB.open(NAME, VERSION);
      request.onupgradeneeded = () => {
        for (const name of [ROUNDS, ASIDE])
          request.result.createObjectStore(name, { autoIncrement: true });
        request.result.createObjectStore(COUNT);
      };
      db = await done(request);
      // Another tab with a newer page asks for this one to let go.
      db.onversionchange = () => {
        db.close();
        db = null;
      };
    } catch (error) {
      if (error?.name === 'VersionError')
        notice(
          'Answers kept by a newer version of this page cannot be read here: they stay as ' +
            'they are, and this page keeps no new ones.',
        );
      else refused();
      db = null;
    }
  })();

  // Every entry, oldest first; the ones this page cannot read are set aside.
  async function entries() {
    await opened;
    if (!db) return [{ answers: here }];
    const store = db.transaction(ROUNDS).objectStore(ROUNDS);
    const values = await done(store.getAll());
    if (values.every(validEntry)) return values;
    const transaction = db.transaction([ROUNDS, ASIDE, COUNT], 'readwrite');
    const rounds = transaction.objectStore(ROUNDS);
    const keys = await done(rounds.getAllKeys());
    const kept = await done(rounds.getAll());
    let count = 0;
    kept.forEach((entry, i) => {
      if (validEntry(entry)) {
        count += entry.answers.length;
      } else {
        transaction.objectStore(ASIDE).put(entry);
        rounds.delete(keys[i]);
      }
    });
    transaction.objectStore(COUNT).put(count, 'answers');
    await finished(transaction);
    notice(
      'Answers kept earlier in this browser could not be read. They are set aside, and the ' +
        'rest are shown.',
    );
    return kept.filter(validEntry);
  }

  return {
    // The answers kept, oldest first, each as an object of COLUMNS.
    async all() {
      const rows = (await entries()).flatMap((entry) => entry.answers);
      return rows.map((row) => Object.fromEntries(COLUMNS.map((name, i) => [name, row[i]])));
    },
    // Keeps the answers of one round; the oldest go beyond LIMIT.
    async add(answers) {
      const rows = answers.map((answer) => COLUMNS.map((name) => answer[name]));
      await opened;
      if (!db) {
        here = here.concat(rows).slice(-LIMIT);
        return;
      }
      try {
        const transaction = db.transaction([ROUNDS, COUNT], 'readwrite');
        const store = transaction.objectStore(ROUNDS);
        const counts = transaction.objectStore(COUNT);
        store.add({ answers: rows });
        const count = ((await done(counts.get('answers'))) ?? 0) + rows.length;
        if (count > LIMIT) await trim(store, count - LIMIT);
        counts.put(Math.min(count, LIMIT), 'answers');
        await finished(transaction);
      } catch {
        notice(
          'The answers of this round could not be stored: the browser refused, perhaps for ' +
            'want of room. The round itself is kept.',
        );
      }
    },
    async forget() {
      here = [];
      await opened;
      if (!db) return;
      try {
        const transaction = db.transaction([ROUNDS, ASIDE, COUNT], 'readwrite');
        for (const name of [ROUNDS, ASIDE, COUNT]) transaction.objectStore(name).clear();
        await finished(transaction);
      } catch {
        refused();
      }
    },
  };
}
