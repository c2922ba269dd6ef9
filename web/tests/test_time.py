"""Where your time goes, in the Progress section, on rounds played with planned delays: what a
carry costs, the answers' CSV, the answers kept across a reload and forgotten, and the game
playing on where the browser refuses to keep them (web/site/progress/answers.js, analysis.js,
time-view.js)."""

import re
import time

import pytest
from selenium.webdriver.common.by import By

from web.tests.support import answers
from web.tests.support.page import Page, read_problem
from web.tests.support.site import wait_until

CSV_HEADER = "when,level,hard,display,operator,x,y,given,result,verdict,seconds,first_key"
# The sentence of where the seconds go, and in it the cost of a carry, told apart from a digit's
# or with its digit, and how many answers it is from.
SENTENCE = re.compile(r"Sums take about .*? from (\d[\d,]*) answers[.;].*")
CARRY = re.compile(
    r"(\d+\.\d+) s \((\d+\.\d+) to (\d+\.\d+)\) per carry"
    r"|(\d+\.\d+) s more for each carry \((\d+\.\d+) to (\d+\.\d+)\)"
)
# Planned seconds before each answer: a start and a cost per carry.
START, PER_CARRY = 0.3, 0.8


def fresh(driver, url):
    """The page at `url`, with nothing kept for its site."""
    driver.get(url)
    driver.execute_async_script(
        """const done = arguments[arguments.length - 1];
        localStorage.clear();
        const request = indexedDB.deleteDatabase('quarfel-answers');
        request.onsuccess = request.onerror = request.onblocked = () => done();"""
    )
    driver.get("about:blank")
    return Page(driver, url)


def carries(x, y):
    count = carry = 0
    while x or y:
        carry = 1 if x % 10 + y % 10 + carry >= 10 else 0
        count += carry
        x, y = x // 10, y // 10
    return count


def views(page):
    """The text of Where your time goes, opened, once it is drawn."""
    page.js("document.getElementById('time').open = true")
    return page.until(
        "const views = document.getElementById('time-views');"
        "return views.childElementCount && views.textContent",
        "Where your time goes drawn (web/site/progress/time-view.js)",
    )


def download(browser, tmp_path, button, name):
    browser.execute_cdp_cmd(
        "Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": str(tmp_path)}
    )
    browser.find_element(By.ID, button).click()
    path = tmp_path / name
    end = time.monotonic() + 10
    while not path.exists():
        assert time.monotonic() < end, f"no {name} downloaded by #{button}"
        time.sleep(0.05)
    return path.read_bytes().decode()


def test_where_time_goes(browser, site, figure, tmp_path, shot):
    """Answers timed to cost START s and PER_CARRY s a carry: the sentence states the carry's
    cost, the CSV has every answer with its shown time, a reload keeps them and Forget empties
    them."""
    number = 22
    url = site.url + f"?numb={number}"
    page = fresh(browser, url)
    page.setup(level="2")
    played = []
    for index in range(number):
        text = page.wait_for(lambda now, problems: problems > index and now, f"problem {index}")
        x, _, y, _ = read_problem(text)
        answered = page.answer(index, START + PER_CARRY * carries(x, y), True)
        played.append((answered.x, answered.y, answered.answer, answered.seconds))
    views(page)
    said = page.js("return document.querySelector('#time-views .time-sentence').textContent")
    found = SENTENCE.search(said)
    assert found, f"no sentence of where the seconds go in: {said[:300]!r}"
    figure(f"where the seconds go, planned {START} s + {PER_CARRY} s a carry: {found[0]}")
    carry = [float(v) for v in CARRY.search(found[0]).groups() if v is not None]
    assert carry[1] <= PER_CARRY + 0.1 and carry[2] >= PER_CARRY - 0.1, found[0]
    assert abs(carry[0] - PER_CARRY) <= 0.3, found[0]
    assert found[1] == str(number), found[0]
    shot("where-your-time-goes", "Where your time goes", browser.find_element(By.ID, "time"))

    csv = download(browser, tmp_path, "time-csv", "quarfel-answers.csv").split("\n")
    assert csv[0] == CSV_HEADER + "\r" and csv[-1] == ""
    rows = [line.rstrip("\r").split(",") for line in csv[1:-1]]
    assert [(int(r[5]), int(r[6]), int(r[7]), r[10]) for r in rows] == played
    assert {(r[1], r[2], r[3], r[4], r[9]) for r in rows} == {("2", "1", "h", "+", "right")}

    page = Page(browser, url)
    assert SENTENCE.search(views(page))[0].startswith(found[0]), "after a reload"
    page.js("document.getElementById('progress-forget').click()")
    page.js("document.getElementById('progress-forget-yes').click()")
    wait_until(
        browser,
        "return document.getElementById('time-views').textContent.startsWith('No answers yet')",
        "Where your time goes empty after Forget",
    )


