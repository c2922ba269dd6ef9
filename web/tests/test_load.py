"""Loading saved CSV files through the Progress section's file choosers: answers into Where your
time goes and rounds into Progress, each with its status line, the views drawn from what was
loaded, and the answers saved again byte for byte (web/site/progress/loads.js, csv.js,
answers.js, store.js)."""

import datetime

from selenium.webdriver.common.by import By

from web.tests.support.site import wait_until
from web.tests.test_time import CSV_HEADER, SENTENCE, carries, download, fresh, views

ROUNDS_HEADER = "when,digits,operator,hard,problems,right,wrong,overtime,mark"


def answers_csv(count):
    """A CSV of `count` sums of two 2-digit numbers, as Save writes it, a second apart in the
    last day, taking 0.6 s and 0.9 s a carry, with 18- and 19-digit sums at the end; and a line
    that does not read after the header."""
    start = datetime.datetime.now(datetime.timezone.utc) - datetime.timedelta(hours=1)
    lines = [CSV_HEADER, "not,an,answer"]
    nines = "9" * 18
    problems = [((i * 37) % 90 + 10, (i * 53) % 90 + 10) for i in range(count)]
    problems[-1] = (int(nines), int(nines))
    for i, (x, y) in enumerate(problems):
        when = start + datetime.timedelta(seconds=i)
        seconds = 0.6 + 0.9 * carries(x, y)
        lines.append(
            f"{when.strftime('%Y-%m-%dT%H:%M:%S')}.{when.microsecond // 1000:03d}Z,"
            f"2,1,h,+,{x},{y},{x + y},{x + y},right,{seconds:.2f},{seconds / 2:.2f}"
        )
    return "\r\n".join(lines) + "\r\n"


def choose(browser, chooser, path):
    browser.find_element(By.ID, chooser).send_keys(str(path))


def status(browser, name, begins):
    return wait_until(
        browser,
        f"const text = document.getElementById('{name}').textContent;"
        f"return text.startsWith({begins!r}) && text",
        f"the status line {name}",
    )


def test_load_answers_and_rounds(browser, site, tmp_path):
    """Answers loaded from a CSV show in the views and save again as they were loaded, the bad
    line named; loaded again, none is new; rounds loaded show in Progress."""
    page = fresh(browser, site.url)
    page.js("document.getElementById('time').open = true")
    text = answers_csv(40)
    path = tmp_path / "saved.csv"
    path.write_bytes(text.encode())
    chooser = browser.find_element(By.ID, "time-load")
    assert chooser.accessible_name == "Load answers from CSV"
    choose(browser, "time-load", path)
    said = status(browser, "time-load-status", "Loaded")
    assert said == (
        "Loaded 40 answers from saved.csv. Skipped 1 line: line 2, it has 3 cells, not 12."
    )
    found = SENTENCE.search(views(page))
    assert found and found[1] == "40", views(page)[:300]

    saved = download(browser, tmp_path, "time-csv", "quarfel-answers.csv")
    assert saved == text.replace("not,an,answer\r\n", "")

    choose(browser, "time-load", path)
    said = status(browser, "time-load-status", "Loaded 0")
    assert said.startswith("Loaded 0 answers from saved.csv; 40 answers were kept already.")

    rounds = tmp_path / "rounds.csv"
    rounds.write_text(
        f"{ROUNDS_HEADER}\r\n2026-12-01 20:15:03,2,+,1,10,9,1,0,90\r\n"
        "2026-11-30 08:00:00,1,-,3,10,10,0,0,100\r\n"
    )
    assert browser.find_element(By.ID, "progress-load").accessible_name == "Load rounds from CSV"
    choose(browser, "progress-load", rounds)
    said = status(browser, "progress-load-status", "Loaded")
    assert said == "Loaded 2 rounds from rounds.csv. Skipped no line."
    assert page.js("return document.getElementById('progress-summary').textContent").startswith(
        "2 rounds since"
    )
