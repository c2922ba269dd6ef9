#!/usr/bin/python3
"""Plays the web build in headless Chromium, as players would, and checks what the page shows:
setup, two rounds with right and wrong answers after real waits, the reports and the adaptation
between rounds, the continue prompt, the end of the game on `n`, on Ctrl+D and on Ctrl+C, a new
game, the usage text with the refused option named, a hostile address, the site opened from disk;
Tab and Shift+Tab out of the terminal and a focus ring on every control; a game by taps on a
360x740 touch phone and the page at 320 px; what a screen reader gets; the full-width question
mark with no system font that has it; no endless motion; axe-core's scan; installability; and
offline play, with a new version of the site replacing the old.

    /usr/bin/python3 web/test_page.py SITE_DIR NODE_MODULES_DIR SCREENSHOT.png [SCENARIO...]

Needs Debian's chromium, chromium-driver, python3-selenium and fontconfig, and axe-core in
NODE_MODULES_DIR. Prints the figures for the notes: time from navigation to the first question,
the site's size and the font's share, the worst key-to-paint time over 60 keys, the largest gaps
between shown answer times and the true waits for keys and taps, what the live region said over
a round, and the screenshots' paths (SCREENSHOT.png mid-round at 1280x800, the others beside it).
"""
import functools
import http.server
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import types

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

# Runs in the page before its own scripts. A problem counts as shown when the terminal's rows
# first hold it with no answer typed, and its wait ends at the keydown of Enter; both times are
# taken in the page, so WebDriver's own delays do not count.
PROBE = r"""
(() => {
  const probe = window.probe = {
    firstQuestion: null, problems: [], armed: false, violations: [], spoken: [], keys: 0,
    keyPaint: [],
  };
  addEventListener('securitypolicyviolation', (event) => {
    probe.violations.push(`${event.violatedDirective} ${event.blockedURI}`);
  });
  // Key to paint, as the Event Timing API gives it: events under 16 ms are not reported.
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries())
      if (entry.name === 'keydown') probe.keyPaint.push(entry.duration);
  }).observe({ type: 'event', durationThreshold: 16, buffered: true });
  probe.rows = () => {
    const rows = document.querySelector('.xterm-rows');
    if (!rows) return [];
    const lines = Array.from(rows.children, (row) => row.textContent.replace(/\u00a0/g, ' ').trimEnd());
    while (lines.length && lines[lines.length - 1] === '') lines.pop();
    return lines;
  };
  const unanswered = (lines) => {
    const last = lines[lines.length - 1] || '';
    return /^\d+[+-]\d+=$/.test(last) || (last === '=' && /^-{25}$/.test(lines[lines.length - 2]));
  };
  new MutationObserver((records) => {
    const now = performance.now();
    // What the screen reader's live region gains, piece by piece.
    for (const record of records)
      if (record.target.id === 'spoken')
        for (const node of record.addedNodes)
          probe.spoken.push(Array.from(node.childNodes, (line) => line.textContent).join('\n'));
    // Only the terminal's own drawing counts: the rest of the page changes at other times.
    const inTerminal = (node) =>
      (node.nodeType === 1 ? node : node.parentElement)?.closest('.xterm-screen');
    if (!records.some((record) => inTerminal(record.target))) return;
    const lines = probe.rows();
    if (probe.firstQuestion === null && lines.some((l) => l.startsWith('Please select level')))
      probe.firstQuestion = now;
    if (probe.armed && unanswered(lines)) {
      probe.problems.push({ shown: now });
      probe.armed = false;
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
})();
"""

USAGE = [
    "Usage: quarfel.exe [--help]|[--disp h|v]|[--numb 20]",
    "",
    "--help :display help",
    "--disp :show model of question. You can select h(horizontal)  or v(vertical)",
    "--numb :question number",
]
LEVEL = "Please select level([1]-18):"
OPERATOR = "Please select operator([+],-):"
HARD = "Please select Hard([1]-60):"
CONTINUE = "Continue this game\uff1f([y]/n)"
TOLERANCE = 0.02  # seconds between a shown answer time and the wait measured in the page


def shown(line):
    """A line as the terminal shows it: tab stops every 8 columns, no trailing blanks."""
    return line.expandtabs(8).rstrip()


class Failure(Exception):
    pass


