// The program, built to WebAssembly: its one start, with the address's options, and a game's
// input queue and output decoder.
import createQuarfel from 'quarfel-program';

const encoder = new TextEncoder();

const argumentsOf = (pairs) =>
  pairs.flatMap(([name, value]) => (value === '' ? ['--' + name] : ['--' + name, value]));

// Runs the program with the options `pairs` ([name, value] each) and the page's write, drawn and
// read hooks; the promise settles when the program ends.
function start(pairs, hooks) {
  return createQuarfel({ noInitialRun: true, ...hooks }).then((module) => {
    const args = ['quarfel', ...argumentsOf(pairs)];
    const argv = module._malloc(4 * (args.length + 1));
    args.forEach((arg, i) => module.setValue(argv + 4 * i, module.allocateUTF8(arg), 'i32'));
    module.setValue(argv + 4 * args.length, 0, 'i32');
    return module.ccall('main', 'number', ['number', 'number'], [args.length, argv], {
      async: true,
    });
  });
}

// Whether the program, given these options, ends before it asks anything, as it does after
// its usage text.
const endsAtOnce = (pairs) =>
  new Promise((resolve) => {
    start(pairs, {
      quarfelWrite: () => {},
      quarfelDrawn: async () => {},
      quarfelRead: () => {
        resolve(false);
        return new Promise(() => {}); // the trial is left waiting, and then dropped
      },
    }).then(
      () => resolve(true),
      () => resolve(true),
    );
  });

// The option that made the program stop, as "name=value": it reads them from the left and stops
// at the first it refuses, so the shortest run of options that stops it ends with that one.
export async function refusedOption(pairs) {
  let accepted = 0;
  let stopping = pairs.length;
  while (stopping - accepted > 1) {
    const middle = (accepted + stopping) >> 1;
    if (await endsAtOnce(pairs.slice(0, middle))) stopping = middle;
    else accepted = middle;
  }
  const [name, value] = pairs[stopping - 1];
  return value === '' ? name : `${name}=${value}`;
}

// One run of the program with the options `pairs`. `written` gets its output, decoded, piece by
// piece; `waiting` is called when it waits for the player, and gives a promise that settles once
// the page has drawn what was written; `ended` is called once, when it returns or is stopped.
// Gives the game: line(text) and endOfInput() send input, stop() ends it, and `read` says
// whether the program ever waited.
export function run(pairs, { written, waiting, ended }) {
  const decoder = new TextDecoder('gbk'); // the console code page the program's texts are in
  const pending = []; // input sent and not yet read; null marks end of input
  let wake = null;
  const game = { ended: false, read: false };
  const send = (bytes) => {
    pending.push(bytes);
    if (wake) wake();
  };
  game.line = (text) => send(encoder.encode(text + '\n'));
  // As on a terminal: the line so far without its end, or on an empty line end of input.
  game.endOfInput = (text) => send(text ? encoder.encode(text) : null);
  game.stop = () => {
    if (game.ended) return;
    game.ended = true;
    if (wake) wake();
    written(decoder.decode());
    ended();
  };
  start(pairs, {
    quarfelWrite: (bytes) => {
      if (!game.ended) written(decoder.decode(bytes, { stream: true }));
    },
    // Resolves once the browser has drawn what was written, so that the clock starts then.
    quarfelDrawn: () => {
      game.read = true;
      return waiting();
    },
    quarfelRead: async (size) => {
      while (!pending.length) {
        if (game.ended) return new Promise(() => {}); // stopped: the program never resumes
        await new Promise((resolve) => {
          wake = resolve;
        });
        wake = null;
      }
      const head = pending[0];
      if (head === null) return new Uint8Array(0); // left in place: end of input is final
      if (head.length <= size) return pending.shift();
      pending[0] = head.subarray(size);
      return head.subarray(0, size);
    },
  }).then(game.stop, (error) => {
    if (error?.name !== 'ExitStatus') console.error(error);
    game.stop();
  });
  return game;
}
