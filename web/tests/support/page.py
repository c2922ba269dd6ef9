"""The game in a page, as the page's browser tests play it: the probe run in the page before its
own scripts, and a Page that reads the game's output, waits for it, types and taps, and walks
the setup; the keypad's keys as the page has them."""

import json
import re
import time
import types

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

from web.tests.support.failure import KEYPAD, PAGE, TEXTS, check, check_text, fail
from web.tests.support.site import wait, wait_until
from web.tests.support.texts import (
    CONTINUE,
    HARD,
    LEVEL,
    OPERATOR,
    SHOWN_TIME,
    UNANSWERED_SOURCES,
    report,
    unanswered,
    verdict,
)

TOLERANCE = 0.02  # seconds between a shown answer time and the waits measured in the page


# Runs in the page before its own scripts. A problem counts as shown by the first frame after the
# output ends in it, and its wait ends at the keydown of Enter; both times are taken in the page,
# so WebDriver's own delays do not count. The program waits for the player once what it wrote has
# gone to the live region and nothing has come since, until the player's next key, tap or paste.
PROBE = r"""
(() => {
  const probe = window.probe = {
    firstQuestion: null, problems: [], armed: false, violations: [], spoken: [], keys: 0,
    keyPaint: [], saidAt: -1, saidTime: 0,
  };
  addEventListener('securitypolicyviolation', (event) => {
    probe.violations.push(`${event.violatedDirective} ${event.blockedURI}`);
  });
  // Key to paint, as the Event Timing API gives it: events under 16 ms are not reported.
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries())
      if (entry.name === 'keydown') probe.keyPaint.push(entry.duration);
  }).observe({ type: 'event', durationThreshold: 16, buffered: true });
  probe.text = () => document.getElementById('output')?.textContent ?? null;
  const problems = @UNANSWERED@.map((source) => new RegExp(source));
  const unanswered = (text) => problems.some((problem) => problem.test(text));
  new MutationObserver((records) => {
    // What the screen reader's live region gains, node by node.
    for (const record of records)
      if (record.target.id === 'spoken')
        for (const node of record.addedNodes) {
          probe.spoken.push(node.textContent);
          probe.saidAt = probe.text().length;
          probe.saidTime = performance.now();
        }
    const inOutput = (node) =>
      (node.nodeType === 1 ? node : node.parentElement)?.closest('#output');
    if (!records.some((record) => inOutput(record.target))) return;
    const text = probe.text();
    if (probe.firstQuestion === null && text.includes('Please select level'))
      probe.firstQuestion = performance.now();
    if (probe.armed && unanswered(text)) {
      // Drawn by the next frame: at its start at the earliest, by the first task after it at
      // the latest, as a long layout or a busy machine puts the two apart.
      const problem = { frame: null, shown: null };
      probe.problems.push(problem);
      probe.armed = false;
      requestAnimationFrame((frame) => {
        problem.frame = frame;
        setTimeout(() => { problem.shown = performance.now(); });
      });
    }
  }).observe(document, { childList: true, subtree: true, characterData: true });
  // A wait ends at the keydown of Enter, or as the finger leaves the keypad's Enter.
  const enter = () => {
    const last = probe.problems[probe.problems.length - 1];
    if (last && last.enter === undefined) last.enter = performance.now();
    probe.armed = true;
  };
  addEventListener('keydown', (event) => {
    probe.keys++;
    if (event.key === 'Enter') enter();
  }, true);
  addEventListener('touchend', (event) => {
    if (event.target.closest?.('[data-key="Enter"]')) enter();
  }, true);
  for (const type of ['keydown', 'touchstart', 'touchend', 'mousedown', 'click', 'paste', 'input'])
    addEventListener(type, () => { probe.saidAt = -1; }, true);
  // Lines typed ahead are read at once after a wait: only a wait of half a second counts.
  probe.waiting = () =>
    probe.saidAt === probe.text()?.length && performance.now() - probe.saidTime > 500;
})();
""".replace(
    "@UNANSWERED@", json.dumps([source.replace("(?P<", "(?<") for source in UNANSWERED_SOURCES])
)