class Page:
    def __init__(self, driver, url):
        self.driver = driver
        driver.get(url)
        self.wait_for(lambda lines, problems: lines, "the terminal")

    def rows(self):
        return self.driver.execute_script("return window.probe.rows()")

    def screen(self):
        """The terminal's rows and the count of problems shown so far, read at one moment."""
        return self.driver.execute_script("return [window.probe.rows(), window.probe.problems.length]")

    def probe(self, field):
        return self.driver.execute_script(f"return window.probe.{field}")

    def wait_for(self, test, what, timeout=10.0):
        end = time.monotonic() + timeout
        while True:
            lines, problems = self.screen()
            result = test(lines, problems)
            if result:
                return result
            if time.monotonic() > end:
                raise Failure(f"waited {timeout} s for {what}; the terminal shows:\n" +
                              "\n".join(lines))
            time.sleep(0.01)

    def last_line_is(self, text):
        return self.wait_for(lambda lines, problems: lines if lines and lines[-1] == text else None,
                             repr(text))

    def type(self, *keys):
        self.driver.switch_to.active_element.send_keys(*keys)

    def tap(self, *keys):
        """Taps the keypad's keys with a finger, as Chromium's touch emulation gives it: text a key
        at a time, and Selenium's Backspace and Enter."""
        names = {Keys.BACKSPACE: "Backspace", Keys.ENTER: "Enter"}
        for key in keys:
            for name in [names[key]] if key in names else key:
                self.touch(f"#keypad [data-key='{name}']")

    def touch(self, selector):
        """A finger's tap in the middle of the element."""
        x, y = self.driver.execute_script(
            "const box = document.querySelector(arguments[0]).getBoundingClientRect();"
            "return [box.x + box.width / 2, box.y + box.height / 2]", selector)
        for kind, points in (("touchStart", [{"x": x, "y": y}]), ("touchEnd", [])):
            self.driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                                        {"type": kind, "touchPoints": points})

    def ctrl(self, key):
        ActionChains(self.driver).key_down(Keys.CONTROL).send_keys(key).key_up(Keys.CONTROL).perform()

    def expect(self, condition, message):
        if not condition:
            raise Failure(message + "; the terminal shows:\n" + "\n".join(self.rows()))

    def game_over(self):
        end = time.monotonic() + 10
        while self.driver.execute_script("return document.getElementById('over').textContent") != "Game over.":
            if time.monotonic() > end:
                raise Failure("no game over message")
            time.sleep(0.01)
        focused = self.driver.execute_script("return document.activeElement.id")
        self.expect(focused == "again", f"the New game button is not focused but {focused!r}")


def read_problem(lines):
    """(x, op, y) of the unanswered problem that ends `lines`, either display."""
    match = re.fullmatch(r"(\d+)([+-])(\d+)=", lines[-1])
    if match:
        return int(match[1]), match[2], int(match[3])
    top = re.fullmatch(r" *(\d+)", lines[-4])
    bottom = re.fullmatch(r"([+-]) +(\d+)", lines[-3])
    if lines[-1] == "=" and top and bottom and len(lines[-4]) == 25 and len(lines[-3]) == 25:
        return int(top[1]), bottom[1], int(bottom[2])
    raise Failure("no problem at the end of:\n" + "\n".join(lines[-4:]))


def answer_problem(page, index, wait, right, edit=False, by=None):
    """Waits for problem `index` of the page, answers it after `wait` seconds by keys (or by
    `by`, such as page.tap) and checks the verdict; gives the gap between the shown time and
    the true wait."""
    by = by or page.type
    lines_before = page.wait_for(lambda lines, problems: problems > index and lines,
                                 f"problem {index + 1}")
    x, op, y = read_problem(lines_before)
    result = x + y if op == "+" else x - y
    answer = result if right else result + 3
    time.sleep(wait)
    if edit:
        by("99", Keys.BACKSPACE, Keys.BACKSPACE)
    by(str(answer), Keys.ENTER)
    # The verdict comes with what follows it, the next problem or the report, in one write.
    lines = page.wait_for(
        lambda now, problems: (problems > index + 1 or now[-1] == CONTINUE) and now,
        f"the verdict on problem {index + 1}")
    answered = lines_before[-1] + str(answer)
    at = max((i for i, line in enumerate(lines[:-2]) if line == answered), default=None)
    page.expect(at is not None, f"no line {answered!r} in {lines!r}")
    verdict = lines[at + 1]
    match = re.fullmatch(r"Time used = (\d+\.\d\d).*", verdict)
    expected = "\t=>Right." if right else f"\t=>Wrong.\t({result})"
    page.expect(match and verdict == shown(f"Time used = {match[1]}{expected}") and
                lines[at + 2] == "", f"verdict {verdict!r} on {answered}")
    problem = page.probe(f"problems[{index}]")
    true_wait = (problem["enter"] - problem["shown"]) / 1000
    gap = abs(float(match[1]) - true_wait)
    page.expect(gap <= TOLERANCE,
                f"problem {index + 1}: shown {match[1]} s, true wait {true_wait:.4f} s")
    return gap


def round_report(correct, wrong, mark, rating):
    """The report that ends a round with no answer overtime, and the continue prompt."""
    return [shown(line) for line in [
        "right\twrong\tovertime ", "--------------------------------- ",
        f"{correct}\t{wrong}\t0 ", "", f"score={mark}\t{rating}", "", CONTINUE]]


