#!/usr/bin/python3
"""Plays the web build in headless Chromium and checks its Progress section: rounds played are
kept across reloads, newest first, with the figures of the reports on screen; rounds that input
ended or Ctrl+C stopped are not; output read in chunks of any size; rounds from two tabs at
once; the chart's points, the summary, the bound of 10,000 rounds, Forget, the CSV as
downloaded, stored data that cannot be read, a browser that refuses storage, the page opened
from disk, the section at a phone's width, with the keypad up and without, and at a desktop's,
and Tab through its buttons. Like web/test_page.py, it fails on any Content-Security-Policy
violation or error of the page.

    /usr/bin/python3 web/test_progress.py SITE_DIR SCREENSHOT_DIR [SCENARIO...]

Needs what web/test_page.py needs, and shares its browser and its way of playing.
"""
import datetime
import json
import os
import re
import shutil
import sys
import tempfile
import time
import types

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from test_page import CONTINUE, HARD, LEVEL, OPERATOR, PROBE, Failure, Page, answer_problem, \
    play_round, round_report, run_scenarios, serve, start_chromium

KEY = "quarfel-progress"
ASIDE = "quarfel-progress-unread"
HEADER = re.compile(r"Level=(\d+),Operator=([+-]),Hard=(\d+),Disaplay=[hv],Number=(\d+)")
CSV_HEADER = "when,digits,operator,hard,problems,right,wrong,overtime,mark"
# (wait in seconds, answer right, typed with Backspace edits) for rounds of two problems
HALF = [(0.05, True, False), (0.05, False, False)]
ALL = [(0.05, True, False), (0.05, True, False)]

ROWS = """return Array.from(document.querySelectorAll('#progress-body tr'), (tr) =>
  [tr.querySelector('time').dateTime,
   ...Array.from(tr.cells).slice(1).map((td) => td.textContent)]);"""


def open_page(driver, url, stored=None):
    """The page at `url`, its site's storage first cleared and given `stored` under KEY."""
    driver.get(url)
    driver.execute_script("localStorage.clear(); if (arguments[0] !== null) "
                          "localStorage.setItem(arguments[1], arguments[0]);", stored, KEY)
    driver.get("about:blank")  # else an address with a fragment would not load the page again
    return Page(driver, url)


def stored_rounds(rounds):
    return json.dumps({"version": 1, "rounds": rounds})


def table(page):
    """The table's rows as (time in ms, digits, operator, hard, problems, right, wrong,
    overtime, mark), top first."""
    rows = []
    for when, *cells in page.driver.execute_script(ROWS):
        moment = datetime.datetime.fromisoformat(when.replace("Z", "+00:00"))
        operator = {"+": "+", "\u2212": "-"}[cells[1]]
        rows.append((round(moment.timestamp() * 1000), int(cells[0]), operator,
                     *(int(cell) for cell in cells[2:])))
    return rows


def loaded(driver):
    """Seconds from the page's navigation to the end of its DOMContentLoaded handlers."""
    return driver.execute_script("const n = performance.getEntriesByType('navigation')[0];"
                                 "return (n.domContentLoadedEventEnd - n.startTime) / 1000")


def figures(rows):
    """The rows without their times."""
    return [row[1:] for row in rows]


def text(page, element):
    return page.driver.execute_script(f"return document.getElementById('{element}').textContent")


def chart_points(page):
    """Points and lines of the chart, per series."""
    return page.driver.execute_script("""
      const count = (selector, part) => Array.from(document.querySelectorAll(selector),
        (path) => path.getAttribute('d').split(part).length - 1).reduce((a, b) => a + b, 0);
      return { mark: count('.chart-mark-points', 'h0'), level: count('.chart-level-points', 'h0'),
        lines: document.querySelectorAll('.chart-mark-line, .chart-level-line').length };""")


