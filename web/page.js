// The page around the web build of quarfel: an xterm.js terminal with a console's line
// discipline, a keypad for touch screens, a transcript for screen readers, the program's options
// from the address, and a new game once one has ended; progress.js reads the rounds it shows.
'use strict';

(() => {
  const reducedMotion = matchMedia('(prefers-reduced-motion: reduce)');
  const coarsePointer = matchMedia('(pointer: coarse)');
  // The embedded font comes last: it holds only the full-width question mark of the continue
  // prompt, for systems with no font that has it.
  const fontFamily =
    'Menlo, Consolas, "DejaVu Sans Mono", "Liberation Mono", monospace, "quarfel wide"';
  const terminal = new Terminal({
    convertEol: true,  // the program writes "\n" alone, as a terminal's driver would expand it
    cursorBlink: !reducedMotion.matches,
    fontFamily,
    fontSize: 15,
    scrollback: 5000,
  });
  const fit = new FitAddon.FitAddon();
  terminal.loadAddon(fit);
  const box = document.getElementById('terminal');
  terminal.open(box);
  document.fonts?.load(`15px "quarfel wide"`, '\uff1f').catch(() => {});

  // A round's header and its verdicts take up to 48 columns at levels 1 to 4: the largest font
  // that gives as many, down to 11 px, below which text is too small to read.
  const columns = 48;
  const fitScreen = () => {
    for (let size = 15; ; size--) {
      if (terminal.options.fontSize !== size) terminal.options.fontSize = size;
      const proposed = fit.proposeDimensions();
      if (size === 11 || !proposed || proposed.cols >= columns) break;
    }
    fit.fit();
  };
  new ResizeObserver(fitScreen).observe(box);
  fitScreen();

  const over = document.getElementById('over');
  const again = document.getElementById('again');
  const spoken = document.getElementById('spoken');
  const refused = document.getElementById('refused');
  const keypad = document.getElementById('keypad');
  const keyboard = document.getElementById('keyboard');
  const encoder = new TextEncoder();

  // Code points that take two cells, so that Backspace erases both.
  const wide = /[\u1100-\u115f\u2e80-\u303e\u3041-\u33ff\u3400-\u4dbf\u4e00-\u9fff\ua000-\ua4cf\uac00-\ud7a3\uf900-\ufaff\ufe30-\ufe4f\uff00-\uff60\uffe0-\uffe6\u{1f300}-\u{1f64f}\u{1f900}-\u{1f9ff}\u{20000}-\u{3fffd}]/u;

  // The cursor blinks while the game is in play and stops a few seconds after the last key or
  // output; with reduced motion it never blinks.
  let restTimer = 0;
  const stir = () => {
    const blink = !reducedMotion.matches;
    if (terminal.options.cursorBlink !== blink) terminal.options.cursorBlink = blink;
    clearTimeout(restTimer);
    if (blink) restTimer = setTimeout(() => { terminal.options.cursorBlink = false; }, 5000);
  };
  reducedMotion.addEventListener('change', stir);

  // What the program wrote since it last waited for the player: a screen reader reads each
  // piece once, as the transcript gains it, and can go back over the lines of the game there.
  // Rules of hyphens and empty lines only draw the screen, and are left out.
  let unsaid = '';
  const say = () => {
    const lines = unsaid.split('\n').filter((line) => /[^\s-]/.test(line));
    unsaid = '';
    if (!lines.length) return;
    const piece = document.createElement('div');
    for (const line of lines) {
      const p = document.createElement('p');
      p.textContent = line;
      piece.append(p);
    }
    spoken.append(piece);
    while (spoken.childElementCount > 500) spoken.firstElementChild.remove();
  };

  // Every decoded piece of the program's output passes through here: to the terminal, the
  // transcript and the Progress section, which reads each round's header and report from it.
  const output = (text) => {
    if (!text) return;
    terminal.write(text);
    unsaid += text;
    Progress.output(text);
    stir();
  };

  // Runs main with the address's options; the promise settles when the program ends.
  const runMain = (module, options) => {
    const args = ['quarfel', ...options];
    const argv = module._malloc(4 * (args.length + 1));
    args.forEach((arg, i) => module.setValue(argv + 4 * i, module.allocateUTF8(arg), 'i32'));
    module.setValue(argv + 4 * args.length, 0, 'i32');
    // Async mode: the promise settles when main returns or the program calls exit.
    return module.ccall('main', 'number', ['number', 'number'], [args.length, argv], { async: true });
  };
  const argumentsOf = (pairs) =>
    pairs.flatMap(([name, value]) => (value === '' ? ['--' + name] : ['--' + name, value]));
  const addressOptions = () => Array.from(new URLSearchParams(location.search));

  // Whether the program, given these options, ends before it asks anything, as it does after
  // its usage text.
  const endsAtOnce = (pairs) => new Promise((resolve) => {
    createQuarfel({
      noInitialRun: true,
      quarfelWrite: () => {},
      quarfelDrawn: async () => {},
      quarfelRead: () => {
        resolve(false);
        return new Promise(() => {});  // the trial is left waiting, and then dropped
      },
    }).then((module) => runMain(module, argumentsOf(pairs)))
      .then(() => resolve(true), () => resolve(true));
  });

  // Names the option that made the program stop: it reads them from the left and stops at the
  // first it refuses, so the shortest run of options that stops it ends with that one.
  const nameRefused = async (pairs) => {
    let accepted = 0;
    let stopping = pairs.length;
    while (stopping - accepted > 1) {
      const middle = (accepted + stopping) >> 1;
      if (await endsAtOnce(pairs.slice(0, middle))) stopping = middle;
      else accepted = middle;
    }
    const [name, value] = pairs[stopping - 1];
    const text = value === '' ? name : `${name}=${value}`;
    // Shown as text, never as markup: the address is anyone's to write.
    refused.querySelector('span').textContent =
      text.length > 200 ? text.slice(0, 200) + '\u2026' : text;
    document.getElementById('plain').href = location.pathname + location.hash;
    refused.hidden = false;
  };

  let game = null;

  // One run of the program: its input queue, output decoder and end.
  function play() {
    Progress.gameStarted();
    terminal.reset();
    terminal.write('\x1b[?45h');  // Backspace at the start of a row goes back over a wrapped line
    over.textContent = '';
    again.hidden = true;
    spoken.replaceChildren();
    unsaid = '';
    terminal.focus();
    stir();

    const decoder = new TextDecoder('gbk');  // the console code page the program's texts are in
    const pending = [];  // lines sent and not yet read; null marks end of input
    let wake = null;
    let line = [];  // code points typed since the last line was sent
    const run = { ended: false, read: false };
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
          if (line.length) {
            send(encoder.encode(line.join('')));
          } else {
            Progress.inputEnded();
            send(null);
          }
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

    const options = addressOptions();
    // The game ends here, whether the program returned or was stopped.
    const end = () => {
      if (run.ended) return;
      run.ended = true;
      if (wake) wake();
      output(decoder.decode());
      say();
      Progress.gameEnded();
      over.textContent = 'Game over.';
      again.hidden = false;
      again.focus();
      if (!run.read && options.length) nameRefused(options);
    };

    createQuarfel({
      noInitialRun: true,
      quarfelWrite: (bytes) => {
        if (!run.ended) output(decoder.decode(bytes, { stream: true }));
      },
      quarfelDrawn: () => new Promise((resolve) => {
        run.read = true;
        say();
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
    }).then((module) => runMain(module, argumentsOf(options))).then(end, (error) => {
      if (error?.name !== 'ExitStatus') console.error(error);
      end();
    });
  }

  // Keys and taps alike reach the game through here.
  const input = (data) => {
    if (game && !game.ended) game.type(data);
    stir();
  };

  // xterm.js can make two copies of the text of one key of an Android keyboard (its issues
  // #3600 and #4447): text that repeats the last with no new key or input event is dropped.
  let events = 0;
  let last = null;
  for (const type of ['keydown', 'beforeinput', 'compositionend', 'paste', 'drop']) {
    box.addEventListener(type, () => { events++; }, true);  // before xterm.js's own handlers
  }
  terminal.onData((data) => {
    if (last && last.data === data && last.events === events) return;
    last = { data, events };
    input(data);
  });
  terminal.attachCustomKeyEventHandler((event) => {
    // Tab and Shift+Tab move on to the page's controls, as everywhere else on a page.
    if (event.key === 'Tab' && !event.ctrlKey && !event.altKey && !event.metaKey) return false;
    // Ctrl+C copies a selection, as in a terminal window; without one it stops the game.
    return !(event.ctrlKey && event.key === 'c' && terminal.hasSelection());
  });

  const keyText = { Backspace: '\x7f', Enter: '\r' };
  keypad.addEventListener('click', (event) => {
    const key = event.target.closest('button')?.dataset.key;
    if (key) input(keyText[key] ?? key);
  });
  // A tap on a key leaves the focus where it was, so the terminal keeps its cursor.
  keypad.addEventListener('mousedown', (event) => event.preventDefault());

  // The keypad shows on touch screens unless the address's fragment says otherwise; the page's
  // settings stay out of the query, which is all the program's.
  const showKeypad = () => {
    const setting = new URLSearchParams(location.hash.slice(1)).get('keypad');
    const on = setting === 'on' || (setting !== 'off' && coarsePointer.matches);
    keypad.hidden = !on;
    document.body.classList.toggle('keypad', on);
    keyboard.hidden = !(on || coarsePointer.matches || setting);
    keyboard.textContent = on ? 'System keyboard' : 'Keypad';
    // While the keypad shows, touching the terminal brings up no other keyboard.
    if (on) terminal.textarea.setAttribute('inputmode', 'none');
    else terminal.textarea.removeAttribute('inputmode');
  };
  keyboard.addEventListener('click', () => {
    history.replaceState(null, '', '#keypad=' + (keypad.hidden ? 'on' : 'off'));
    showKeypad();
    terminal.focus();
  });
  addEventListener('hashchange', showKeypad);
  coarsePointer.addEventListener('change', showKeypad);
  showKeypad();

  // How to play is open beside a wide terminal and folded away on small screens.
  document.getElementById('how').open = matchMedia('(min-width: 48rem)').matches;

  again.addEventListener('click', play);
  play();

  // Installable and playable offline once served: the manifest is made here, so that the one
  // file holds it with its icons, and sw.js beside the page keeps a copy of the site. Both come
  // after the first question, which they would otherwise delay.
  const install = () => {
    const icon = (size) => {
      const canvas = document.createElement('canvas');
      canvas.width = canvas.height = size;
      const draw = canvas.getContext('2d');
      draw.fillStyle = '#000';
      draw.fillRect(0, 0, size, size);
      draw.fillStyle = '#fc0';
      draw.font = `bold ${Math.round(size * 0.4)}px monospace`;
      draw.textAlign = 'center';
      draw.textBaseline = 'middle';
      draw.fillText('1+2', size / 2, size / 2);
      return canvas.toDataURL('image/png');
    };
    const manifest = {
      name: 'quarfel',
      short_name: 'quarfel',
      description: 'Sums and differences against the clock',
      start_url: location.origin + location.pathname,
      scope: new URL('./', location.href).href,
      display: 'standalone',
      background_color: '#000000',
      theme_color: '#000000',
      icons: [192, 512].map((size) =>
        ({ src: icon(size), sizes: `${size}x${size}`, type: 'image/png' })),
    };
    const link = document.createElement('link');
    link.rel = 'manifest';
    link.href = 'data:application/manifest+json,' + encodeURIComponent(JSON.stringify(manifest));
    document.head.append(link);
    navigator.serviceWorker?.register('sw.js').catch(() => {});  // served without it: online only
  };
  if (location.protocol === 'https:' || location.protocol === 'http:') setTimeout(install, 500);
})();