def play_round(page, first_index, plan, report, gaps, screenshot_at=None, screenshot=None):
    """Answers one round by `plan`, (wait, right, edit) per problem, and checks its report."""
    for offset, (wait, right, edit) in enumerate(plan):
        if offset == screenshot_at:
            page.wait_for(lambda lines, problems: problems > first_index + offset,
                          f"problem {first_index + offset + 1}")
            page.driver.save_screenshot(screenshot)
        gaps.append(answer_problem(page, first_index + offset, wait, right, edit))
    lines = page.wait_for(lambda now, problems: now[-1] == CONTINUE and now, "the report")
    page.expect(lines[-len(report) - 1:] == [""] + report, "report")


def whole_game(driver, run):
    """Setup with one bad answer and defaults, two rounds of five, `n`, then a new game, on a
    1280x800 screen."""
    screen(driver, 1280, 800)
    page = Page(driver, run.base + "?numb=5")
    run.first_questions.append(page.probe("firstQuestion"))
    page.last_line_is(LEVEL)
    page.type("0", Keys.ENTER)
    page.wait_for(lambda lines, problems: lines[-2:] == [LEVEL + "0", LEVEL], "the level again")
    page.type(Keys.ENTER)
    page.last_line_is(OPERATOR)
    page.type("-", Keys.ENTER)
    page.last_line_is(HARD)
    page.type(Keys.ENTER)
    lines = page.wait_for(lambda now, problems: problems == 1 and now, "problem 1")
    page.expect(lines[:-1] == [LEVEL + "0", LEVEL, OPERATOR + "-", HARD,
                               "Level=1,Operator=-,Hard=1,Disaplay=h,Number=5"], "setup")
    # (wait in seconds, answer right, typed with Backspace edits)
    plan = [(0.2, True, False), (0.7, False, False), (1.3, True, True), (2.0, True, False),
            (0.45, False, False)]
    play_round(page, 0, plan, round_report(3, 2, 60, "bad"), run.gaps,
               screenshot_at=2, screenshot=run.shots["mid-round, 1280x800"])
    page.type("y", Keys.ENTER)
    # 3 of 5 right: neither the digits nor the count change, the hardness goes up.
    page.wait_for(lambda now, problems: "Level=1,Operator=-,Hard=2,Disaplay=h,Number=5" in now,
                  "the second round")
    plan = [(0.3, True, False), (1.1, True, False), (0.25, True, False), (1.6, True, False),
            (0.9, True, False)]
    play_round(page, 5, plan, round_report(5, 0, 100, "king"), run.gaps)
    driver.save_screenshot(run.shots["report, 1280x800"])
    page.type("n", Keys.ENTER)
    page.game_over()
    # The focused New game button takes Enter.
    page.type(Keys.ENTER)
    page.wait_for(lambda lines, problems: lines == [LEVEL], "a new game")
    # Without a touch screen: no keypad, and How to play open beside the terminal.
    shown_parts = driver.execute_script(
        "return ['keypad', 'keyboard', 'refused'].filter((id) => !document.getElementById(id).hidden)"
        " .concat(document.getElementById('how').open ? ['how'] : [])")
    page.expect(shown_parts == ["how"], f"shown on a desktop screen: {shown_parts}")
    driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def end_of_input(driver, run):
    """Ctrl+D after typed digits sends them without a line end, and again on the empty rest of
    the line ends input: the number typed counts, and the game runs out at once."""
    page = Page(driver, run.base + "?disp=v&numb=3")
    run.first_questions.append(page.probe("firstQuestion"))
    page.last_line_is(LEVEL)
    for question in (OPERATOR, HARD):
        page.type(Keys.ENTER)
        page.last_line_is(question)
    page.type(Keys.ENTER)
    page.wait_for(lambda now, problems: problems == 1, "problem 1")
    page.type("7")
    page.ctrl("d")
    page.ctrl("d")
    page.game_over()
    # As on a terminal, Ctrl+D moves to no new line, so the verdict follows the answer; the
    # answer stays 7 for the problems after the end of input.
    lines = page.rows()
    at = lines.index("Level=1,Operator=+,Hard=1,Disaplay=v,Number=3") + 1
    correct = 0
    for index in range(3):
        block = lines[at + 5 * index:at + 5 * index + 5]
        x, op, y = read_problem(block[:3] + ["="])
        correct += x + y == 7
        verdict = "\t=>Right." if x + y == 7 else f"\t=>Wrong.\t({x + y})"
        time_used = re.search(r"Time used = (\d+\.\d\d)", block[3])
        typed = "7" if index == 0 else ""
        page.expect(time_used and
                    block[3:] == [shown(f"={typed}Time used = {time_used[1]}{verdict}"), ""],
                    f"verdict on problem {index + 1}")
    marks = {0: (0, "low"), 1: (33, "low"), 2: (66, "bad"), 3: (100, "king")}
    page.expect(lines[at + 15:] == round_report(correct, 3 - correct, *marks[correct]), "report")


