"""The Progress section in headless Chromium: rounds played are kept across reloads, newest
first, with the figures of the reports on screen; rounds that input ended or Ctrl+C stopped are
not; output read in chunks of any size; rounds from two tabs at once; the chart's points, the
summary, the bound of 10,000 rounds, Forget, the CSV as downloaded, stored data that cannot be
read, a browser that refuses storage, the page opened from disk, the section at a phone's width
with DejaVu Sans alone and with Liberation Sans, with the keypad up and without, and at a
desktop's, and Tab through its buttons."""

import datetime
import json
import os
import pathlib
import re
import shutil
import time

import pytest
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from web.tests.support.failure import PROGRESS, TEXTS, check
from web.tests.support.page import PROBE, Page, emulate
from web.tests.support.site import wait
from web.tests.support.texts import (
    CONTINUE,
    HARD,
    LEVEL,
    REPORT_HEAD,
    TEXTS as PROGRAM_TEXTS,
    fill,
    header,
    pattern,
    report,
    verdict,
)

pytestmark = pytest.mark.rule(PROGRESS)

SOURCE = pathlib.Path(__file__).resolve().parents[1] / "site"
KEY = "quarfel-progress"
ASIDE = "quarfel-progress-unread"
HEADER = re.compile(pattern("header"))
REPORT = re.compile(re.escape(REPORT_HEAD) + pattern("counts") + r"\n\n" + pattern("score") + r"\n")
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
    driver.execute_script(
        "localStorage.clear(); if (arguments[0] !== null) "
        "localStorage.setItem(arguments[1], arguments[0]);",
        stored,
        KEY,
    )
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
        rows.append(
            (
                round(moment.timestamp() * 1000),
                int(cells[0]),
                operator,
                *(int(cell) for cell in cells[2:]),
            )
        )
    return rows


def loaded(driver):
    """Seconds from the page's navigation to the end of its DOMContentLoaded handlers."""
    return driver.execute_script(
        "const n = performance.getEntriesByType('navigation')[0];"
        "return (n.domContentLoadedEventEnd - n.startTime) / 1000"
    )


def figures(rows):
    """The rows without their times."""
    return [row[1:] for row in rows]


def text(page, element):
    return page.driver.execute_script(f"return document.getElementById('{element}').textContent")


def chart_points(page):
    """Points and lines of the chart, per series."""
    return page.driver.execute_script(
        """
      const count = (selector, part) => Array.from(document.querySelectorAll(selector),
        (path) => path.getAttribute('d').split(part).length - 1).reduce((a, b) => a + b, 0);
      return { mark: count('.chart-mark-points', 'h0'), level: count('.chart-level-points', 'h0'),
        lines: document.querySelectorAll('.chart-mark-line, .chart-level-line').length };"""
    )


def round_on_screen(page):
    """The figures of the last round on screen: its header and its report."""
    # The prompt ends the output, or the line end the program writes as it ends after it.
    text = page.wait_for(
        lambda now, problems: CONTINUE in now[-len(CONTINUE) - 1 :] and now,
        "the report",
        CONTINUE,
    )
    headers = list(HEADER.finditer(text))
    page.expect(headers, "a round's header", expected=PROGRAM_TEXTS["header"], rule=TEXTS)
    counts = REPORT.search(text, headers[-1].end())
    page.expect(counts, "the round's report", expected=REPORT.pattern, rule=TEXTS)
    found = headers[-1].groupdict() | counts.groupdict()
    return (
        int(found["level"]),
        found["operator"],
        *(int(found[name]) for name in ("hard", "number", "right", "wrong", "overtime", "mark")),
    )


def play(page, first_index, plan):
    page.round(first_index, plan)
    return round_on_screen(page)


def check_rows(page, expected, since, what):
    """The table holds `expected` figures, top first, played since `since` (ms)."""
    rows = table(page)
    page.expect(
        figures(rows) == expected,
        f"{what}: the table",
        expected=expected,
        shown=figures(rows),
        rule=PROGRESS,
    )
    now = time.time() * 1000
    page.expect(
        all(since - 1000 <= row[0] <= now + 1000 for row in rows),
        f"{what}: the rounds' times (ms)",
        expected=f"from {since:.0f} to {now:.0f}",
        shown=[row[0] for row in rows],
        rule=PROGRESS,
    )
    points = chart_points(page)
    wanted = {"mark": len(rows), "level": len(rows), "lines": 2 if len(rows) >= 10 else 0}
    page.expect(points == wanted, f"{what}: the chart", wanted, points, PROGRESS)