REFUSED = """Object.defineProperty(window, 'indexedDB', {
  get() { throw new DOMException('refused', 'SecurityError'); } });"""


def test_answers_refused(browser, site):
    """Where the browser keeps no answers the game plays on and Progress says so in a line."""
    fresh(browser, site.url)
    added = browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": REFUSED})
    try:
        page = Page(browser, site.url + "?numb=2")
        page.setup()
        page.round(0, [(0.05, True, False), (0.05, False, False)])
        notice = page.until(
            "return document.getElementById('progress-notice').textContent", "a notice"
        )
        assert "keep no answers" in notice, notice
        assert "1 round" in page.js(
            "return document.getElementById('progress-summary').textContent"
        )
        assert "Sums" in views(page), "this visit's answers"
    finally:
        browser.execute_cdp_cmd(
            "Page.removeScriptToEvaluateOnNewDocument", {"identifier": added["identifier"]}
        )


def keep_made_up(page, count, levels, operators="+-"):
    """`count` made-up answers kept through the page's own store (web/tests/support/answers.py)."""
    page.js(answers.bundle() + ";window.quarfelAnswers = quarfelAnswers;")
    kept = page.js("return " + answers.keep(count, 1000, list(levels), operators))
    assert kept is True, f"the made-up answers were not kept: {kept!r}"


# What is wider than the screen outside a box that scrolls it, and each such box that the
# keyboard cannot reach or a screen reader cannot name.
OVERFLOW = """
const width = document.documentElement.clientWidth;
const wide = [...document.querySelectorAll('#time *')].filter((e) => {
  const box = e.getBoundingClientRect();
  return box.width && box.right > width + 0.5 && !e.parentElement.closest('.time-box');
}).map((e) => `${e.tagName.toLowerCase()}.${e.className}: ${e.getBoundingClientRect().right} px`);
const unreachable = [...document.querySelectorAll('#time .time-box')]
  .filter((b) => b.scrollWidth > b.clientWidth)
  .filter((b) => b.tabIndex !== 0 || !b.getAttribute('aria-label'))
  .map((b) => b.querySelector('caption').textContent);
return { width, page: document.documentElement.scrollWidth, wide, unreachable };
"""


@pytest.mark.parametrize(
    "width, height, default_font_size", [(360, 740, 16), (320, 640, 24)], ids=["360", "320-24px"]
)
def test_views_fit_the_screen(browser, site, phone, width, height, shot):
    """With 18-digit operands of both operators (sums of 19 digits, negative differences), at
    360 px and at 320 px with a reader's 24 px font, the page never scrolls sideways: a table
    wider than the screen scrolls in its own box, which the keyboard reaches by its name."""
    phone(width, height)
    page = fresh(browser, site.url)
    page = Page(browser, site.url + "#keypad=off")
    keep_made_up(page, 300, [17, 18])
    views(page)
    found = page.js(OVERFLOW)
    shot(
        f"where-your-time-goes-{width}",
        "Where your time goes, narrow",
        browser.find_element(By.ID, "time"),
    )
    assert found["page"] <= found["width"], f"the page scrolls sideways: {found}"
    assert not found["wide"], f"wider than the screen: {found['wide']}"
    assert not found["unreachable"], f"boxes the keyboard cannot reach: {found['unreachable']}"


def test_practise_this(browser, site):
    """What to practise names the cost that stands out, a carry's, and its button starts a game
    with that setup typed, as the player would type it."""
    page = fresh(browser, site.url)
    page = Page(browser, site.url)
    keep_made_up(page, 400, [2], "+")
    views(page)
    advice = page.js("return document.getElementById('time-advice-text').textContent")
    assert advice.startswith("Sums: carries cost you the most"), advice
    level = re.search(r"Practise sums at level (\d+)", advice)
    assert level, advice
    page.js("document.getElementById('time-practise').click()")
    header = f"Level={level[1]},Operator=+,Hard=7,Disaplay=h,Number=10"
    page.wait_for(lambda text, problems: header in text, f"a round of {header}")
    typed = page.text().split(header)[0].splitlines()[-3:]
    assert typed == [
        f"Please select level([1]-18):{level[1]}",
        "Please select operator([+],-):+",
        "Please select Hard([1]-60):7",
    ], typed
    assert page.js("return document.activeElement.id") == "answer"
