// The rounds kept in this browser's localStorage, oldest first, each
// [time in ms, digits, operator, hard, problems, right, wrong, overtime, mark]. Stored data this
// page cannot read is set aside, never dropped; where the browser refuses storage the rounds live
// until the page closes.
const KEY = 'quarfel-progress';
const ASIDE = 'quarfel-progress-unread'; // stored data this page could not read, kept as it was
const VERSION = 1;
const LIMIT = 10000;
export const COLUMNS = [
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

function openStorage(window) {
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

// The store of `window`; `notice` gets a sentence for the player when something was not kept.
export function openRounds(window, notice) {
  let storage = openStorage(window);
  let rounds = [];

  function load() {
    let text;
    try {
      text = storage.getItem(KEY);
    } catch {
      storage = null;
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
      )
        return data.rounds.slice(-LIMIT);
    } catch {
      // not JSON: set aside below
    }
    try {
      storage.setItem(ASIDE, text);
      storage.removeItem(KEY);
    } catch {
      // Writing over data that could not be set aside would lose it.
      storage = null;
      notice(
        'Progress kept earlier in this browser could not be read, and there is no room to ' +
          'set it aside, so this page leaves it as it is and keeps nothing new.',
      );
      return [];
    }
    notice(
      'Progress kept earlier in this browser could not be read. It is set aside, and a new ' +
        'record begins.',
    );
    return [];
  }

  if (storage) rounds = load();

  return {
    get rounds() {
      return rounds;
    },
    get kept() {
      return storage !== null;
    },
    // Reads the store again, as another tab of this page may have changed it.
    reload() {
      if (storage) rounds = load();
    },
    // Whether a change to localStorage's `key` may be one of ours.
    isOurs: (key) => key === KEY || key === null,
    add(round) {
      const row = [Date.now(), ...COLUMNS.slice(1).map((name) => round[name])];
      if (!valid(row)) return false;
      if (storage) rounds = load(); // another tab of this page may have added rounds meanwhile
      rounds = rounds.concat([row]).slice(-LIMIT);
      if (storage) {
        try {
          storage.setItem(KEY, JSON.stringify({ version: VERSION, rounds }));
        } catch {
          notice(
            'This round could not be stored: the browser refused, perhaps for want of room. ' +
              'It shows below until the page closes.',
          );
        }
      }
      return true;
    },
    forget() {
      rounds = [];
      if (!storage) return;
      try {
        storage.removeItem(KEY);
        storage.removeItem(ASIDE);
      } catch {
        storage = null;
      }
    },
  };
}