def test_rounds_kept(browser, site, figure):
    """Two rounds in one game give two rows, which a reload keeps; a third comes on top."""
    since = time.time() * 1000
    page = open_page(browser, site.url + "?numb=2")
    figure(
        f"navigation to the end of DOMContentLoaded with no rounds stored: "
        f"{loaded(browser):.3f} s"
    )
    summary = text(page, "progress-summary")
    page.expect(
        summary.startswith("No rounds yet"),
        "the empty section",
        "No rounds yet...",
        summary,
        PROGRESS,
    )
    page.setup()
    first = play(page, 0, HALF)
    page.type("y", Keys.ENTER)
    second = play(page, 2, ALL)
    page.type("n", Keys.ENTER)
    page.game_over()
    check_rows(page, [second, first], since, "after two rounds")
    page.expect(
        first[:4] == (1, "+", 1, 2) and second[:4] == (1, "+", 2, 2),
        "the rounds' headers",
        [(1, "+", 1, 2), (1, "+", 2, 2)],
        [first[:4], second[:4]],
    )
    page = Page(browser, site.url + "?numb=2")
    check_rows(page, [second, first], since, "after a reload")
    summary = text(page, "progress-summary")
    wanted = r"2 rounds since .+\. Best mark 100\. Highest level 1\."
    page.expect(re.fullmatch(wanted, summary), "the summary", wanted, summary, PROGRESS)
    page.setup()
    third = play(page, 0, ALL)
    check_rows(page, [third, second, first], since, "after one more round")


def ctrl_d(page):
    page.ctrl("d")


def digits_then_ctrl_d(page):
    page.type("7")
    page.ctrl("d")
    page.ctrl("d")


def ctrl_c(page):
    page.ctrl("c")


@pytest.mark.parametrize(
    "answers, stop, rows",
    [(1, ctrl_d, 0), (1, digits_then_ctrl_d, 0), (0, ctrl_d, 0), (1, ctrl_c, 0), (2, ctrl_d, 1)],
    ids=[
        "ctrl-d-mid-round",
        "digits-then-ctrl-d-twice",
        "ctrl-d-before-any-answer",
        "ctrl-c-mid-round",
        "ctrl-d-at-the-prompt",
    ],
)
def test_unfinished_rounds(browser, site, answers, stop, rows):
    """A round that input ended or Ctrl+C stopped adds no row; end of input after a whole round,
    at the continue prompt, keeps that round."""
    page = open_page(browser, site.url + "?numb=2")
    page.setup()
    for index in range(answers):
        page.answer(index, 0.05, True)
    if answers == 2:
        round_on_screen(page)
    else:
        page.wait_for(lambda text, problems: problems > answers, "the next problem")
    stop(page)
    page.game_over()
    if stop is not ctrl_c:
        round_on_screen(page)  # the report of the round, answered or not
    assert len(table(page)) == rows
    page = Page(browser, site.url + "?numb=2")
    assert len(table(page)) == rows, "after a reload"


SPLIT_HEADER = HARD + header(3, "-", 7, "v", 2)
SPLIT_REPORT = verdict("0.52", False, -3) + report(1, 1, 2) + "\n"
SPLIT_ROW = (3, "-", 7, 2, 1, 1, 0, 50)
SPLIT_COUNTS = fill("counts", right=1, wrong=1, overtime=0)