def setup(page):
    """Takes the default answers of the setup questions."""
    for question in (LEVEL, OPERATOR, HARD):
        page.last_line_is(question)
        page.type(Keys.ENTER)


def round_on_screen(page):
    """The figures of the last round on screen: its header and its report."""
    lines = page.wait_for(lambda now, problems: now[-1] == CONTINUE and now, "the report")
    at = max(i for i, line in enumerate(lines) if HEADER.fullmatch(line))
    header = HEADER.fullmatch(lines[at])
    report = lines.index("right   wrong   overtime", at)
    counts = re.fullmatch(r"(\d+) +(\d+) +(\d+)", lines[report + 2])
    score = re.fullmatch(r"score=(\d+) +\w+", lines[report + 4])
    page.expect(counts and score, "a report")
    return (int(header[1]), header[2], int(header[3]), int(header[4]),
            *(int(n) for n in counts.groups()), int(score[1]))


def play(page, first_index, plan, report, run):
    play_round(page, first_index, plan, report, run.gaps)
    return round_on_screen(page)


def check_rows(page, expected, since, what):
    """The table holds `expected` figures, top first, played since `since` (ms)."""
    rows = table(page)
    page.expect(figures(rows) == expected, f"{what}: the table holds {figures(rows)}, "
                f"not {expected}")
    now = time.time() * 1000
    page.expect(all(since - 1000 <= row[0] <= now + 1000 for row in rows),
                f"{what}: times {[row[0] for row in rows]} not between {since} and {now}")
    points = chart_points(page)
    page.expect(points["mark"] == len(rows) and points["level"] == len(rows) and
                points["lines"] == (2 if len(rows) >= 10 else 0),
                f"{what}: the chart has {points} for {len(rows)} rounds")


def rounds_kept(driver, run):
    """Two rounds in one game give two rows, which a reload keeps; a third comes on top."""
    since = time.time() * 1000
    page = open_page(driver, run.base + "?numb=2")
    run.loaded_empty = loaded(driver)
    page.expect(text(page, "progress-summary").startswith("No rounds yet"), "the empty section")
    setup(page)
    first = play(page, 0, HALF, round_report(1, 1, 50, "low"), run)
    page.type("y", Keys.ENTER)
    second = play(page, 2, ALL, round_report(2, 0, 100, "king"), run)
    page.type("n", Keys.ENTER)
    page.game_over()
    check_rows(page, [second, first], since, "after two rounds")
    page.expect(first[:4] == (1, "+", 1, 2) and second[:4] == (1, "+", 2, 2),
                f"the headers read {first[:4]} and {second[:4]}")
    page = Page(driver, run.base + "?numb=2")
    check_rows(page, [second, first], since, "after a reload")
    summary = text(page, "progress-summary")
    page.expect(re.fullmatch(r"2 rounds since .+; best mark 100; highest level 1", summary),
                f"summary {summary!r}")
    setup(page)
    third = play(page, 0, ALL, round_report(2, 0, 100, "king"), run)
    check_rows(page, [third, second, first], since, "after one more round")


def unfinished_rounds(driver, run):
    """A round that input ended or Ctrl+C stopped adds no row; end of input after a whole round,
    at the continue prompt, keeps that round."""
    def ctrl_d(page):
        page.ctrl("d")

    def digits_then_ctrl_d(page):
        page.type("7")
        page.ctrl("d")
        page.ctrl("d")

    def ctrl_c(page):
        page.ctrl("c")

    # (what, answers typed before it, what ends the input, rows it leaves)
    cases = [("Ctrl+D on an empty line mid-round", 1, ctrl_d, 0),
             ("digits then Ctrl+D twice mid-round", 1, digits_then_ctrl_d, 0),
             ("Ctrl+D before any answer", 0, ctrl_d, 0),
             ("Ctrl+C mid-round", 1, ctrl_c, 0),
             ("Ctrl+D at the continue prompt", 2, ctrl_d, 1)]
    for what, answers, stop, rows in cases:
        page = open_page(driver, run.base + "?numb=2")
        setup(page)
        for index in range(answers):
            answer_problem(page, index, 0.05, True)
        if answers == 2:
            round_on_screen(page)
        else:
            page.wait_for(lambda lines, problems: problems > answers, "the next problem")
        stop(page)
        page.game_over()
        if stop is not ctrl_c:
            round_on_screen(page)  # the report of the round, answered or not
        found = len(table(page))
        page.expect(found == rows, f"{what}: {found} rows, not {rows}")
        page = Page(driver, run.base + "?numb=2")
        page.expect(len(table(page)) == rows, f"{what}: after a reload, {len(table(page))} rows")


