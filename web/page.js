// The page around the web build of quarfel: an xterm.js terminal with a console's line
// discipline, the program's options from the address, and a new game once one has ended.
'use strict';

(() => {
  const terminal = new Terminal({
    convertEol: true,  // the program writes "\n" alone, as a terminal's driver would expand it
    cursorBlink: true,
    fontSize: 15,
    scrollback: 5000,
  });
  const fit = new FitAddon.FitAddon();
  terminal.loadAddon(fit);
  terminal.open(document.getElementById('terminal'));
  fit.fit();
  window.addEventListener('resize', () => fit.fit());
  // Backspace at the start of a row goes back over a typed line that wrapped.
  terminal.write('\x1b[?45h');

  const over = document.getElementById('over');
  const again = document.getElementById('again');
  const encoder = new TextEncoder();

  // Code points that take two cells, so that Backspace erases both.
  const wide = /[\u1100-\u115f\u2e80-\u303e\u3041-\u33ff\u3400-\u4dbf\u4e00-\u9fff\ua000-\ua4cf\uac00-\ud7a3\uf900-\ufaff\ufe30-\ufe4f\uff00-\uff60\uffe0-\uffe6\u{1f300}-\u{1f64f}\u{1f900}-\u{1f9ff}\u{20000}-\u{3fffd}]/u;

  let game = null;

  // One run of the program: its input queue, output decoder and end.
  function play() {
    Progress.gameStarted();
    terminal.reset();
    terminal.write('\x1b[?45h');
    over.textContent = '';
    again.hidden = true;
    terminal.focus();

    const decoder = new TextDecoder('gbk');  // the console code page the program's texts are in
    const pending = [];  // lines sent and not yet read; null marks end of input
    let wake = null;
    let line = [];  // code points typed since the last line was sent
    const run = { ended: false };
    game = run;

    const send = (bytes) => {
      pending.push(bytes);
      if (wake) wake();
    };
    run.type = (data) => {
      if (data.startsWith('\x1b')) return;  // arrow and function keys: no line editing
      let echo = '';
      for (const c of data) {
        if (c === '\r') {
          echo += '\r\n';
          send(encoder.encode(line.join('') + '\n'));
          line = [];
        } else if (c === '\x7f' || c === '\b') {
          if (line.length) echo += '\b \b'.repeat(wide.test(line.pop()) ? 2 : 1);
        } else if (c === '\x04') {
          // As on a terminal: the line so far without its end, or on an empty line end of input.
          if (!line.length) Progress.inputEnded();
          send(line.length ? encoder.encode(line.join('')) : null);
          line = [];
        } else if (c === '\x03') {
          terminal.write(echo + '^C\r\n');
          end();
          return;
        } else if (c >= ' ') {
          line.push(c);
          echo += c;
        }
      }
      terminal.write(echo);
    };

    const end = () => {
      if (run.ended) return;
      run.ended = true;
      if (wake) wake();
      terminal.write(Progress.output(decoder.decode()));
      Progress.gameEnded();
      over.textContent = 'Game over.';
      again.hidden = false;
      again.focus();
    };

    const options = [];
    for (const [name, value] of new URLSearchParams(location.search)) {
      options.push('--' + name);
      if (value !== '') options.push(value);
    }

    createQuarfel({
      noInitialRun: true,
      quarfelWrite: (bytes) => {
        if (!run.ended) terminal.write(Progress.output(decoder.decode(bytes, { stream: true })));
      },
      quarfelDrawn: () => new Promise((resolve) => {
        // xterm.js has parsed all that was written, and its renderer draws in the frame that
        // this callback is queued behind.
        terminal.write('', () => requestAnimationFrame(() => resolve()));
      }),
      quarfelRead: async (size) => {
        while (!pending.length) {
          if (run.ended) return new Promise(() => {});  // stopped: the program never resumes
          await new Promise((resolve) => { wake = resolve; });
          wake = null;
        }
        const head = pending[0];
        if (head === null) return new Uint8Array(0);  // left in place: end of input is final
        if (head.length <= size) return pending.shift();
        pending[0] = head.subarray(size);
        return head.subarray(0, size);
      },
    }).then((module) => {
      const args = ['quarfel', ...options];
      const argv = module._malloc(4 * (args.length + 1));
      args.forEach((arg, i) => module.setValue(argv + 4 * i, module.allocateUTF8(arg), 'i32'));
      module.setValue(argv + 4 * args.length, 0, 'i32');
      // Async mode: the promise settles when main returns or the program calls exit.
      return module.ccall('main', 'number', ['number', 'number'], [args.length, argv], { async: true });
    }).then(end, (error) => {
      if (error?.name !== 'ExitStatus') console.error(error);
      end();
    });
  }

  terminal.onData((data) => game && !game.ended && game.type(data));
  // Ctrl+C copies a selection, as in a terminal window; without one it stops the game.
  terminal.attachCustomKeyEventHandler((event) =>
    !(event.ctrlKey && event.key === 'c' && terminal.hasSelection()));
  again.addEventListener('click', play);
  play();
})();