# (the program's output, null where the game ends, chunk size or 0 for one chunk, rows expected)
@pytest.mark.parametrize(
    "output, size, rows",
    [
        ([SPLIT_HEADER + SPLIT_REPORT], 0, [SPLIT_ROW]),
        ([SPLIT_HEADER + SPLIT_REPORT], 1, [SPLIT_ROW]),
        ([SPLIT_HEADER + SPLIT_REPORT], 7, [SPLIT_ROW]),
        ([(SPLIT_HEADER + SPLIT_REPORT).replace("\n", "\r\n")], 3, [SPLIT_ROW]),
        (["7" * 1000000 + SPLIT_HEADER + SPLIT_REPORT], 0, [SPLIT_ROW]),
        ([SPLIT_REPORT], 0, []),
        ([SPLIT_HEADER, None, SPLIT_REPORT], 0, []),
        (
            [
                SPLIT_HEADER
                + SPLIT_REPORT.replace(SPLIT_COUNTS, fill("counts", right=1, wrong=2, overtime=0))
            ],
            0,
            [],
        ),
        ([SPLIT_HEADER + SPLIT_REPORT.replace(SPLIT_COUNTS + "\n\n", SPLIT_COUNTS + "\n")], 0, []),
    ],
    ids=[
        "one-chunk",
        "one-at-a-time",
        "seven-at-a-time",
        "crlf",
        "long-line-before",
        "no-header",
        "ended-before-the-report",
        "counts-that-do-not-add-up",
        "no-empty-line-before-score",
    ],
)
def test_split_output(browser, serve, tmp_path, output, size, rows):
    """The program's output is read whatever its chunks, and only a whole round with its
    header counts. The section's own modules run from the page's source, web/site/, in a page
    of the section alone, as the built page keeps them out of reach."""
    shutil.copytree(SOURCE, tmp_path / "site")
    template = (SOURCE / "index.html").read_text(encoding="utf-8")
    section = re.search(r'<section id="progress".*?</section>', template, re.S)[0]
    (tmp_path / "site" / "index.html").write_text(
        f'<!DOCTYPE html>\n<link rel="icon" href="data:,">\n<body>{section}</body>\n'
    )
    browser.get(serve(str(tmp_path / "site")).url)
    failed = browser.execute_async_script(
        """
      const [output, size, done] = arguments;
      import('./progress/progress.js').then(({ startProgress }) => {
        localStorage.clear();
        const progress = startProgress();
        progress.gameStarted();
        for (const piece of output) {
          if (piece === null) progress.gameEnded();
          else for (const chunk of size ? piece.match(new RegExp(`[^]{1,${size}}`, 'g')) : [piece])
            progress.output(chunk);
        }
        progress.gameEnded();
        done(null);
      }, (error) => done(String(error)));""",
        output,
        size,
    )
    assert failed is None, f"the section's modules did not load: {failed}"
    kept = browser.execute_script(f"return localStorage.getItem('{KEY}')")
    found = [tuple(r[1:]) for r in json.loads(kept)["rounds"]] if kept else []
    check(found, rows, "the rounds kept", PROGRESS)


def test_two_tabs(browser, site):
    """Rounds finished in two tabs of the page are all kept, and each tab shows the other's."""
    page = open_page(browser, site.url + "?numb=1")
    first = browser.current_window_handle
    browser.switch_to.new_window("tab")
    browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": PROBE})
    other = Page(browser, site.url + "?numb=1")
    other.setup()
    other.answer(0, 0.05, True)
    theirs = round_on_screen(other)
    browser.switch_to.window(first)
    page.wait_for(
        lambda text, problems: len(table(page)) == 1,
        "the other tab's round",
        rule=PROGRESS,
        by_output=False,
    )
    page.setup()
    page.answer(0, 0.05, False)
    mine = round_on_screen(page)
    assert figures(table(page)) == [mine, theirs]


def test_chart_and_bound(browser, site, figure):
    """Stored rounds load with their summary and chart; at 10,000 the oldest makes way."""
    day = 86400000
    start_ms = int(datetime.datetime(2025, 3, 3, 9, 30).timestamp() * 1000)
    rounds = [
        [
            start_ms + i * day,
            1 + i // 3,
            "+-"[i % 2],
            1 + i,
            10,
            10 - i % 4,
            i % 4,
            0,
            100 - 10 * (i % 4),
        ]
        for i in range(12)
    ]
    page = open_page(browser, site.url, stored_rounds(rounds))
    check_rows(page, figures(reversed([tuple(r) for r in rounds])), start_ms, "12 stored rounds")
    summary = text(page, "progress-summary")
    page.expect(
        re.fullmatch(
            r"12 rounds since (3 March 2025|March 3, 2025)\. Best mark 100\. Highest level 4\.",
            summary,
        ),
        f"summary {summary!r}",
    )

    many = [[start_ms + i * 60000, 1 + i % 18, "+", 1, 10, 5, 5, 0, 50] for i in range(10000)]
    page = open_page(browser, site.url + "?numb=2", stored_rounds(many))
    figure(
        f"navigation to the end of DOMContentLoaded with 10,000 rounds stored: "
        f"{loaded(browser):.3f} s"
    )
    # The table starts with the latest 100 rows, and shows 100 more at a time.
    rows = table(page)
    caption = text(page, "progress-caption")
    page.expect(
        figures(rows) == figures(reversed([tuple(r) for r in many[-100:]]))
        and caption == "Rounds, newest first: the latest 100 of 10,000",
        f"{len(rows)} rows of 10,000 stored, under {caption!r}",
    )
    more = browser.find_element(By.ID, "progress-more")
    page.expect(more.text == "Show 100 older rounds", f"the button reads {more.text!r}")
    more.click()
    page.expect(
        figures(table(page)) == figures(reversed([tuple(r) for r in many[-200:]])),
        "Show 100 older rounds",
    )
    browser.find_element(By.ID, "answer").click()
    page.setup()
    newest = play(page, 0, ALL)
    page.expect(figures(table(page)[:1]) == [newest], "the round played is not on top")
    kept = json.loads(browser.execute_script(f"return localStorage.getItem('{KEY}')"))
    page.expect(
        len(kept["rounds"]) == 10000
        and kept["rounds"][0] == many[1]
        and tuple(kept["rounds"][-1][1:]) == newest,
        "storage does not hold the newest 10,000, oldest first",
    )
    points = chart_points(page)
    page.expect(
        points["mark"] == 10000 and points["level"] == 10000 and points["lines"] == 2,
        f"the chart of 10,000 rounds has {points}",
    )


