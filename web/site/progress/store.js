// The rounds kept in this browser's localStorage, oldest first, each
// [time in ms, digits, operator, hard, problems, right, wrong, overtime, mark]. Stored data this
// page cannot read is set aside, never dropped; where the browser refuses storage the rounds live
// until the page closes.
const KEY = 'quarfel-progress';
const ASIDE = 'quarfel-progress-unread'; // stored data this page could not read, kept as it was
const VERSION = 1;
export const LIMIT = 10000;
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
// Why `row` cannot be a round this page kept; '' if it can.
export function roundProblem(row) {
  if (!Array.isArray(row) || row.length !== COLUMNS.length) return 'it has the wrong cells';
  const [when, digits, operator, hard, problems, right, wrong, overtime, mark] = row;
  if (!Number.isFinite(when) || Math.abs(when) > 8.64e15) return 'its when is not a time';
  if (!count(digits, 1)) return 'its digits are not a whole number from 1';
  if (operator !== '+' && operator !== '-') return 'its operator is neither + nor -';
  if (!count(hard, -2147483648)) return 'its hard is not a whole number';
  if (!count(problems, 1)) return 'its problems are not a whole number from 1';
  if (!count(right, 0) || !count(wrong, 0) || !count(overtime, 0))
    return 'its right, wrong and overtime are not whole numbers';
  if (right + wrong + overtime !== problems)
    return 'its right, wrong and overtime do not add up to its problems';
  if (!count(mark, 0) || mark > 100) return 'its mark is not a whole number from 0 to 100';
  return '';
}
const valid = (row) => !roundProblem(row);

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
    // Merges `rows` with the rounds kept, in order of time, leaving out any kept already (the
    // same in every column, its time to the second); gives how many were new, how many kept
    // already, how many of the oldest went beyond LIMIT, and whether the browser kept them.
    load(rows) {
      if (storage) rounds = load();
      const same = (row) => [Math.floor(row[0] / 1000), ...row.slice(1)].join(',');
      const seen = new Set(rounds.map(same));
      const added = rows.filter((row) => {
        const key = same(row);
        if (seen.has(key)) return false;
        seen.add(key);
        return true;
      });
      const result = { loaded: added.length, already: rows.length - added.length, dropped: 0 };
      if (!added.length) return { ...result, kept: storage !== null };
      // A stable sort: rounds of the same time stay in the order they came.
      const all = rounds.concat(added).sort((p, q) => p[0] - q[0]);
      result.dropped = Math.max(0, all.length - LIMIT);
      rounds = all.slice(result.dropped);
      if (!storage) return { ...result, kept: false };
      try {
        storage.setItem(KEY, JSON.stringify({ version: VERSION, rounds }));
      } catch {
        return { ...result, kept: false };
      }
      return { ...result, kept: true };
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