def interrupt(driver, run):
    """Ctrl+C stops the game, as it stops the program on a terminal."""
    page = Page(driver, run.base)
    run.first_questions.append(page.probe("firstQuestion"))
    page.last_line_is(LEVEL)
    page.type("12")
    page.ctrl("c")
    page.game_over()
    page.expect(page.rows() == [LEVEL + "12^C"], "the game stopped")


def wrong_option(driver, run):
    """A wrong option in the address gives the usage text; the page names the option and offers
    a game without options."""
    page = Page(driver, run.base + "?disp=h&numb=0&disp=v")
    page.game_over()
    page.expect(page.rows() == USAGE, "usage text")
    named = wait_until(driver, "return !document.getElementById('refused').hidden && "
                       "document.querySelector('#refused span').textContent", "the refused option")
    page.expect(named == "numb=0", f"the page names {named!r} as the refused option")
    driver.find_element("id", "plain").click()
    page.last_line_is(LEVEL)
    page.expect(driver.execute_script("return location.search") == "",
                "options left in the address")


def hostile_address(driver, run):
    """Address text is shown as text: markup in an option adds nothing to the page."""
    hostile = "<img src=x onerror=alert(1)>"
    page = Page(driver, run.base + "?disp=" + hostile)
    page.game_over()
    named = wait_until(driver, "return !document.getElementById('refused').hidden && "
                       "document.querySelector('#refused span').textContent", "the refused option")
    page.expect(named == "disp=" + hostile, f"the page names {named!r} as the refused option")
    found = driver.execute_script(
        "return [document.getElementsByTagName('img').length, document.scripts.length,"
        " document.querySelector('#refused span').childElementCount]")
    page.expect(found == [0, run.scripts, 0],
                f"images, scripts and elements in the named option: {found}")


def from_disk(driver, run):
    """The site is one file that plays when opened straight from disk, without a server."""
    page = Page(driver, "file://" + os.path.abspath(run.site) + "/index.html?numb=1")
    page.last_line_is(LEVEL)
    for question in (OPERATOR, HARD):
        page.type(Keys.ENTER)
        page.last_line_is(question)
    page.type(Keys.ENTER)
    answer_problem(page, 0, 0.1, True)


def keyboard(driver, run):
    """Keys reach the game and Tab does not: Tab and Shift+Tab leave the terminal, every control
    shows its focus, and the key-to-paint times of 60 keys are taken."""
    page = Page(driver, run.base + "#keypad=on")
    page.last_line_is(LEVEL)
    textarea = "return document.activeElement === document.querySelector('.xterm-helper-textarea')"
    page.expect(driver.execute_script(textarea), "the terminal has no focus at the start")
    driver.execute_script("window.probe.keyPaint = []; window.probe.keys = 0")
    for _ in range(30):
        page.type("7")
        time.sleep(0.03)
        page.type(Keys.BACKSPACE)
        time.sleep(0.03)
    page.last_line_is(LEVEL)
    time.sleep(0.3)  # Event Timing reports a key after its paint
    run.key_paint, run.keys = driver.execute_script(
        "return [window.probe.keyPaint, window.probe.keys]")
    page.type(Keys.TAB)
    page.expect(not driver.execute_script(textarea), "Tab stays in the terminal")
    # Tab on through the page: each control it reaches shows a ring of at least 2 px.
    seen = []
    for _ in range(40):
        focused = driver.execute_script(
            "const e = document.activeElement; const style = getComputedStyle(e);"
            "return e === document.body ? null : [e.outerHTML.slice(0, 60),"
            " style.outlineStyle !== 'none' ? parseFloat(style.outlineWidth) : 0]")
        if focused is None or focused[0] in [f for f, _ in seen]:
            break
        seen.append(focused)
        ActionChains(driver).send_keys(Keys.TAB).perform()
    unmarked = [f for f, width in seen if width < 2]
    page.expect(len(seen) >= 18 and not unmarked,
                f"controls reached by Tab: {len(seen)}, without a focus ring: {unmarked}")
    driver.execute_script("document.querySelector('.xterm-helper-textarea').focus()")
    ActionChains(driver).key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(Keys.SHIFT).perform()
    page.expect(not driver.execute_script(textarea), "Shift+Tab stays in the terminal")
    driver.execute_script("document.querySelector('.xterm-helper-textarea').focus()")
    page.type("1")
    # A digit as Android's Gboard types it, composed and then pressed: xterm.js sends it twice
    # (its issue #3600), and the page passes it on once.
    driver.execute_cdp_cmd("Input.imeSetComposition", {"text": "5", "selectionStart": 1,
                                                       "selectionEnd": 1})
    for kind in ("keyDown", "keyUp"):
        driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
            "type": kind, "key": "5", "code": "Digit5", "windowsVirtualKeyCode": 53,
            **({"text": "5"} if kind == "keyDown" else {})})
    page.type(Keys.ENTER)
    page.wait_for(lambda lines, problems: lines[-2:] == [LEVEL + "15", OPERATOR], "the operator")


