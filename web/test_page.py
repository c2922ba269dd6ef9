#!/usr/bin/python3
"""Plays the web build in headless Chromium through the keyboard, as a player would, and checks
what the terminal shows: setup, two rounds with right and wrong answers after real waits, the
reports and the adaptation between rounds, the continue prompt, the end of the game on `n`, on
Ctrl+D and on Ctrl+C, a new game, the usage text, the site opened from disk, and the page at
a phone's width.

    /usr/bin/python3 web/test_page.py SITE_DIR NODE_MODULES_DIR SCREENSHOT.png

Needs Debian's chromium, chromium-driver and python3-selenium. Also prints the figures for the
notes: time from navigation to the first question, the site's size with and without the
terminal library, and the largest gap between a shown answer time and the true wait.
"""
import functools
import http.server
import os
import re
import shutil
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
  const probe = window.probe = { firstQuestion: null, problems: [], armed: false };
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
    // The terminal's own changes only: the rest of the page may change before it has drawn.
    const inTerminal = (node) => (node.nodeType === 1 ? node : node.parentElement)?.closest('.xterm');
    if (!records.some((record) => inTerminal(record.target))) return;
    const now = performance.now();
    const lines = probe.rows();
    if (probe.firstQuestion === null && lines.some((l) => l.startsWith('Please select level')))
      probe.firstQuestion = now;
    if (probe.armed && unanswered(lines)) {
      probe.problems.push({ shown: now });
      probe.armed = false;
    }
  }).observe(document, { childList: true, subtree: true, characterData: true });
  addEventListener('keydown', (event) => {
    if (event.key !== 'Enter') return;
    const last = probe.problems[probe.problems.length - 1];
    if (last && last.enter === undefined) last.enter = performance.now();
    probe.armed = true;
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
TOLERANCE = 0.05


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


def answer_problem(page, index, wait, right, edit=False):
    """Waits for problem `index` of the page, answers it after `wait` seconds and checks the
    verdict; gives the gap between the shown time and the true wait."""
    lines_before = page.wait_for(lambda lines, problems: problems > index and lines,
                                 f"problem {index + 1}")
    x, op, y = read_problem(lines_before)
    result = x + y if op == "+" else x - y
    answer = result if right else result + 3
    time.sleep(wait)
    if edit:
        page.type("99", Keys.BACKSPACE, Keys.BACKSPACE)
    page.type(str(answer), Keys.ENTER)
    # The verdict comes with what follows it, the next problem or the report, in one write.
    lines = page.wait_for(
        lambda now, problems: (problems > index + 1 or now[-1] == CONTINUE) and now,
        f"the verdict on problem {index + 1}")
    answered = lines_before[-1] + str(answer)
    at = max((i for i, line in enumerate(lines[:-2]) if line == answered), default=None)
    page.expect(at is not None, f"no line {answered!r}")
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
            print(f"screenshot in mid-round: {os.path.abspath(screenshot)}")
        gaps.append(answer_problem(page, first_index + offset, wait, right, edit))
    lines = page.wait_for(lambda now, problems: now[-1] == CONTINUE and now, "the report")
    page.expect(lines[-len(report) - 1:] == [""] + report, "report")


def whole_game(driver, run):
    """Setup with one bad answer and defaults, two rounds of five, `n`, then a new game."""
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
               screenshot_at=2, screenshot=run.screenshot)
    page.type("y", Keys.ENTER)
    # 3 of 5 right: neither the digits nor the count change, the hardness goes up.
    page.wait_for(lambda now, problems: "Level=1,Operator=-,Hard=2,Disaplay=h,Number=5" in now,
                  "the second round")
    plan = [(0.3, True, False), (1.1, True, False), (0.25, True, False), (1.6, True, False),
            (0.9, True, False)]
    play_round(page, 5, plan, round_report(5, 0, 100, "king"), run.gaps)
    page.type("n", Keys.ENTER)
    page.game_over()
    # The focused New game button takes Enter.
    page.type(Keys.ENTER)
    page.wait_for(lambda lines, problems: lines == [LEVEL], "a new game")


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
    """A wrong option in the address gives the usage text."""
    page = Page(driver, run.base + "?numb=0")
    page.game_over()
    page.expect(page.rows() == USAGE, "usage text")


def from_disk(driver, run):
    """The site is one file that plays when opened straight from disk, without a server."""
    page = Page(driver, "file://" + os.path.abspath(run.site) + "/index.html?numb=1")
    page.last_line_is(LEVEL)
    for question in (OPERATOR, HARD):
        page.type(Keys.ENTER)
        page.last_line_is(question)
    page.type(Keys.ENTER)
    answer_problem(page, 0, 0.1, True)


def phone(driver, run):
    """At a phone's width nothing reaches past the screen's edge."""
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": 360, "height": 740, "deviceScaleFactor": 2, "mobile": True})
    try:
        page = Page(driver, run.base + "?disp=v")
        page.last_line_is(LEVEL)
        overflow = driver.execute_script(
            "const screen = document.querySelector('.xterm-screen').getBoundingClientRect();"
            "return Math.max(document.documentElement.scrollWidth, screen.right) - 360")
        page.expect(overflow <= 0, f"the page is {overflow} px wider than the phone")
    finally:
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def start(site):
    """Serves `site` on a free port and starts headless Chromium with the probe in every page;
    gives the site's address, the driver and a function that stops both."""
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                             functools.partial(Quiet, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = f"http://127.0.0.1:{server.server_address[1]}/index.html"

    profile = tempfile.mkdtemp()
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    # Without the networking flags Chromium's own connections fail on a closed network.
    for flag in ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", f"--user-data-dir={profile}", "--window-size=1000,800"]:
        options.add_argument(flag)
    options.set_capability("goog:loggingPrefs", {"browser": "SEVERE"})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": PROBE})

    def stop():
        driver.quit()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    return base, driver, stop


def run_scenarios(driver, run, scenarios):
    """Plays each scenario, which fails on a Failure or on an error the page logged; gives the
    names of those that failed."""
    failed = []
    for scenario in scenarios:
        try:
            scenario(driver, run)
            errors = [entry["message"] for entry in driver.get_log("browser")]
            if errors:
                raise Failure("the page logged errors:\n" + "\n".join(errors))
            print(f"ok: {scenario.__name__}")
        except Failure as failure:
            print(f"FAILED: {scenario.__name__}: {failure}")
            failed.append(scenario.__name__)
    return failed


def main():
    site, modules, screenshot = sys.argv[1:4]
    base, driver, stop = start(site)
    run = types.SimpleNamespace(base=base, site=site, screenshot=screenshot, first_questions=[],
                                gaps=[])
    scenarios = [whole_game, end_of_input, interrupt, wrong_option, from_disk, phone]
    try:
        failed = run_scenarios(driver, run, scenarios)
    finally:
        stop()

    html = os.path.getsize(os.path.join(site, "index.html"))
    terminal = sum(os.path.getsize(os.path.join(modules, part)) for part in (
        "@xterm/xterm/lib/xterm.js", "@xterm/xterm/css/xterm.css",
        "@xterm/addon-fit/lib/addon-fit.js"))
    print("navigation to the first question: " +
          ", ".join(f"{ms / 1000:.3f} s" for ms in run.first_questions if ms is not None))
    print(f"site: {html} bytes in one file, {html - terminal} without xterm.js, its style and "
          "fit addon")
    if run.gaps:
        print(f"largest gap between shown and true waits over {len(run.gaps)} answers: "
              f"{max(run.gaps) * 1000:.1f} ms")
    print(f"web: {len(scenarios) - len(failed)} passed, {len(failed)} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