def split_output(driver, run):
    """The program's output is read whatever its chunks, and only a whole round with its
    header counts."""
    header = "Please select Hard([1]-60):Level=3,Operator=-,Hard=7,Disaplay=v,Number=2\n"
    report = ("Time used = 0.52\t=>Wrong.\t(-3)\n\nright\twrong\tovertime \n" + "-" * 33 +
              " \n1\t1\t0 \n\nscore=50\tlow\n\nContinue this game\uff1f([y]/n)\n")
    row = (3, "-", 7, 2, 1, 1, 0, 50)
    # (what, the program's output, null where the game ends, chunk size or 0 for one chunk,
    # rows expected)
    cases = [("one chunk", [header + report], 0, [row]),
             ("a character at a time", [header + report], 1, [row]),
             ("seven at a time", [header + report], 7, [row]),
             ("CR LF line ends", [(header + report).replace("\n", "\r\n")], 3, [row]),
             ("a long line before", ["7" * 1000000 + header + report], 0, [row]),
             ("no header", [report], 0, []),
             ("the game ended before the report", [header, None, report], 0, []),
             ("counts that do not add up", [header + report.replace("1\t1\t0", "1\t2\t0")], 0,
              []),
             ("no empty line before the score",
              [header + report.replace(" \n\nscore", " \nscore")], 0, [])]
    page = open_page(driver, run.base)
    for what, output, size, rows in cases:
        driver.execute_script("""
          const [output, size] = arguments;
          localStorage.clear();
          Progress.gameStarted();
          for (const piece of output) {
            if (piece === null) Progress.gameEnded();
            else for (const chunk of size ? piece.match(new RegExp(`[^]{1,${size}}`, 'g')) : [piece])
              Progress.output(chunk);
          }
          Progress.gameEnded();""", output, size)
        kept = driver.execute_script(f"return localStorage.getItem('{KEY}')")
        found = [tuple(r[1:]) for r in json.loads(kept)["rounds"]] if kept else []
        page.expect(found == rows, f"{what}: {found} stored, not {rows}")


def two_tabs(driver, run):
    """Rounds finished in two tabs of the page are all kept, and each tab shows the other's."""
    page = open_page(driver, run.base + "?numb=1")
    first = driver.current_window_handle
    driver.switch_to.new_window("tab")
    try:
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": PROBE})
        other = Page(driver, run.base + "?numb=1")
        setup(other)
        answer_problem(other, 0, 0.05, True)
        theirs = round_on_screen(other)
        driver.switch_to.window(first)
        page.wait_for(lambda lines, problems: len(table(page)) == 1, "the other tab's round")
        setup(page)
        answer_problem(page, 0, 0.05, False)
        mine = round_on_screen(page)
        page.expect(figures(table(page)) == [mine, theirs], f"{figures(table(page))}")
    finally:
        for handle in driver.window_handles:
            if handle != first:
                driver.switch_to.window(handle)
                driver.close()
        driver.switch_to.window(first)