def phone(driver, run):
    """A 360x740 touch phone: the keypad is on screen with the line being typed, and a game by
    taps, a right answer, a wrong one after Backspace, then n. Header and verdicts fit on one row
    each, every answer arrives once, and at 320 px nothing reaches past the screen's edge."""
    screen(driver, 360, 740, mobile=True)
    driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                           {"enabled": True, "maxTouchPoints": 5})
    try:
        page = Page(driver, run.base + "?numb=2")
        page.last_line_is(LEVEL)
        layout = driver.execute_script("""
          const keys = Array.from(document.querySelectorAll('#keypad button'), (key) => {
            const box = key.getBoundingClientRect();
            return [key.textContent, box.width, box.height, box.top, box.bottom];
          });
          const input = document.querySelector('.xterm-helper-textarea');
          const rows = document.querySelector('.xterm-rows');
          return { keys, keypad: !document.getElementById('keypad').hidden,
                   inputmode: input.getAttribute('inputmode'),
                   font: parseFloat(getComputedStyle(rows).fontSize),
                   width: document.documentElement.scrollWidth };""")
        page.expect(layout["keypad"] and len(layout["keys"]) == 16, "no keypad on a touch screen")
        small = [k for k in layout["keys"] if k[1] < 44 or k[2] < 44 or k[3] < 0 or k[4] > 740]
        page.expect(not small, f"keys under 44x44 px or off the screen: {small}")
        page.expect(layout["inputmode"] == "none", "the system keyboard would come up too")
        page.expect(layout["font"] >= 11, f"text of {layout['font']} px")
        page.expect(layout["width"] <= 360, f"the page is {layout['width']} px wide")
        page.tap("4", Keys.ENTER)
        page.last_line_is(OPERATOR)
        page.tap("-", Keys.ENTER)
        page.last_line_is(HARD)
        page.tap(Keys.ENTER)
        header = "Level=4,Operator=-,Hard=1,Disaplay=h,Number=2"
        page.wait_for(lambda lines, problems: problems == 1 and header in lines,
                      "the round's header on one row")
        run.tap_gaps.append(answer_problem(page, 0, 0.3, True, by=page.tap))
        driver.save_screenshot(run.shots["mid-round, 360x740"])
        check_axe(page, run, "the phone in mid-round")
        run.tap_gaps.append(answer_problem(page, 1, 0.6, False, edit=True, by=page.tap))
        page.last_line_is(CONTINUE)
        typed = driver.execute_script("""
          const cursor = document.querySelector('.xterm-cursor').getBoundingClientRect();
          const keypad = document.getElementById('keypad').getBoundingClientRect();
          return [cursor.top, cursor.bottom, keypad.top, keypad.bottom];""")
        page.expect(typed[0] >= 0 and typed[1] <= typed[2] and typed[3] <= 740,
                    f"the typed line is hidden: cursor and keypad at {typed}")
        driver.save_screenshot(run.shots["report, 360x740"])
        page.tap("n", Keys.ENTER)
        over = wait_until(driver, "return document.getElementById('over').textContent", "game over")
        page.expect(over == "Game over.", "no game over message")
        # The system keyboard on request: the keypad goes, and the setting stays in the fragment.
        page.touch("#keyboard")
        state = wait_until(driver, "return document.getElementById('keypad').hidden && ["
                           " document.querySelector('.xterm-helper-textarea')"
                           "  .getAttribute('inputmode'),"
                           " location.hash, location.search, document.getElementById('how').open]",
                           "the keypad to go")
        page.expect(state == [None, "#keypad=off", "?numb=2", False],
                    f"after System keyboard: inputmode, fragment, query, How to play open: {state}")
        screen(driver, 320, 640, mobile=True)
        time.sleep(0.3)
        overflow = driver.execute_script(
            "const boxes = Array.from(document.querySelectorAll('.xterm-screen, #keypad, #bar'),"
            " (e) => e.getBoundingClientRect().right);"
            "return Math.max(document.documentElement.scrollWidth, ...boxes) - 320")
        page.expect(overflow <= 0, f"at 320 px the page is {overflow} px wider than the screen")
    finally:
        driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def screen_reader(driver, run):
    """What a screen reader gets over one round: the live region gains each question, verdict
    and prompt once, and the accessibility tree holds the game's lines."""
    page = Page(driver, run.base + "?numb=2")
    for question in (LEVEL, OPERATOR, HARD):
        page.last_line_is(question)
        page.type(Keys.ENTER)
    answer_problem(page, 0, 0.1, True)
    check_axe(page, run, "the desktop page in mid-round")
    answer_problem(page, 1, 0.1, False)
    page.last_line_is(CONTINUE)
    spoken = wait_until(driver, "const s = window.probe.spoken;"
                        "return s.length && s[s.length - 1].endsWith(arguments[0]) && s",
                        "the prompt", CONTINUE)
    run.spoken = spoken
    pieces = [piece.split("\n") for piece in spoken]
    for what, test in [
            ("the questions", lambda lines: lines[-1] in (LEVEL, OPERATOR, HARD)),
            ("the problems", lambda lines: re.fullmatch(r"\d+[+-]\d+=", lines[-1])),
            ("a right verdict", lambda lines: any(l.endswith("=>Right.") for l in lines)),
            ("a wrong verdict", lambda lines: any("=>Wrong.\t(" in l for l in lines)),
            ("the report", lambda lines: any(l.startswith("score=") for l in lines)),
            ("the prompt", lambda lines: lines[-1] == CONTINUE)]:
        count = sum(1 for lines in pieces if test(lines))
        expected = {"the questions": 3, "the problems": 2}.get(what, 1)
        page.expect(count == expected, f"the live region said {what} {count} times: {spoken!r}")
    tree = driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
    names = [node.get("name", {}).get("value", "") for node in tree if not node.get("ignored")]
    page.expect(any("=>Wrong." in name for name in names) and
                any("=>Right." in name for name in names),
                "the accessibility tree names no verdict")
    page.type("n", Keys.ENTER)
    page.game_over()