def test_forget(browser, site):
    """Forget asks first; Keep keeps, Forget them forgets, and a reload finds nothing."""
    rounds = [[1765800000000 + i, 2, "-", 3, 5, 4, 1, 0, 80] for i in range(3)]
    page = open_page(browser, site.url, stored_rounds(rounds))

    def button(id):
        return browser.find_element(By.ID, id)

    button("progress-forget").click()
    assert button("progress-confirm").is_displayed(), "no confirmation"
    focused = browser.execute_script("return document.activeElement.id")
    assert focused == "progress-forget-no", f"the confirmation focuses {focused!r}"
    button("progress-forget-no").click()
    assert (
        not button("progress-confirm").is_displayed() and len(table(page)) == 3
    ), "Keep them did not keep the rows"
    button("progress-forget").click()
    page.type(Keys.ESCAPE)
    assert not button("progress-confirm").is_displayed(), "Escape left the confirmation"
    button("progress-forget").click()
    button("progress-forget-yes").click()
    assert (
        table(page) == [] and text(page, "progress-notice") == "Your progress is forgotten."
    ), "Forget them did not forget"
    page = Page(browser, site.url)
    assert (
        table(page) == []
        and not button("progress-forget").is_enabled()
        and not button("progress-csv").is_enabled()
    ), "after a reload"
    assert (
        browser.execute_script(f"return localStorage.getItem('{KEY}')") is None
    ), "the storage still holds rounds"


def test_csv(browser, site, tmp_path):
    """Save as CSV downloads a header line and one line per row of the table, top first."""
    rounds = [
        [
            int(datetime.datetime(2026, 1, 2, 3, 4, 5).timestamp() * 1000),
            1,
            "+",
            1,
            10,
            8,
            1,
            1,
            85,
        ],
        [
            int(datetime.datetime(2026, 11, 12, 13, 14, 15).timestamp() * 1000),
            12,
            "-",
            61,
            11,
            0,
            11,
            0,
            0,
        ],
    ]
    page = open_page(browser, site.url, stored_rounds(rounds))
    browser.execute_cdp_cmd(
        "Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": str(tmp_path)}
    )
    browser.find_element(By.ID, "progress-csv").click()
    path = tmp_path / "quarfel-progress.csv"
    wait(
        lambda: (path.exists(), os.listdir(tmp_path), False),
        "the download",
        [path.name],
        PROGRESS,
        interval=0.05,
    )
    data = path.read_bytes()
    lines = [CSV_HEADER]
    for row in table(page):
        when = datetime.datetime.fromtimestamp(row[0] / 1000).strftime("%Y-%m-%d %H:%M:%S")
        lines.append(",".join([when, *(str(cell) for cell in row[1:])]))
    assert data == ("\r\n".join(lines) + "\r\n").encode()
    assert b"2026-11-12 13:14:15,12,-,61,11,0,11,0,0\r\n" in data, "the CSV's first row"