def chart_and_bound(driver, run):
    """Stored rounds load with their summary and chart; at 10,000 the oldest makes way."""
    day = 86400000
    start_ms = int(datetime.datetime(2025, 3, 3, 9, 30).timestamp() * 1000)
    rounds = [[start_ms + i * day, 1 + i // 3, "+-"[i % 2], 1 + i, 10, 10 - i % 4, i % 4, 0,
               100 - 10 * (i % 4)] for i in range(12)]
    page = open_page(driver, run.base, stored_rounds(rounds))
    check_rows(page, figures(reversed([tuple(r) for r in rounds])), start_ms, "12 stored rounds")
    summary = text(page, "progress-summary")
    page.expect(re.fullmatch(r"12 rounds since (3 March 2025|March 3, 2025); best mark 100; "
                             r"highest level 4", summary), f"summary {summary!r}")

    many = [[start_ms + i * 60000, 1 + i % 18, "+", 1, 10, 5, 5, 0, 50] for i in range(10000)]
    page = open_page(driver, run.base + "?numb=2", stored_rounds(many))
    run.loaded_10000 = loaded(driver)
    # The table starts with the latest 100 rows, and shows 100 more at a time.
    rows = table(page)
    caption = text(page, "progress-caption")
    page.expect(figures(rows) == figures(reversed([tuple(r) for r in many[-100:]])) and
                caption == "Rounds, newest first: the latest 100 of 10,000",
                f"{len(rows)} rows of 10,000 stored, under {caption!r}")
    more = driver.find_element(By.ID, "progress-more")
    page.expect(more.text == "Show 100 older rounds", f"the button reads {more.text!r}")
    more.click()
    page.expect(figures(table(page)) == figures(reversed([tuple(r) for r in many[-200:]])),
                "Show 100 older rounds")
    driver.find_element(By.ID, "terminal").click()
    setup(page)
    newest = play(page, 0, ALL, round_report(2, 0, 100, "king"), run)
    page.expect(figures(table(page)[:1]) == [newest], "the round played is not on top")
    kept = json.loads(driver.execute_script(f"return localStorage.getItem('{KEY}')"))
    page.expect(len(kept["rounds"]) == 10000 and kept["rounds"][0] == many[1] and
                tuple(kept["rounds"][-1][1:]) == newest,
                "storage does not hold the newest 10,000, oldest first")
    points = chart_points(page)
    page.expect(points["mark"] == 10000 and points["level"] == 10000 and points["lines"] == 2,
                f"the chart of 10,000 rounds has {points}")


def forget(driver, run):
    """Forget asks first; Keep keeps, Forget them forgets, and a reload finds nothing."""
    rounds = [[1765800000000 + i, 2, "-", 3, 5, 4, 1, 0, 80] for i in range(3)]
    page = open_page(driver, run.base, stored_rounds(rounds))
    button = lambda id: driver.find_element(By.ID, id)  # noqa: E731
    button("progress-forget").click()
    page.expect(button("progress-confirm").is_displayed(), "no confirmation")
    focused = driver.execute_script("return document.activeElement.id")
    page.expect(focused == "progress-forget-no", f"the confirmation focuses {focused!r}")
    button("progress-forget-no").click()
    page.expect(not button("progress-confirm").is_displayed() and len(table(page)) == 3,
                "Keep them did not keep the rows")
    button("progress-forget").click()
    page.type(Keys.ESCAPE)
    page.expect(not button("progress-confirm").is_displayed(), "Escape left the confirmation")
    button("progress-forget").click()
    button("progress-forget-yes").click()
    page.expect(table(page) == [] and
                text(page, "progress-notice") == "Your progress is forgotten.",
                "Forget them did not forget")
    page = Page(driver, run.base)
    page.expect(table(page) == [] and not button("progress-forget").is_enabled() and
                not button("progress-csv").is_enabled(), "after a reload")
    page.expect(driver.execute_script(f"return localStorage.getItem('{KEY}')") is None,
                "the storage still holds rounds")