def glyph(driver, run):
    """The full-width question mark is drawn, two cells wide, with every installed font that has
    it hidden from the browser: so by the page's own font."""
    Page(driver, run.base).last_line_is(LEVEL)
    drawn = driver.execute_async_script("""
      const done = arguments[arguments.length - 1];
      const terminal = getComputedStyle(document.querySelector('.xterm-rows')).fontFamily;
      const without = terminal.replace(/,\\s*"quarfel wide"/, '');
      document.fonts.load('20px "quarfel wide"', '\\uff1f').then(() => {
        const draw = (family, text) => {
          const canvas = document.createElement('canvas');
          canvas.width = 60;
          canvas.height = 40;
          const context = canvas.getContext('2d');
          context.font = `20px ${family}`;
          context.fillStyle = '#fff';
          context.fillText(text, 5, 30);
          return [canvas.toDataURL(), context.measureText(text).width];
        };
        done({ terminal: terminal !== without, wide: draw(terminal, '\\uff1f'),
               none: draw(terminal, '\\u0378'), cell: draw(terminal, 'W'),
               bare: draw(without, '\\uff1f'), bareNone: draw(without, '\\u0378') });
      });""")
    if not drawn["terminal"]:
        raise Failure("the terminal's fonts do not end with the page's own")
    if drawn["bare"][0] != drawn["bareNone"][0]:
        raise Failure("a font of the system draws U+FF1F: the test would not see a missing glyph")
    if drawn["wide"][0] == drawn["none"][0]:
        raise Failure("U+FF1F is drawn as a missing glyph")
    cell, wide = drawn["cell"][1], drawn["wide"][1]
    if not cell < wide <= 2 * cell:
        raise Failure(f"U+FF1F is {wide:.1f} px wide for cells of {cell:.1f} px")


def motion(driver, run):
    """No endless motion: with reduced motion the idle terminal does not change; otherwise the
    cursor blinks and then rests a few seconds after the last output."""
    def pictures():
        taken = []
        for _ in range(5):
            taken.append(driver.find_element("id", "terminal").screenshot_as_png)
            time.sleep(0.4)
        return taken

    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
        "features": [{"name": "prefers-reduced-motion", "value": "reduce"}]})
    try:
        page = Page(driver, run.base)
        page.last_line_is(LEVEL)
        page.expect(len(set(pictures())) == 1, "the terminal moves with reduced motion")
    finally:
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
    page = Page(driver, run.base)
    page.last_line_is(LEVEL)
    shown_at = time.monotonic()
    page.expect(len(set(pictures())) > 1, "the cursor does not blink")
    time.sleep(max(0, shown_at + 5.5 - time.monotonic()))
    page.expect(len(set(pictures())) == 1, "the cursor still blinks at rest")


def installable(driver, run):
    """Chromium finds the served page installable."""
    Page(driver, run.base).last_line_is(LEVEL)
    errors = None
    end = time.monotonic() + 10
    while errors != [] and time.monotonic() < end:
        errors = driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})["installabilityErrors"]
        time.sleep(0.2)
    if errors:
        raise Failure(f"installability errors: {errors}")


