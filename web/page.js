// The page around the web build of quarfel: the program's output as text with the player's line
// after it, as on a console; a keypad for touch screens; the game in words for screen readers;
// the program's options from the address; a new game once one has ended. progress.js reads the
// rounds from the same output.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const screen = $('screen');
  const output = $('output');
  const answer = $('answer');
  const question = $('question');
  const spoken = $('spoken');
  const over = $('over');
  const again = $('again');
  const refused = $('refused');
  const plain = $('plain');
  const keypad = $('keypad');
  const keyboard = $('keyboard');
  const how = $('how');
  const reducedMotion = matchMedia('(prefers-reduced-motion: reduce)');
  const coarsePointer = matchMedia('(pointer: coarse)');
  const encoder = new TextEncoder();
  document.fonts?.load('1rem "quarfel wide"', '\uff1f').catch(() => {});

  // Screen text ------------------------------------------------------------------------------

  // The screen keeps this many of its newest pieces, as a terminal keeps its scrollback.
  const KEPT = 20000;

  // Appends text as the console shows it, with a break allowed after each comma and "=" and
  // before an operator that follows a digit; the text itself is never changed. Two pieces meet
  // with a break too, unless that would split a number.
  let lastShown = '\n';
  const show = (text) => {
    if (!text) return;
    const pieces = document.createDocumentFragment();
    if (!/\d/.test(lastShown) || !/\d/.test(text[0])) pieces.append(document.createElement('wbr'));
    for (const part of text.split(/(?<=[,=])|(?<=\d)(?=[+-])/)) {
      if (pieces.lastChild?.nodeType === Node.TEXT_NODE)
        pieces.append(document.createElement('wbr'));
      pieces.append(part);
    }
    lastShown = text[text.length - 1];
    output.append(pieces);
    let extra = output.childNodes.length - KEPT;
    while (extra-- > 0) output.firstChild.remove();
    screen.scrollTop = screen.scrollHeight;
  };

  // The caret blinks while the game is in play and stops a few seconds after the last key or
  // output; under reduced motion it never blinks.
  let restTimer = 0;
  const stir = () => {
    clearTimeout(restTimer);
    const blink = !reducedMotion.matches;
    screen.classList.toggle('rest', !blink);
    if (blink) restTimer = setTimeout(() => screen.classList.add('rest'), 5000);
  };
  reducedMotion.addEventListener('change', stir);

  // The game in words ------------------------------------------------------------------------

  // Screen readers drop symbols, and speech-dispatcher makes "5.51" "5 .51": the program's
  // lines in words, so that a listener hears each operator and each time.
  const sign = { '+': 'plus', '-': 'minus' };
  const number = (text) => (text.startsWith('-') ? 'minus ' + text.slice(1) : text);
  // "5 point 5 1": digit by digit after the point, as a time is read out.
  const time = (whole, part) => `${whole} point ${part.split('').join(' ')} seconds`;
  const phrases = [
    [
      /^(Please select \w+)\(\[(\d+)\]-(\d+)\):$/,
      (m) => `${m[1]}: ${m[2]} to ${m[3]}, ${m[2]} by default`,
    ],
    [/^(Please select \w+)\(\[\+\],-\):$/, (m) => `${m[1]}: plus or minus, plus by default`],
    [
      /^Level=(\d+),Operator=([+-]),Hard=(-?\d+),Disaplay=([hv]),Number=(\d+)$/,
      (m) =>
        `Level ${m[1]}, operator ${sign[m[2]]}, Hard ${number(m[3])}, display ` +
        `${m[4] === 'h' ? 'horizontal' : 'vertical'}, ${m[5]} problem${m[5] === '1' ? '' : 's'}`,
    ],
    [/^(\d+)([+-])(\d+)=$/, (m) => `${m[1]} ${sign[m[2]]} ${m[3]} equals`],
    [/^Time used = (\d+)\.(\d+)\t=>Right\.$/, (m) => `Time used ${time(m[1], m[2])}: Right`],
    [
      /^Time used = (\d+)\.(\d+)\t=>Wrong\.\t\((-?\d+)\)$/,
      (m) => `Time used ${time(m[1], m[2])}: Wrong, the answer is ${number(m[3])}`,
    ],
    [/^right\twrong\tovertime $/, () => ''],
    [/^(\d+)\t(\d+)\t(\d+) $/, (m) => `Right ${m[1]}, wrong ${m[2]}, overtime ${m[3]}`],
    [/^score=(\d+)\t(\S+)$/, (m) => `Mark ${m[1]} out of 100: ${m[2]}`],
    [/^Continue this game\uff1f\(\[y\]\/n\)$/, () => 'Continue this game? y or n, y by default'],
  ];
  const phrase = (line) => {
    for (const [pattern, words] of phrases) {
      const match = pattern.exec(line);
      if (match) return words(match);
    }
    return line;
  };
  // A problem in columns: the first number, the operator with the second, a rule, and "=".
  const COLUMN_TOP = /^ *(\d+)$/;
  const COLUMN_OPERATOR = /^([+-]) +(\d+)$/;
  const inWords = (text) => {
    const lines = text.split('\n');
    const said = [];
    for (let i = 0; i < lines.length; i++) {
      const top = COLUMN_TOP.exec(lines[i]);
      const below = top && COLUMN_OPERATOR.exec(lines[i + 1] ?? '');
      if (below) {
        said.push(`${top[1]} ${sign[below[1]]} ${below[2]} equals`);
        i++;
        while (i + 1 < lines.length && /^-*=?$/.test(lines[i + 1])) i++;
        continue;
      }
      // Rules of hyphens and empty lines only draw the screen.
      if (/[^\s-]/.test(lines[i])) said.push(phrase(lines[i]));
    }
    // Each line ends in a stop, so that the voice pauses between lines said as one message.
    return said.filter((line) => line).map((line) => (/[.?!:;,]$/.test(line) ? line : line + '.'));
  };

  // What the program wrote since it last waited for the player: one node of the log each, so
  // that a screen reader says the pieces in order, each once.
  let unsaid = '';
  const say = () => {
    const lines = inWords(unsaid);
    unsaid = '';
    if (!lines.length) return;
    const piece = document.createElement('p');
    piece.textContent = lines.join('\n');
    spoken.append(piece);
    while (spoken.childElementCount > 500) spoken.firstElementChild.remove();
    setQuestion(lines[lines.length - 1]);
  };

  // The field's description is the question waiting, for a player who comes back to it. Orca
  // speaks a focused field's new description, which would say the question twice, so the field
  // has none while it keeps the focus, and gets it back when the focus leaves.
  const setQuestion = (text) => {
    if (document.activeElement === answer) answer.removeAttribute('aria-describedby');
    question.textContent = text;
  };
  answer.addEventListener('blur', () => answer.setAttribute('aria-describedby', 'question'));

  // Every decoded piece of the program's output passes through here: to the screen, the words
  // and the Progress section, which reads each round's header and report from it.
  const written = (text) => {
    if (!text) return;
    show(text);
    unsaid += text;
    Progress.output(text);
    stir();
  };

  // The program's options ----------------------------------------------------------------------

  // Runs main with the address's options; the promise settles when the program ends.
  const runMain = (module, options) => {
    const args = ['quarfel', ...options];
    const argv = module._malloc(4 * (args.length + 1));
    args.forEach((arg, i) => module.setValue(argv + 4 * i, module.allocateUTF8(arg), 'i32'));
    module.setValue(argv + 4 * args.length, 0, 'i32');
    return module.ccall('main', 'number', ['number', 'number'], [args.length, argv], {
      async: true,
    });
  };
  const argumentsOf = (pairs) =>
    pairs.flatMap(([name, value]) => (value === '' ? ['--' + name] : ['--' + name, value]));
  const addressOptions = () => Array.from(new URLSearchParams(location.search));

  // Whether the program, given these options, ends before it asks anything, as it does after
  // its usage text.
  const endsAtOnce = (pairs) =>
    new Promise((resolve) => {
      createQuarfel({
        noInitialRun: true,
        quarfelWrite: () => {},
        quarfelDrawn: async () => {},
        quarfelRead: () => {
          resolve(false);
          return new Promise(() => {}); // the trial is left waiting, and then dropped
        },
      })
        .then((module) => runMain(module, argumentsOf(pairs)))
        .then(
          () => resolve(true),
          () => resolve(true),
        );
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
  };

  // A game ---------------------------------------------------------------------------------------

  let game = null;

  // One run of the program: its input queue, output decoder and end.
  function play() {
    Progress.gameStarted();
    output.replaceChildren();
    lastShown = '\n';
    spoken.replaceChildren();
    setQuestion('');
    unsaid = '';
    over.textContent = '';
    again.hidden = true;
    refused.hidden = true;
    keypad.classList.remove('over');
    answer.hidden = false;
    answer.value = '';
    fitAnswer();
    answer.focus();
    stir();

    const decoder = new TextDecoder('gbk'); // the console code page the program's texts are in
    const pending = []; // lines sent and not yet read; null marks end of input
    let wake = null;
    const run = { ended: false, read: false };
    game = run;

    const send = (bytes) => {
      pending.push(bytes);
      if (wake) wake();
    };
    run.line = (text) => {
      show(text + '\n');
      send(encoder.encode(text + '\n'));
    };
    // As on a terminal: the line so far without its end, or on an empty line end of input.
    run.endOfInput = (text) => {
      if (text) {
        show(text);
        send(encoder.encode(text));
      } else {
        Progress.inputEnded();
        send(null);
      }
    };
    run.interrupt = (text) => {
      show(text + '^C\n');
      end();
    };

    const options = addressOptions();
    // The game ends here, whether the program returned or was stopped.
    const end = () => {
      if (run.ended) return;
      run.ended = true;
      if (wake) wake();
      written(decoder.decode());
      say();
      Progress.gameEnded();
      answer.hidden = true;
      setQuestion('');
      over.textContent = 'Game over.';
      keypad.classList.add('over');
      if (!run.read && options.length) {
        // Playing the same options again would only stop again.
        plain.href = location.pathname + location.hash;
        refused.hidden = false;
        plain.focus();
        nameRefused(options);
      } else {
        again.hidden = false;
        again.focus();
      }
    };

    createQuarfel({
      noInitialRun: true,
      quarfelWrite: (bytes) => {
        if (!run.ended) written(decoder.decode(bytes, { stream: true }));
      },
      // Resolves once the browser has drawn what was written, so that the clock starts then.
      quarfelDrawn: () =>
        new Promise((resolve) => {
          run.read = true;
          say();
          requestAnimationFrame(() => setTimeout(resolve, 0));
        }),
      quarfelRead: async (size) => {
        while (!pending.length) {
          if (run.ended) return new Promise(() => {}); // stopped: the program never resumes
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
    })
      .then((module) => runMain(module, argumentsOf(options)))
      .then(end, (error) => {
        if (error?.name !== 'ExitStatus') console.error(error);
        end();
      });
  }

  // The player's line ----------------------------------------------------------------------------

  // The field is as wide as what it holds, and a little more, so it reads as the cursor.
  function fitAnswer() {
    answer.style.width = `${Array.from(answer.value).length + 1}ch`;
  }

  const live = () => game && !game.ended;
  // Empties the field and gives back what it held.
  const take = () => {
    const text = answer.value;
    answer.value = '';
    fitAnswer();
    return text;
  };
  const enter = () => {
    const text = take();
    if (live()) game.line(text);
  };

  answer.addEventListener('input', () => {
    fitAnswer();
    stir();
  });
  answer.addEventListener('keydown', (event) => {
    stir();
    if (event.isComposing || event.altKey || event.metaKey) return;
    const key = event.key;
    if (key === 'Enter' && !event.ctrlKey) {
      event.preventDefault();
      enter();
    } else if (event.ctrlKey && (key === 'd' || key === 'D')) {
      event.preventDefault(); // not the browser's bookmark
      const text = take();
      if (live()) game.endOfInput(text);
    } else if (event.ctrlKey && (key === 'c' || key === 'C')) {
      // Ctrl+C copies a selection, as in a terminal window; without one it stops the game.
      const inField = answer.selectionStart !== answer.selectionEnd;
      if (inField || String(getSelection())) return;
      event.preventDefault();
      const text = take();
      if (live()) game.interrupt(text);
    }
  });
  // A paste of several lines is several lines, as in a terminal.
  answer.addEventListener('paste', (event) => {
    const text = event.clipboardData?.getData('text/plain') ?? '';
    if (!/[\r\n]/.test(text)) return;
    event.preventDefault();
    const before = answer.value.slice(0, answer.selectionStart);
    const after = answer.value.slice(answer.selectionEnd);
    const lines = (before + text).split(/\r\n|\r|\n/);
    answer.value = lines.pop();
    for (const line of lines) if (live()) game.line(line);
    const caret = answer.value.length;
    answer.value += after;
    answer.setSelectionRange(caret, caret);
    fitAnswer();
  });
  // A tap or click anywhere on the game is a tap on its line.
  screen.addEventListener('click', () => {
    if (!answer.hidden && !String(getSelection())) answer.focus();
  });

  // The keypad -----------------------------------------------------------------------------------

  keypad.addEventListener('click', (event) => {
    const key = event.target.closest('button')?.dataset.key;
    if (!key) return;
    stir();
    if (key === 'new') {
      if (refused.hidden) play();
      else plain.click();
    } else if (key === 'Enter') {
      enter();
    } else {
      let from = answer.selectionStart ?? answer.value.length;
      const to = answer.selectionEnd ?? from;
      if (key === 'Backspace') {
        // One character back, both halves of a surrogate pair if it is one.
        if (from === to && from > 0) from -= /[\udc00-\udfff]/.test(answer.value[from - 1]) ? 2 : 1;
        answer.setRangeText('', from, to, 'end');
      } else {
        answer.setRangeText(key, from, to, 'end');
      }
      fitAnswer();
    }
  });
  // A tap on a key leaves the focus where it was, so the field keeps its caret.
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
    // While the keypad shows, touching the field brings up no other keyboard.
    if (on) answer.setAttribute('inputmode', 'none');
    else answer.removeAttribute('inputmode');
  };
  keyboard.addEventListener('click', () => {
    history.replaceState(null, '', '#keypad=' + (keypad.hidden ? 'on' : 'off'));
    showKeypad();
    if (!answer.hidden) answer.focus();
  });
  addEventListener('hashchange', showKeypad);
  coarsePointer.addEventListener('change', showKeypad);
  showKeypad();

  // How to play is open beside a wide screen and folded away on small ones, where the link at
  // the top opens it.
  how.open = matchMedia('(min-width: 48rem)').matches;
  $('how-link').addEventListener('click', (event) => {
    event.preventDefault();
    how.open = true;
    how.scrollIntoView();
    how.querySelector('summary').focus();
  });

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
      icons: [192, 512].map((size) => ({
        src: icon(size),
        sizes: `${size}x${size}`,
        type: 'image/png',
      })),
    };
    const link = document.createElement('link');
    link.rel = 'manifest';
    link.href = 'data:application/manifest+json,' + encodeURIComponent(JSON.stringify(manifest));
    document.head.append(link);
    navigator.serviceWorker?.register('sw.js').then(
      () => {
        $('offline').hidden = false;
      },
      () => {},
    ); // served without it: online only
  };
  if (location.protocol === 'https:' || location.protocol === 'http:') setTimeout(install, 500);
})();