def csv(driver, run):
    """Save as CSV downloads a header line and one line per row of the table, top first."""
    rounds = [[int(datetime.datetime(2026, 1, 2, 3, 4, 5).timestamp() * 1000), 1, "+", 1, 10, 8,
               1, 1, 85],
              [int(datetime.datetime(2026, 11, 12, 13, 14, 15).timestamp() * 1000), 12, "-", 61,
               11, 0, 11, 0, 0]]
    page = open_page(driver, run.base, stored_rounds(rounds))
    folder = tempfile.mkdtemp()
    try:
        driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                               {"behavior": "allow", "downloadPath": folder})
        driver.find_element(By.ID, "progress-csv").click()
        path = os.path.join(folder, "quarfel-progress.csv")
        end = time.monotonic() + 10
        while not os.path.exists(path):
            if time.monotonic() > end:
                raise Failure(f"no download; the folder holds {os.listdir(folder)}")
            time.sleep(0.05)
        with open(path, "rb") as file:
            data = file.read()
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    lines = [CSV_HEADER]
    for row in table(page):
        when = datetime.datetime.fromtimestamp(row[0] / 1000).strftime("%Y-%m-%d %H:%M:%S")
        lines.append(",".join([when, *(str(cell) for cell in row[1:])]))
    expected = ("\r\n".join(lines) + "\r\n").encode()
    page.expect(data == expected, f"the CSV holds {data!r}, not {expected!r}")
    page.expect(b"2026-11-12 13:14:15,12,-,61,11,0,11,0,0\r\n" in data, "the CSV's first row")


def unreadable(driver, run):
    """Stored data this page cannot read is set aside, with a notice, and the game plays."""
    cases = [("not JSON", '{"version":1,"rounds":[[1,'),
             ("JSON null", "null"),
             ("a later version", '{"version":2,"rounds":[]}'),
             ("an unknown operator", '{"version":1,"rounds":[[0,1,"*",1,2,1,1,0,50]]}'),
             ("counts that do not add up", '{"version":1,"rounds":[[0,1,"+",1,2,2,1,0,50]]}'),
             ("a mark over 100", '{"version":1,"rounds":[[0,1,"+",1,2,2,0,0,101]]}')]
    for index, (what, stored) in enumerate(cases):
        page = open_page(driver, run.base + "?numb=1", stored)
        notice = text(page, "progress-notice")
        page.expect("could not be read" in notice, f"{what}: the notice reads {notice!r}")
        aside = driver.execute_script(f"return localStorage.getItem('{ASIDE}')")
        page.expect(aside == stored, f"{what}: {aside!r} set aside")
        page.expect(table(page) == [], f"{what}: rows shown")
        setup(page)
        if index:
            page.wait_for(lambda lines, problems: problems == 1, f"{what}: problem 1")
            continue
        answer_problem(page, 0, 0.05, True)
        newest = round_on_screen(page)
        page.expect(figures(table(page)) == [newest], f"{what}: the round played is not shown")
        kept = json.loads(driver.execute_script(f"return localStorage.getItem('{KEY}')"))
        page.expect(kept["version"] == 1 and [r[1:] for r in kept["rounds"]] == [list(newest)],
                    f"{what}: storage holds {kept}")


def storage_refused(driver, run):
    """Where the browser refuses storage the section says progress is not kept, and the game
    plays, its rounds shown until the page closes."""
    cases = [("localStorage throws", "Object.defineProperty(window, 'localStorage', { get() {"
              " throw new DOMException('refused', 'SecurityError'); } });"),
             ("writes throw", "Storage.prototype.setItem = function () {"
              " throw new DOMException('full', 'QuotaExceededError'); };")]
    for what, script in cases:
        open_page(driver, run.base)
        added = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": script})
        try:
            page = Page(driver, run.base + "?numb=1")
            kept = text(page, "progress-kept")
            page.expect("progress is not kept" in kept, f"{what}: the section says {kept!r}")
            setup(page)
            answer_problem(page, 0, 0.05, True)
            newest = round_on_screen(page)
            page.expect(figures(table(page)) == [newest], f"{what}: the round is not shown")
        finally:
            driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                   {"identifier": added["identifier"]})