def offline(driver, run):
    """Once visited, the site plays with its server gone, with options not visited before; a new
    version of the site, once visited, replaces the copy kept for offline play."""
    folder = tempfile.mkdtemp()
    site = os.path.join(folder, "site")
    shutil.copytree(run.site, site)
    with socket.socket() as free:
        free.bind(("127.0.0.1", 0))
        port = free.getsockname()[1]
    server = subprocess.Popen([sys.executable, "-m", "http.server", "--bind", "127.0.0.1",
                               "--directory", site, str(port)],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    caches = ("const done = arguments[arguments.length - 1];"
              "caches.keys().then(done, () => done(null))")
    try:
        base = f"http://127.0.0.1:{port}/index.html"
        end = time.monotonic() + 10
        while True:
            try:
                socket.create_connection(("127.0.0.1", port), timeout=1).close()
                break
            except OSError:
                if time.monotonic() > end:
                    raise Failure("the site's server did not start")
                time.sleep(0.05)
        page = Page(driver, base + "?numb=3")
        page.last_line_is(LEVEL)
        wait_until(driver, "return !!navigator.serviceWorker.controller", "the service worker")
        first = driver.execute_async_script(caches)
        # The next build: another page, so another cache name in sw.js.
        with open(os.path.join(site, "index.html"), encoding="utf-8") as old:
            html = old.read()
        with open(os.path.join(site, "index.html"), "w", encoding="utf-8") as new:
            new.write(html.replace("<title>quarfel</title>", "<title>quarfel, new</title>", 1))
        with open(os.path.join(site, "sw.js"), encoding="utf-8") as old:
            worker = old.read()
        with open(os.path.join(site, "sw.js"), "w", encoding="utf-8") as new:
            new.write(re.sub(r"'quarfel-([0-9a-f]+)'", r"'quarfel-new-\1'", worker))
        page = Page(driver, base + "?numb=4")
        page.last_line_is(LEVEL)
        end = time.monotonic() + 10
        while True:
            now = driver.execute_async_script(caches)
            if len(first) == 1 and len(now) == 1 and now[0] == first[0].replace("-", "-new-", 1):
                break
            if time.monotonic() > end:
                raise Failure(f"the caches were {first}, and after a new version {now}")
            time.sleep(0.1)
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(folder, ignore_errors=True)
    page = Page(driver, base + "?disp=v&numb=1")
    page.expect(driver.title == "quarfel, new", f"offline, the page is {driver.title!r}")
    for question in (LEVEL, OPERATOR, HARD):
        page.last_line_is(question)
        page.type(Keys.ENTER)
    answer_problem(page, 0, 0.1, True)


def wait_until(driver, script, what, *args, timeout=10.0):
    """The first true value of a script in the page."""
    end = time.monotonic() + timeout
    while True:
        value = driver.execute_script(script, *args)
        if value:
            return value
        if time.monotonic() > end:
            raise Failure(f"waited {timeout} s for {what}")
        time.sleep(0.02)


def screen(driver, width, height, mobile=False):
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": width, "height": height, "deviceScaleFactor": 2 if mobile else 1,
        "mobile": mobile})


def check_axe(page, run, where):
    """axe-core's scan of the page finds nothing serious or critical."""
    if not page.driver.execute_script("return !!window.axe"):
        page.driver.execute_script(run.axe)
    found = page.driver.execute_async_script(
        "const done = arguments[arguments.length - 1];"
        "axe.run(document, { resultTypes: ['violations'] }).then((result) => done("
        " result.violations.map((v) => [v.id, v.impact, v.nodes.length, v.help])),"
        " (error) => done([['error', 'critical', 0, String(error)]]))")
    run.axe_found[where] = found
    bad = [v for v in found if v[1] in ("serious", "critical")]
    page.expect(not bad, f"axe-core on {where}: {bad}")


# Hides from Chromium every font that holds U+FF1F, so that only the page's own can draw it.
FONTS_CONF = """<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="no">/etc/fonts/fonts.conf</include>
  <selectfont>
    <rejectfont>
      <pattern><patelt name="charset"><charset><int>0xff1f</int></charset></patelt></pattern>
    </rejectfont>
  </selectfont>
</fontconfig>
"""