@pytest.mark.parametrize(
    "first, stored",
    [
        (True, '{"version":1,"rounds":[[1,'),
        (False, "null"),
        (False, '{"version":2,"rounds":[]}'),
        (False, '{"version":1,"rounds":[[0,1,"*",1,2,1,1,0,50]]}'),
        (False, '{"version":1,"rounds":[[0,1,"+",1,2,2,1,0,50]]}'),
        (False, '{"version":1,"rounds":[[0,1,"+",1,2,2,0,0,101]]}'),
    ],
    ids=[
        "not-json",
        "json-null",
        "a-later-version",
        "an-unknown-operator",
        "counts-that-do-not-add-up",
        "a-mark-over-100",
    ],
)
def test_unreadable(browser, site, first, stored):
    """Stored data this page cannot read is set aside, with a notice, and the game plays."""
    page = open_page(browser, site.url + "?numb=1", stored)
    notice = text(page, "progress-notice")
    assert "could not be read" in notice, f"the notice reads {notice!r}"
    aside = browser.execute_script(f"return localStorage.getItem('{ASIDE}')")
    assert aside == stored, f"{aside!r} set aside"
    assert table(page) == [], "rows shown"
    page.setup()
    if not first:
        page.wait_for(lambda text, problems: problems == 1, "problem 1")
        return
    page.answer(0, 0.05, True)
    newest = round_on_screen(page)
    assert figures(table(page)) == [newest], "the round played is not shown"
    kept = json.loads(browser.execute_script(f"return localStorage.getItem('{KEY}')"))
    assert kept["version"] == 1 and [r[1:] for r in kept["rounds"]] == [
        list(newest)
    ], f"storage holds {kept}"


@pytest.mark.parametrize(
    "script",
    [
        "Object.defineProperty(window, 'localStorage', { get() {"
        " throw new DOMException('refused', 'SecurityError'); } });",
        "Storage.prototype.setItem = function () {"
        " throw new DOMException('full', 'QuotaExceededError'); };",
    ],
    ids=["localstorage-throws", "writes-throw"],
)
def test_storage_refused(browser, site, script):
    """Where the browser refuses storage the section says progress is not kept, and the game
    plays, its rounds shown until the page closes."""
    open_page(browser, site.url)
    added = browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": script})
    try:
        page = Page(browser, site.url + "?numb=1")
        kept = text(page, "progress-kept")
        assert "progress is not kept" in kept, f"the section says {kept!r}"
        page.setup()
        page.answer(0, 0.05, True)
        newest = round_on_screen(page)
        assert figures(table(page)) == [newest], "the round is not shown"
    finally:
        browser.execute_cdp_cmd(
            "Page.removeScriptToEvaluateOnNewDocument", {"identifier": added["identifier"]}
        )


def test_rounds_kept_from_disk(browser, site):
    """Opened from disk, the page keeps its rounds too."""
    url = site.disk_url + "?numb=1"
    page = open_page(browser, url)
    page.setup()
    page.answer(0, 0.05, False)
    newest = round_on_screen(page)
    page = Page(browser, url)
    assert figures(table(page)) == [newest], "the round played is not kept"