# Defines linesOf(start, end): how many lines of the screen the output's characters from start
# to end take, measured with the Range of those characters.
LINES_OF = r"""
const output = document.getElementById('output');
const nodes = [];
const walker = document.createTreeWalker(output, NodeFilter.SHOW_TEXT);
let seen = 0;
for (let node = walker.nextNode(); node; node = walker.nextNode()) {
  nodes.push([node, seen]);
  seen += node.data.length;
}
// The text node and offset of a character, or of the end of the one before it.
const place = (offset, end) => {
  const [node, start] = nodes.findLast(([, start]) => start <= offset - end);
  return [node, offset - start];
};
const linesOf = (start, end) => {
  const range = document.createRange();
  range.setStart(...place(start, 0));
  range.setEnd(...place(end, 1));
  const tops = [];
  for (const rect of range.getClientRects())
    if (rect.width > 0 && !tops.some((top) => Math.abs(top - rect.top) < rect.height / 2))
      tops.push(rect.top);
  return tops.length;
};
"""


def keypad(driver):
    """The keypad's keys as the page has them, in its order: each key's name (data-key), label
    and place [left, top, right, bottom], whether it shows, and the keypad's columns."""
    return driver.execute_script(
        """
      const columns = getComputedStyle(document.getElementById('keypad'))
        .gridTemplateColumns.split(' ').length;
      return Array.from(document.querySelectorAll('#keypad button'), (key) => {
        const box = key.getBoundingClientRect();
        return { key: key.dataset.key, label: key.getAttribute('aria-label') || key.textContent,
                 shown: key.getClientRects().length > 0, columns,
                 box: [box.left, box.top, box.right, box.bottom] };
      });"""
    )


def game_keys(driver):
    """The keypad's keys for playing: all but New game, which shows once a game is over."""
    return [key for key in keypad(driver) if key["key"] != "new"]


def read_problem(text):
    """(x, op, y) of the unanswered problem that ends the output, either display, and where its
    text starts."""
    match = unanswered(text)
    if not match:
        fail("no problem at the end of the output", "a problem (texts.unanswered)", text, TEXTS)
    return int(match["x"]), match["operator"], int(match["y"]), match.start()