def serve(site):
    """Serves the site on a port of its own; gives the server and the page's address."""
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                             functools.partial(Quiet, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/index.html"


def start_chromium(profile):
    """Headless Chromium with the page's probe, its fonts without any that holds U+FF1F (the
    file is written in `profile`)."""
    fonts_conf = os.path.join(profile, "fonts.conf")
    with open(fonts_conf, "w") as out:
        out.write(FONTS_CONF)
    env = dict(os.environ, FONTCONFIG_FILE=fonts_conf)
    hidden = subprocess.run(["fc-list", ":charset=ff1f", "family"], env=env, capture_output=True,
                            text=True, check=True).stdout
    if hidden.strip():
        raise Failure(f"{fonts_conf} leaves fonts with U+FF1F: {hidden}")
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    # Without the networking flags Chromium's own connections fail on a closed network.
    for flag in ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", f"--user-data-dir={profile}", "--window-size=1280,800"]:
        options.add_argument(flag)
    options.set_capability("goog:loggingPrefs", {"browser": "SEVERE"})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver", env=env), options=options)
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": PROBE})
    return driver


def run_scenarios(driver, run, scenarios):
    """Plays each scenario, which fails on a Failure, on a Content-Security-Policy violation or
    on an error the page logged; gives the names of those that failed."""
    failed = []
    for scenario in scenarios:
        try:
            scenario(driver, run)
            violations = driver.execute_script("return window.probe && window.probe.violations")
            if violations:
                raise Failure("Content-Security-Policy violations:\n" + "\n".join(violations))
            errors = [entry["message"] for entry in driver.get_log("browser")]
            if errors:
                raise Failure("the page logged errors:\n" + "\n".join(errors))
            print(f"ok: {scenario.__name__}")
        except Failure as failure:
            print(f"FAILED: {scenario.__name__}: {failure}")
            failed.append(scenario.__name__)
    return failed


def shot_paths(screenshot):
    """The screenshots' paths: the one given, mid-round at 1280x800, and three beside it."""
    folder = os.path.dirname(os.path.abspath(screenshot))
    return {
        "mid-round, 1280x800": os.path.abspath(screenshot),
        "report, 1280x800": os.path.join(folder, "report.png"),
        "mid-round, 360x740": os.path.join(folder, "mid-round-phone.png"),
        "report, 360x740": os.path.join(folder, "report-phone.png"),
    }


def main():
    site, modules, screenshot = sys.argv[1:4]
    server, base = serve(site)
    profile = tempfile.mkdtemp()
    with open(os.path.join(modules, "axe-core", "axe.min.js")) as axe:
        axe_source = axe.read()
    with open(os.path.join(site, "index.html"), encoding="utf-8") as page_file:
        html = page_file.read()
    run = types.SimpleNamespace(
        base=base, site=site, shots=shot_paths(screenshot), first_questions=[], gaps=[],
        tap_gaps=[], axe=axe_source, axe_found={}, spoken=None, key_paint=None, keys=0,
        scripts=html.count("<script>"))
    scenarios = [whole_game, end_of_input, interrupt, wrong_option, hostile_address, from_disk,
                 keyboard, phone, screen_reader, glyph, motion, installable, offline]
    if sys.argv[4:]:  # scenarios named after the paths: those alone
        scenarios = [scenario for scenario in scenarios if scenario.__name__ in sys.argv[4:]]
    for path in run.shots.values():
        if os.path.exists(path):
            os.remove(path)
    driver = start_chromium(profile)
    try:
        failed = run_scenarios(driver, run, scenarios)
    finally:
        driver.quit()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)

    size = os.path.getsize(os.path.join(site, "index.html"))
    worker = os.path.getsize(os.path.join(site, "sw.js"))
    terminal = sum(os.path.getsize(os.path.join(modules, part)) for part in (
        "@xterm/xterm/lib/xterm.js", "@xterm/xterm/css/xterm.css",
        "@xterm/addon-fit/lib/addon-fit.js"))
    font = re.search(r"/\*! The full-width question mark.*?\}", html, re.S)
    font_data = re.search(r"url\(data:font/woff2;base64,([^)]*)\)", html)
    print("navigation to the first question: " +
          ", ".join(f"{ms / 1000:.3f} s" for ms in run.first_questions if ms is not None))
    print(f"site: {size + worker} bytes: index.html {size} ({size - terminal} without xterm.js, "
          f"its style and fit addon), sw.js {worker}")
    if font and font_data:
        print(f"the font: {len(font[0].encode())} bytes with its notice and licence, "
              f"{len(font_data[1])} of them the font in base64, "
              f"{100 * len(font[0].encode()) / (size + worker):.1f}% of the site")
    if run.key_paint is not None:
        worst = f"{max(run.key_paint):.0f} ms" if run.key_paint else "under 16 ms"
        print(f"key to paint (Event Timing) over {run.keys} keys: worst {worst}, "
              f"{len(run.key_paint)} at 16 ms or more")
    for name, gaps in [("keys", run.gaps), ("taps", run.tap_gaps)]:
        if gaps:
            print(f"largest gap between shown and in-page waits, {name}, over {len(gaps)} answers: "
                  f"{max(gaps) * 1000:.1f} ms")
    if run.spoken:
        print("the live region over one round of two problems, piece by piece:")
        for number, piece in enumerate(run.spoken, 1):
            print(f"  {number:2}| " + piece.replace("\n", "\n    | ").replace("\t", "\\t"))
    for where, found in run.axe_found.items():
        print(f"axe-core on {where}: " +
              (", ".join(f"{v[0]} ({v[1]}, {v[2]})" for v in found) or "no violations"))
    for what, path in run.shots.items():
        if os.path.exists(path):
            print(f"screenshot {what}: {path}")
    print(f"web: {len(scenarios) - len(failed)} passed, {len(failed)} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