def from_disk(driver, run):
    """Opened from disk, the page keeps its rounds too."""
    url = "file://" + os.path.abspath(run.site) + "/index.html?numb=1"
    page = open_page(driver, url)
    setup(page)
    answer_problem(page, 0, 0.05, False)
    newest = round_on_screen(page)
    page = Page(driver, url)
    page.expect(figures(table(page)) == [newest], "the round played is not kept")


def widths(driver, run):
    """At a phone's width the section, its chart and its table fit, with the keypad up as without
    it: the page then scrolls down to the section below the keys, and nothing is cut off.
    Screenshots at a phone's width, with and without the keypad, and a desktop's."""
    day = 86400000
    # Across a new year: dates of another year than this one show it, and take more room.
    start_ms = int(datetime.datetime(2025, 12, 27, 18, 5).timestamp() * 1000)
    level = [1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6]
    mark = [60, 80, 90, 50, 70, 90, 60, 80, 100, 70, 80, 90, 60, 100]
    rounds = []
    for i in range(14):
        right = mark[i] // 10
        rounds.append([start_ms + i * day // 2, level[i], "+", 1 + i % 3, 10, right, 10 - right,
                       0, mark[i]])
    open_page(driver, run.base, stored_rounds(rounds))
    # (width, height, a phone's screen, the page's setting in the fragment, screenshot's name)
    cases = [(360, 740, True, "", "progress-360x740"),
             (360, 740, True, "#keypad=on", "progress-360x740-keypad"),
             (1280, 800, False, "", "progress-1280x800")]
    for width, height, mobile, fragment, name in cases:
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": width, "height": height, "deviceScaleFactor": 1,
                                "mobile": mobile})
        try:
            driver.get("about:blank")  # a page of its own, not a move within the last one
            page = Page(driver, run.base + fragment)
            keypad = not driver.find_element(By.ID, "keypad").get_attribute("hidden")
            page.expect(keypad == bool(fragment), f"{name}: the keypad shows: {keypad}")
            overflow = driver.execute_script("""
              const right = (selector) =>
                document.querySelector(selector).getBoundingClientRect().right;
              const box = document.getElementById('progress-rows');
              return { page: document.documentElement.scrollWidth, section: right('#progress'),
                chart: right('#progress-chart svg'), table: right('#progress-table'),
                scrolls: box.scrollWidth - box.clientWidth };""")
            if width == 360:
                page.expect(max(overflow["page"], overflow["section"], overflow["chart"],
                                overflow["table"]) <= 360 and overflow["scrolls"] <= 0,
                            f"{name}: at 360 px wide: {overflow}")
            section = driver.find_element(By.ID, "progress")
            driver.execute_script("arguments[0].scrollIntoView()", section)
            if keypad:
                # The keys fill the first screen with the terminal; the section follows them,
                # and scrolling brings it up whole, from its heading to its last row.
                placed = driver.execute_script("""
                  const box = (id) => document.getElementById(id).getBoundingClientRect();
                  return { keypad: box('keypad').bottom, top: box('progress').top,
                    heading: box('progress-title').top, rows: box('progress-rows').bottom,
                    scrolled: scrollY, scrollable: document.documentElement.scrollHeight };""")
                page.expect(placed["scrolled"] > 0 and placed["scrollable"] > height and
                            placed["keypad"] <= placed["top"] and
                            0 <= placed["heading"] < height and placed["rows"] > height,
                            f"{name}: the section below the keypad: {placed}")
                path = os.path.join(run.screenshots, f"{name}-screen.png")
                driver.save_screenshot(path)
                print(f"screenshot of the screen scrolled to the section, {name[9:]}: "
                      f"{os.path.abspath(path)}")
            path = os.path.join(run.screenshots, f"{name}.png")
            section.screenshot(path)
            print(f"screenshot of the section, {name[9:]}: {os.path.abspath(path)}")
        finally:
            driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def keyboard(driver, run):
    """With the keypad up on a phone's screen, Tab from the terminal passes the page's buttons,
    the keypad's, then the section's, in that order, and every one shows its focus; the
    confirmation of Forget takes the keyboard too."""
    rounds = [[1765800000000 + i * 60000, 2, "-", 3, 5, 4, 1, 0, 80] for i in range(150)]
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": 360, "height": 740, "deviceScaleFactor": 1, "mobile": True})
    try:
        page = open_page(driver, run.base + "#keypad=on", stored_rounds(rounds))
        page.last_line_is(LEVEL)
        focused = """const e = document.activeElement; const style = getComputedStyle(e);
          return e === document.body ? null : [e.id || e.dataset.key || e.tagName.toLowerCase(),
            style.outlineStyle !== 'none' ? parseFloat(style.outlineWidth) : 0]"""
        start = driver.execute_script(focused)
        page.expect(start and start[0] == "textarea", f"the terminal is not focused but {start}")
        seen = []
        for _ in range(40):
            ActionChains(driver).send_keys(Keys.TAB).perform()
            now = driver.execute_script(focused)
            if now is None or now in seen:
                break
            seen.append(now)
        names = [name for name, _ in seen]
        keys = ["7", "8", "9", "Backspace", "4", "5", "6", "-", "1", "2", "3", "+", "y", "0", "n",
                "Enter"]
        expected = ["keyboard", *keys, "progress-csv", "progress-forget", "progress-more",
                    "summary"]
        page.expect(names == expected, f"Tab reached {names}, not {expected}")
        unmarked = [name for name, width in seen if width < 2]
        page.expect(not unmarked, f"without a focus ring: {unmarked}")
        driver.execute_script("document.getElementById('progress-forget').focus()")
        ActionChains(driver).send_keys(Keys.ENTER).perform()
        now = driver.execute_script(focused)
        page.expect(now and now[0] == "progress-forget-no" and now[1] >= 2,
                    f"the confirmation focuses {now}")
        ActionChains(driver).key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(Keys.SHIFT).perform()
        now = driver.execute_script(focused)
        page.expect(now and now[0] == "progress-forget-yes" and now[1] >= 2,
                    f"Shift+Tab in the confirmation reaches {now}")
        ActionChains(driver).send_keys(Keys.ESCAPE).perform()
        now = driver.execute_script(focused)
        page.expect(now and now[0] == "progress-forget" and
                    not driver.find_element(By.ID, "progress-confirm").is_displayed() and
                    len(table(page)) == 100, f"after Escape: {now}")
    finally:
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def main():
    site, screenshots = sys.argv[1:3]
    os.makedirs(screenshots, exist_ok=True)
    server, base = serve(site)
    profile = tempfile.mkdtemp()
    run = types.SimpleNamespace(base=base, site=site, screenshots=screenshots, gaps=[],
                                loaded_empty=None, loaded_10000=None)
    scenarios = [rounds_kept, unfinished_rounds, split_output, two_tabs, chart_and_bound, forget,
                 csv, unreadable, storage_refused, from_disk, widths, keyboard]
    if sys.argv[3:]:  # scenarios named after the paths: those alone
        scenarios = [scenario for scenario in scenarios if scenario.__name__ in sys.argv[3:]]
    try:
        driver = start_chromium(profile)
        try:
            failed = run_scenarios(driver, run, scenarios)
        finally:
            driver.quit()
    finally:
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    if run.loaded_empty is not None and run.loaded_10000 is not None:
        print(f"navigation to the end of DOMContentLoaded: {run.loaded_empty:.3f} s with no "
              f"rounds stored, {run.loaded_10000:.3f} s with 10,000")
    print(f"progress: {len(scenarios) - len(failed)} passed, {len(failed)} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
