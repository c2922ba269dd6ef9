"""Where your time goes, in the Progress section, on rounds played with planned delays: what a
carry costs, the answers' CSV, the answers kept across a reload and forgotten, and the game
playing on where the browser refuses to keep them (web/site/progress/answers.js, analysis.js,
time-view.js)."""

import re
import time

from selenium.webdriver.common.by import By

from web.tests.support.page import Page, read_problem
from web.tests.support.site import wait_until

CSV_HEADER = "when,level,hard,display,operator,x,y,given,result,verdict,seconds,first_key"
SENTENCE = re.compile(
    r"Sums take about (-?\d+\.\d) s to start, (-?\d+\.\d) s per digit and (-?\d+\.\d) s per carry, "
    r"from (\d+) answers\."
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
    said = views(page)
    found = SENTENCE.search(said)
    assert found, f"no sentence of where the seconds go in: {said[:300]!r}"
    figure(f"where the seconds go, planned {START} s + {PER_CARRY} s a carry: {found[0]}")
    assert abs(float(found[3]) - PER_CARRY) <= 0.3, found[0]
    assert found[4] == str(number), found[0]
    shot("where-your-time-goes", "Where your time goes", browser.find_element(By.ID, "time"))

    csv = download(browser, tmp_path, "time-csv", "quarfel-answers.csv").split("\n")
    assert csv[0] == CSV_HEADER + "\r" and csv[-1] == ""
    rows = [line.rstrip("\r").split(",") for line in csv[1:-1]]
    assert [(int(r[5]), int(r[6]), int(r[7]), r[10]) for r in rows] == played
    assert {(r[1], r[2], r[3], r[4], r[9]) for r in rows} == {("2", "1", "h", "+", "right")}

    page = Page(browser, url)
    assert SENTENCE.search(views(page))[0] == found[0], "after a reload"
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