class Page:
    """The game in the page at `url`, once its output has begun."""

    def __init__(self, driver, url):
        self.driver = driver
        driver.get(url)
        self.wait_for(lambda text, problems: text, "the output to begin")

    def text(self):
        return self.driver.execute_script("return window.probe.text()") or ""

    def state(self):
        """The output and the count of problems shown so far, read at one moment."""
        text, problems = self.driver.execute_script(
            "return [window.probe.text(), window.probe.problems.length]"
        )
        return text or "", problems

    def probe(self, field):
        return self.driver.execute_script(f"return window.probe.{field}")

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def wait_for(self, test, what, expected=None, rule=TEXTS, by_output=True, timeout=10.0):
        """The first true value of test(output, problems shown). When the test reads the output
        alone (`by_output`) it fails as soon as the program waits for the player, as the output
        can then no longer change; the failure shows `expected` and the output."""

        def poll():
            text, problems, waiting = self.driver.execute_script(
                "const p = window.probe; return [p.text(), p.problems.length, p.waiting()]"
            )
            text = text or ""
            return test(text, problems), text, by_output and waiting

        return wait(poll, what, expected, rule, timeout, interval=0.01)

    def ends_with(self, text, rule=TEXTS):
        return self.wait_for(
            lambda now, problems: now.endswith(text) and now, "the output's end", text, rule
        )

    def until(self, script, what, *args, expected=None, rule=None, timeout=10.0):
        """The first true value of a script in the page."""
        return wait_until(
            self.driver, script, what, *args, expected=expected, rule=rule, timeout=timeout
        )

    def type(self, *keys):
        self.driver.switch_to.active_element.send_keys(*keys)

    def tap(self, *keys):
        """Taps the keypad's keys with a finger: text a key at a time, and Selenium's Backspace
        and Enter."""
        names = {Keys.BACKSPACE: "Backspace", Keys.ENTER: "Enter"}
        for key in keys:
            for name in [names[key]] if key in names else key:
                self.touch(f"#keypad [data-key='{name}']")

    def touch(self, selector):
        """A finger's tap in the middle of the element, as Chromium's touch emulation gives it."""
        place = self.js(
            "const e = document.querySelector(arguments[0]);"
            "if (!e || !e.getClientRects().length) return null;"
            "const box = e.getBoundingClientRect();"
            "return [box.x + box.width / 2, box.y + box.height / 2]",
            selector,
        )
        if place is None:
            keys = [key["key"] for key in keypad(self.driver) if key["shown"]]
            fail(f"nothing on screen to tap at {selector}", selector, f"the keys {keys}", KEYPAD)
        x, y = place
        for kind, points in (("touchStart", [{"x": x, "y": y}]), ("touchEnd", [])):
            self.driver.execute_cdp_cmd(
                "Input.dispatchTouchEvent", {"type": kind, "touchPoints": points}
            )

    def ctrl(self, key):
        ActionChains(self.driver).key_down(Keys.CONTROL).send_keys(key).key_up(
            Keys.CONTROL
        ).perform()

    def expect(self, condition, what, expected=None, shown=None, rule=TEXTS):
        """Fails unless `condition`, with `expected` and what was `shown`, the output unless
        said."""
        if not condition:
            fail(what, expected, self.text() if shown is None else shown, rule)

    def expect_text(self, expected, what, rule=TEXTS):
        """The output is `expected`, to the character."""
        check_text(self.text(), expected, what, rule)

    def game_over(self, focused="again"):
        self.until(
            "return document.getElementById('over').textContent === 'Game over.'",
            "the end of the game",
            expected="Game over.",
            rule=PAGE,
        )
        now = self.js("return document.activeElement.id")
        check(now, focused, "the focus after Game over.", PAGE)

    def setup(self, level="", operator="", hard="", by=None):
        """Answers the three setup questions (Enter alone takes the default) by keys, or by
        `by`; gives the text they add to the output, each question with its reply echoed."""
        by = by or self.type
        expected = ""
        for question, reply in ((LEVEL, level), (OPERATOR, operator), (HARD, hard)):
            self.ends_with(question)
            self.expect(
                self.text().endswith(expected + question),
                "the setup so far",
                expected=expected + question,
            )
            expected += question + reply + "\n"
            by(*[reply] if reply else [], Keys.ENTER)
        return expected

    def answer(self, index, wait, right, edit=False, by=None):
        """Waits for problem `index`, answers it after `wait` seconds by keys (or by `by`, such
        as self.tap) and checks its verdict against the wait measured in the page. Gives the
        problem, its answer and the time shown, the text from the problem to the end of its
        verdict, and the gap between the time shown and the wait from the first task after the
        frame that drew the problem."""
        by = by or self.type
        before = self.wait_for(
            lambda text, problems: problems > index and text,
            f"problem {index + 1}",
            "a problem (texts.unanswered)",
        )
        self.until(f"return window.probe.problems[{index}].shown !== null", "the problem drawn")
        x, op, y, start = read_problem(before)
        result = x + y if op == "+" else x - y
        answer = result if right else result + 3
        time.sleep(wait)
        if edit:
            by("99", Keys.BACKSPACE, Keys.BACKSPACE)
        by(str(answer), Keys.ENTER)
        sent = before + f"{answer}\n"
        # The verdict comes with what follows it, the next problem or the report, in one write.
        after = self.wait_for(
            lambda now, problems: (problems > index + 1 or now.endswith(CONTINUE)) and now,
            f"the verdict on problem {index + 1}",
            f"{sent[start:]}{verdict('0.00', right, result)}, any time",
        )
        self.expect(
            after.startswith(sent),
            f"the answer {answer} echoed after the problem",
            expected=sent[start:],
            shown=after[start : len(sent) + 40],
        )
        match = re.match(SHOWN_TIME, after[len(sent) :])
        self.expect(
            match and after[len(sent) :].startswith(verdict(match[1], right, result)),
            f"the verdict on {x}{op}{y}={answer}",
            expected=verdict(match[1] if match else "0.00", right, result),
            shown=after[len(sent) :],
        )
        # The true wait runs from the frame that drew the problem to Enter: from its start, or
        # from the first task after it.
        times = self.probe(f"problems[{index}]")
        longest = (times["enter"] - times["frame"]) / 1000
        shortest = (times["enter"] - times["shown"]) / 1000
        gap = max(0, shortest - float(match[1]), float(match[1]) - longest)
        self.expect(
            gap <= TOLERANCE,
            f"problem {index + 1}: the time shown against the true wait",
            expected=f"{shortest:.4f} to {longest:.4f} s, within {TOLERANCE} s",
            shown=f"{match[1]} s",
            rule="src/ (the program's clock) and web/site/main.js (waiting)",
        )
        return types.SimpleNamespace(
            x=x,
            op=op,
            y=y,
            answer=answer,
            seconds=match[1],
            gap=abs(float(match[1]) - shortest),
            text=sent[start:] + verdict(match[1], right, result),
        )

    def round(self, first, plan, by=None, shot=None):
        """Plays problems `first` on by `plan`, (wait, right, edit) each, and waits for the
        report; gives the text they add to the output, up to the continue prompt, and the gaps.
        `shot` is (index in the plan, a function that takes a screenshot)."""
        text = ""
        gaps = []
        for offset, (pause, right, edit) in enumerate(plan):
            if shot and offset == shot[0]:
                self.wait_for(
                    lambda now, problems: problems > first + offset, f"problem {first + offset + 1}"
                )
                shot[1]()
            answered = self.answer(first + offset, pause, right, edit, by=by)
            text += answered.text
            gaps.append(answered.gap)
        now = self.ends_with(CONTINUE)
        correct = sum(right for _, right, _ in plan)
        text += report(correct, len(plan) - correct, len(plan))
        if not now.endswith(text):
            self.expect_text(now[: max(0, len(now) - len(text))] + text, "the round")
        return text, gaps

    def split_numbers(self):
        """The numbers of the output that are broken across lines."""
        return self.js(
            LINES_OF
            + r"""
          return Array.from(output.textContent.matchAll(/\d+(?:\.\d+)?/g))
            .filter((match) => linesOf(match.index, match.index + match[0].length) > 1)
            .map((match) => match[0]);"""
        )

    def lines_taken(self, text):
        """How many lines of the screen the last `text` of the output takes."""
        return self.js(
            LINES_OF
            + """
          const at = output.textContent.lastIndexOf(arguments[0]);
          return at < 0 ? 0 : linesOf(at, at + arguments[0].length);""",
            text,
        )


def emulate(driver, width, height, phone=True):
    """The screen of a phone (touch, a mobile viewport, two device pixels to a CSS pixel) or of
    a desktop, `width` x `height` CSS px."""
    driver.execute_cdp_cmd(
        "Emulation.setDeviceMetricsOverride",
        {"width": width, "height": height, "deviceScaleFactor": 2 if phone else 1, "mobile": phone},
    )
    driver.execute_cdp_cmd(
        "Emulation.setTouchEmulationEnabled",
        {"enabled": phone, "maxTouchPoints": 5 if phone else 1},
    )


def page_width(driver):
    """How far the page reaches sideways, and the widest of the game's parts."""
    return driver.execute_script(
        """
      const right = (selector) => Array.from(document.querySelectorAll(selector),
        (e) => e.getBoundingClientRect().right);
      return Math.max(document.documentElement.scrollWidth, document.body.scrollWidth,
                      ...right('#screen, #keypad, #keypad button, #bar, #how, #progress'));"""
    )
