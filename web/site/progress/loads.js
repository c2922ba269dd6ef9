// The Load buttons of Progress: a CSV file that Save wrote, chosen, read and merged with what is
// kept, and a status line that says what came of it, line by line where a line did not read.
import { logError } from '../dom.js';
import { LIMIT as ANSWERS_KEPT } from './answers.js';
import { readAnswersCsv, readRoundsCsv } from './csv.js';
import { LIMIT as ROUNDS_KEPT } from './store.js';
import { plural } from './telling.js';

// Lines named one by one in the status line; beyond them, how many more.
const NAMED = 10;

// What a load did, in words: `found` what the file gave (readAnswersCsv() or readRoundsCsv()),
// `merged` what the store made of it (its load()), `noun` 'answer' or 'round', `kept` how many
// the store keeps at most.
export function loadedWords(name, noun, found, merged, kept) {
  if (found.wrong) return `Nothing loaded from ${name}: ${found.wrong}.`;
  const words = [
    `Loaded ${plural(merged.loaded, noun)} from ${name}` +
      (merged.already
        ? `; ${plural(merged.already, noun)} ${merged.already === 1 ? 'was' : 'were'} kept already.`
        : '.'),
  ];
  if (merged.loaded && !merged.kept)
    words.push('This browser did not keep them: they show until the page closes.');
  if (merged.dropped)
    words.push(
      `Only the newest ${kept.toLocaleString('en')} are kept, so the oldest ` +
        `${plural(merged.dropped, noun)} went.`,
    );
  const { skipped } = found;
  if (skipped.length) {
    const named = skipped.slice(0, NAMED).map(({ line, reason }) => `line ${line}, ${reason}`);
    if (skipped.length > NAMED) named.push(`and ${plural(skipped.length - NAMED, 'more line')}`);
    words.push(`Skipped ${plural(skipped.length, 'line')}: ${named.join('; ')}.`);
  } else {
    words.push('Skipped no line.');
  }
  return words.join(' ');
}

// Reads the file chosen in `input` with `read`, gives its items to `load` and says what came of
// it in `status`; `then` runs after, as the views show what was loaded.
function chooser(input, status, read, items, noun, kept, load, then) {
  input.addEventListener('change', async () => {
    const file = input.files?.[0];
    if (!file) return;
    status.textContent = `Loading ${file.name}\u2026`;
    try {
      const found = read(await file.text());
      const merged = found.wrong ? null : await load(found[items]);
      status.textContent = loadedWords(file.name, noun, found, merged, kept);
      if (merged?.loaded) await then();
    } catch (error) {
      status.textContent = `Nothing loaded from ${file.name}: it could not be read.`;
      logError(error);
    } finally {
      // The same file may be chosen again, after it is changed.
      input.value = '';
    }
  });
}

// Wires the two Load buttons: the rounds into `rounds` (store.js), the answers into `answers`
// (answers.js); `shown` runs once either has something new.
export function startLoading($, rounds, answers, shown) {
  chooser(
    $('progress-load'),
    $('progress-load-status'),
    readRoundsCsv,
    'rounds',
    'round',
    ROUNDS_KEPT,
    async (rows) => rounds.load(rows),
    shown,
  );
  chooser(
    $('time-load'),
    $('time-load-status'),
    readAnswersCsv,
    'answers',
    'answer',
    ANSWERS_KEPT,
    (list) => answers.load(list),
    shown,
  );
}
