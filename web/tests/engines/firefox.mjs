// Firefox ESR for web/tests/test_engines.py and the Orca round, driven by puppeteer-core over
// WebDriver BiDi (Debian has no geckodriver): one JSON request a line on standard input, one JSON
// answer a line on standard output, so that the tests play the same scenario in every engine.
//
//   node web/tests/engines/firefox.mjs NODE_MODULES_DIR [--visible]
//
// With --visible, a window on $DISPLAY with its accessibility on, for a screen reader
// (web/tests/orca/drive.py); headless otherwise.
//
// Requests: {"op": "goto", "url": U}, {"op": "run", "script": JS expression, its value answered},
// {"op": "keys", "keys": [text, ...]} (U+E007 is Enter, as in WebDriver), {"op": "tap", "selector":
// S} (a finger's tap in the middle of the element), {"op": "shot", "path": P} (a screenshot as
// PNG), {"op": "errors"} (the console errors and uncaught errors so far), {"op": "quit"}. Answers:
// {"value": V} or {"error": E}.
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

const [modules, mode] = process.argv.slice(2);
const visible = mode === '--visible';
// The web build installs puppeteer-core in its own tree, not beside this file.
const puppeteer = createRequire(join(modules, 'here.js'))('puppeteer-core');

const browser = await puppeteer.launch({
  browser: 'firefox',
  executablePath: '/usr/bin/firefox-esr',
  headless: !visible,
  protocol: 'webDriverBiDi',
  ...(visible && {
    defaultViewport: null,
    args: ['--width=1280', '--height=1000'],
    // Firefox otherwise turns accessibility on only when it learns of a screen reader.
    extraPrefsFirefox: { 'accessibility.force_disabled': -1 },
  }),
});
const page = (await browser.pages())[0] ?? (await browser.newPage());
const errors = [];
page.on('console', (message) => {
  if (message.type() === 'error') errors.push(message.text());
});
page.on('pageerror', (error) => errors.push(String(error.message ?? error)));

const ENTER = '\ue007';
const operations = {
  goto: async ({ url }) => {
    await page.goto(url, { waitUntil: 'load', timeout: 20000 });
  },
  run: ({ script }) => page.evaluate(script),
  keys: async ({ keys }) => {
    for (const text of keys)
      for (const part of text.split(/(\ue007)/))
        if (part === ENTER) await page.keyboard.press('Enter');
        else if (part) await page.keyboard.type(part);
  },
  tap: async ({ selector }) => {
    const box = await (await page.$(selector)).boundingBox();
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  },
  errors: () => errors.splice(0),
  shot: async ({ path }) => {
    await page.screenshot({ path });
  },
  quit: () => browser.close(),
};

for await (const line of createInterface({ input: process.stdin })) {
  const request = JSON.parse(line);
  let answer;
  try {
    answer = { value: (await operations[request.op](request)) ?? null };
  } catch (error) {
    answer = { error: String(error.message ?? error) };
  }
  process.stdout.write(JSON.stringify(answer) + '\n');
  if (request.op === 'quit') break;
}
// Input ended without a quit, or quit failed: the browser goes all the same.
if (browser.connected) await browser.close().catch(() => {});
// The open standard input would keep Node running.
process.exit(0);
