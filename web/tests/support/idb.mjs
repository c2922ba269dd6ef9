// A whole IndexedDB database as JSON and back, for fixtures of what a page kept: every store,
// its options, and its keys and values, typed arrays tagged so that they come back as the same
// typed arrays.
const TYPED = [
  Int8Array,
  Uint8Array,
  Uint8ClampedArray,
  Int16Array,
  Uint16Array,
  Int32Array,
  Uint32Array,
  Float32Array,
  Float64Array,
  BigInt64Array,
  BigUint64Array,
];

export function encode(value) {
  if (ArrayBuffer.isView(value))
    return { $typed: value.constructor.name, values: Array.from(value, (v) => encode(v)) };
  if (typeof value === 'bigint') return { $bigint: String(value) };
  if (Array.isArray(value)) return value.map(encode);
  if (value && typeof value === 'object')
    return Object.fromEntries(Object.entries(value).map(([k, v]) => [k, encode(v)]));
  return value;
}

export function decode(value) {
  if (Array.isArray(value)) return value.map(decode);
  if (value && typeof value === 'object') {
    if ('$bigint' in value) return BigInt(value.$bigint);
    if ('$typed' in value) {
      const type = TYPED.find((t) => t.name === value.$typed);
      if (!type) throw new Error(`unknown typed array ${value.$typed}`);
      return type.from(value.values.map(decode));
    }
    return Object.fromEntries(Object.entries(value).map(([k, v]) => [k, decode(v)]));
  }
  return value;
}

const done = (request) =>
  new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });

// The database `name` of `indexedDB`, as JSON-ready data.
export async function dump(indexedDB, name) {
  const db = await done(indexedDB.open(name));
  const stores = {};
  const names = [...db.objectStoreNames].sort();
  const transaction = db.transaction(names);
  for (const store of names) {
    const s = transaction.objectStore(store);
    const [keys, values] = await Promise.all([done(s.getAllKeys()), done(s.getAll())]);
    stores[store] = {
      keyPath: s.keyPath,
      autoIncrement: s.autoIncrement,
      entries: keys.map((key, i) => [encode(key), encode(values[i])]),
    };
  }
  const version = db.version;
  db.close();
  return { name, version, stores };
}

// Writes a database that dump() gave into `indexedDB`, as it was.
export const restore = (indexedDB, data) =>
  create(indexedDB, {
    ...data,
    stores: Object.fromEntries(
      Object.entries(data.stores).map(([store, { entries, ...options }]) => [
        store,
        { ...options, entries: entries.map(decode) },
      ]),
    ),
  });

// Writes a database as dump() gives it, its keys and values as they are, into `indexedDB`.
export async function create(indexedDB, data) {
  const request = indexedDB.open(data.name, data.version);
  request.onupgradeneeded = () => {
    for (const [store, { keyPath, autoIncrement }] of Object.entries(data.stores))
      request.result.createObjectStore(store, { keyPath, autoIncrement });
  };
  const db = await done(request);
  const names = Object.keys(data.stores);
  if (names.length) {
    const transaction = db.transaction(names, 'readwrite');
    for (const store of names)
      for (const [key, value] of data.stores[store].entries)
        transaction.objectStore(store).put(value, key);
    await new Promise((resolve, reject) => {
      transaction.oncomplete = resolve;
      transaction.onerror = () => reject(transaction.error);
    });
  }
  db.close();
}