@pytest.mark.parametrize("fonts", ["dejavu", "dejavu+liberation"])
def test_progress_widths(browser, site, shot, fonts):
    """At a phone's width the section, its chart and its table fit, with DejaVu Sans alone as
    with Liberation Sans, and with the keypad up as without it: the page then scrolls down to
    the section below the keys, and nothing is cut off. Screenshots at a phone's width, with
    and without the keypad, and a desktop's."""
    day = 86400000
    # Across a new year: dates of another year than this one show it, and take more room.
    start_ms = int(datetime.datetime(2025, 12, 27, 18, 5).timestamp() * 1000)
    level = [1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6]
    mark = [60, 80, 90, 50, 70, 90, 60, 80, 100, 70, 80, 90, 60, 100]
    rounds = []
    for i in range(14):
        right = mark[i] // 10
        rounds.append(
            [start_ms + i * day // 2, level[i], "+", 1 + i % 3, 10, right, 10 - right, 0, mark[i]]
        )
    open_page(browser, site.url, stored_rounds(rounds))
    # (width, height, a phone, the page's setting in the fragment, the keypad shows, name)
    cases = [
        (360, 740, True, "#keypad=off", False, "360x740"),
        (360, 740, True, "", True, "360x740-keypad"),
        (1280, 800, False, "", False, "1280x800"),
    ]
    for width, height, phone, fragment, keypad, name in cases:
        emulate(browser, width, height, phone)
        browser.get("about:blank")  # a page of its own, not a move within the last one
        Page(browser, site.url + fragment)
        shows = not browser.find_element(By.ID, "keypad").get_attribute("hidden")
        assert shows == keypad, f"{name}: the keypad shows: {shows}"
        overflow = browser.execute_script(
            """
          const right = (selector) =>
            document.querySelector(selector).getBoundingClientRect().right;
          const box = document.getElementById('progress-rows');
          return { page: document.documentElement.scrollWidth, section: right('#progress'),
            chart: right('#progress-chart svg'), table: right('#progress-table'),
            scrolls: box.scrollWidth - box.clientWidth };"""
        )
        if width == 360:
            assert (
                max(overflow["page"], overflow["section"], overflow["chart"], overflow["table"])
                <= 360
                and overflow["scrolls"] <= 0
            ), f"{name}: at 360 px wide: {overflow}"
        section = browser.find_element(By.ID, "progress")
        browser.execute_script("arguments[0].scrollIntoView()", section)
        if keypad:
            # The keys fill the first screen with the game; the section follows them, and
            # scrolling brings it up whole, from its heading to its last row.
            placed = browser.execute_script(
                """
              const box = (id) => document.getElementById(id).getBoundingClientRect();
              return { keypad: box('keypad').bottom, top: box('progress').top,
                heading: box('progress-title').top, rows: box('progress-rows').bottom,
                scrolled: scrollY, scrollable: document.documentElement.scrollHeight };"""
            )
            assert (
                placed["scrolled"] > 0
                and placed["scrollable"] > height
                and placed["keypad"] <= placed["top"]
                and 0 <= placed["heading"] < height
                and placed["rows"] > height
            ), f"{name}: the section below the keypad: {placed}"
            shot(
                f"progress-{name}-{fonts}-screen",
                f"the screen scrolled to Progress, {name}, {fonts}",
            )
        shot(f"progress-{name}-{fonts}", f"Progress, {name}, {fonts}", section)


@pytest.mark.parametrize("fonts", ["dejavu", "dejavu+liberation"])
def test_progress_tab_order(browser, site, phone, fonts):
    """With the keypad up on a phone's screen, Tab from the answer field passes the page's
    buttons, the keypad's, then the section's, in that order, and every one shows its focus;
    the confirmation of Forget takes the keyboard too."""
    rounds = [[1765800000000 + i * 60000, 2, "-", 3, 5, 4, 1, 0, 80] for i in range(150)]
    phone(360, 740)
    page = open_page(browser, site.url + "#keypad=on", stored_rounds(rounds))
    page.ends_with(LEVEL)
    focused = """const e = document.activeElement; const style = getComputedStyle(e);
      return e === document.body ? null : [e.id || e.dataset.key || e.tagName.toLowerCase(),
        style.outlineStyle !== 'none' ? parseFloat(style.outlineWidth) : 0]"""
    start = browser.execute_script(focused)
    assert start and start[0] == "answer", f"the answer field is not focused but {start}"
    seen = []
    for _ in range(40):
        ActionChains(browser).send_keys(Keys.TAB).perform()
        now = browser.execute_script(focused)
        if now is None or now in seen:
            break
        seen.append(now)
    names = [name for name, _ in seen]
    keys = [
        "7",
        "8",
        "9",
        "Backspace",
        "4",
        "5",
        "6",
        "-",
        "1",
        "2",
        "3",
        "+",
        "y",
        "0",
        "n",
        "Enter",
    ]
    expected = [
        "keyboard",
        *keys,
        "progress-csv",
        "progress-load",
        "progress-forget",
        "progress-more",
        "summary",
    ]
    assert names == expected, f"Tab reached {names}, not {expected}"
    unmarked = [name for name, width in seen if width < 2]
    assert not unmarked, f"without a focus ring: {unmarked}"
    browser.execute_script("document.getElementById('progress-forget').focus()")
    ActionChains(browser).send_keys(Keys.ENTER).perform()
    now = browser.execute_script(focused)
    assert now and now[0] == "progress-forget-no" and now[1] >= 2, f"the confirmation focuses {now}"
    ActionChains(browser).key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(Keys.SHIFT).perform()
    now = browser.execute_script(focused)
    assert (
        now and now[0] == "progress-forget-yes" and now[1] >= 2
    ), f"Shift+Tab in the confirmation reaches {now}"
    ActionChains(browser).send_keys(Keys.ESCAPE).perform()
    now = browser.execute_script(focused)
    assert (
        now
        and now[0] == "progress-forget"
        and not browser.find_element(By.ID, "progress-confirm").is_displayed()
        and len(table(page)) == 100
    ), f"after Escape: {now}"
