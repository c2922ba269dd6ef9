"""The page on phones as a player holds them, 360x740, 320x640 with and without a reader's 24 px
default font, and on its side at 740x360, played by taps on the keypad: every digit typed stays
in the game's box at every level, a round's whole report shows at once, the page does not move
as it loads on a slow phone, even when it arrives in parts, the first screen says what to
press, How to play is one tap from the game and back, every control takes a finger, one New
game once a game is over, and Progress reads at a phone's width."""

import time

import pytest
from selenium.webdriver.common.keys import Keys

from web.tests.support.page import Page, emulate, read_problem
from web.tests.support.texts import CONTINUE, LEVEL, REPORT_HEAD

# (width, height, default font size in px)
PHONES = [(360, 740, 16), (320, 640, 16), (320, 640, 24), (740, 360, 16)]
PHONE_IDS = ["360x740", "320x640", "320x640-24px", "740x360"]

# Where the answer field is against the game box's visible area, once the key's frame is drawn:
# how far it reaches past each edge, in px (0 when inside).
FIELD_OUTSIDE = """
const done = arguments[arguments.length - 1];
requestAnimationFrame(() => setTimeout(() => {
  const screen = document.getElementById('screen');
  const box = screen.getBoundingClientRect();
  const field = document.getElementById('answer').getBoundingClientRect();
  const top = box.top + screen.clientTop;
  const left = box.left + screen.clientLeft;
  done([Math.max(0, top - field.top), Math.max(0, field.bottom - (top + screen.clientHeight)),
        Math.max(0, left - field.left),
        Math.max(0, field.right - (left + screen.clientWidth))]);
}));"""

# Whether the output's text from the last report's head to its end is inside the box's visible
# area: [its top and bottom, the area's top and bottom].
REPORT_SHOWN = """
const screen = document.getElementById('screen');
const output = document.getElementById('output');
const head = output.textContent.lastIndexOf(arguments[0]);
const walker = document.createTreeWalker(output, NodeFilter.SHOW_TEXT);
const range = document.createRange();
let seen = 0;
let last = null;
for (let node = walker.nextNode(); node; node = walker.nextNode()) {
  if (seen <= head && head < seen + node.data.length) range.setStart(node, head - seen);
  seen += node.data.length;
  last = node;
}
range.setEnd(last, last.data.length);
const text = range.getBoundingClientRect();
const box = screen.getBoundingClientRect();
const top = box.top + screen.clientTop;
return [text.top, text.bottom, top, top + screen.clientHeight];"""


# The page's layout shifts since it began to load, not caused by input: [value, [the id or name of
# each element moved, its top before and after]].
LAYOUT_SHIFTS = """
const done = arguments[arguments.length - 1];
new PerformanceObserver((list) => done(list.getEntries()
  .filter((entry) => !entry.hadRecentInput)
  .map((entry) => [entry.value, entry.sources.map((s) =>
    [s.node?.id || s.node?.nodeName, s.previousRect.top, s.currentRect.top])])))
  .observe({ type: 'layout-shift', buffered: true });
setTimeout(() => done([]), 1000);"""


def play_to_the_end(page):
    """A round of one problem by taps, then n: the game is over."""
    page.setup(by=page.tap)
    page.answer(0, 0.05, True, by=page.tap)
    page.ends_with(CONTINUE)
    page.tap("n", Keys.ENTER)
    page.until("return document.getElementById('over').textContent", "Game over.")


@pytest.fixture
def slow_cpu(browser):
    """Makes the browser's CPU four times slower until the test ends."""
    browser.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": 4})
    yield
    browser.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": 1})


@pytest.mark.parametrize(
    "width, height, default_font_size, level",
    [(*phone, level) for phone in PHONES for level in (8, 12, 18)],
    ids=[f"{name}-level{level}" for name in PHONE_IDS for level in (8, 12, 18)],
)
def test_answer_in_view(browser, site, phone, width, height, default_font_size, level, figure):
    """A round of six at the level, every answer tapped a key at a time: after each key the
    whole answer field is inside the game box's visible area, and at the round's end its whole
    report, from its head to the continue prompt, shows at once."""
    phone(width, height)
    page = Page(browser, site.url + "?numb=6")
    page.setup(str(level), by=page.tap)
    hidden = []
    for index in range(6):
        text = page.wait_for(lambda now, problems: problems > index and now, f"problem {index + 1}")
        x, op, y, _ = read_problem(text)
        for key in [*str(x + y if op == "+" else x - y), Keys.ENTER]:
            page.tap(key)
            if key != Keys.ENTER:
                outside = browser.execute_async_script(FIELD_OUTSIDE)
                if max(outside) > 0.5:
                    hidden.append((index + 1, key, outside))
    assert not hidden, f"the answer field past the box's edges (problem, key, px): {hidden}"
    page.ends_with(CONTINUE)
    top, bottom, box_top, box_bottom = browser.execute_script(REPORT_SHOWN, REPORT_HEAD)
    figure(
        f"{width}x{height}, {default_font_size} px default font, level {level}: the report "
        f"{bottom - top:.0f} px tall in a box of {box_bottom - box_top:.0f} px"
    )
    assert (
        top >= box_top - 0.5 and bottom <= box_bottom + 0.5
    ), f"the report at {top:.0f} to {bottom:.0f} px; shown: {box_top:.0f} to {box_bottom:.0f}"


def test_answer_in_view_by_keys(browser, site, phone):
    """On a 320x640 phone with the system keyboard, keys typed keep the field in view too."""
    phone(320, 640)
    page = Page(browser, site.url + "?numb=4#keypad=off")
    page.setup("18")
    for index in range(4):
        text = page.wait_for(lambda now, problems: problems > index and now, f"problem {index + 1}")
        x, op, y, _ = read_problem(text)
        for key in str(x + y):
            page.type(key)
            outside = browser.execute_async_script(FIELD_OUTSIDE)
            assert max(outside) <= 0.5, f"problem {index + 1}: the field past the box by {outside}"
        page.type(Keys.ENTER)


@pytest.mark.parametrize(
    "width, height, default_font_size, phone_like",
    [(*phone, True) for phone in PHONES] + [(1280, 800, 16, False)],
    ids=PHONE_IDS + ["desktop-1280x800"],
)
def test_no_jump_on_load(browser, site, slow_cpu, width, height, phone_like, figure):
    """A first visit on a CPU four times slower: the page's layout shift from navigation to a
    second after the first question is at most 0.01, and a phone shows its keypad from the
    first paint."""
    emulate(browser, width, height, phone_like)
    browser.get(site.url + "#keypad=off")
    browser.execute_script("localStorage.clear()")
    browser.get("about:blank")
    page = Page(browser, site.url)
    page.ends_with(LEVEL)
    time.sleep(1)  # what comes after the first question, the offline sentence among it
    shifts = browser.execute_async_script(LAYOUT_SHIFTS)
    total = sum(value for value, _ in shifts)
    figure(f"layout shift on load, 4x slower CPU, {width}x{height}: {total:.4f}")
    assert total <= 0.01, f"layout shift {total:.4f}: {shifts}"
    keypad = browser.execute_script(
        "return getComputedStyle(document.getElementById('keypad')).display"
    )
    assert (keypad != "none") == phone_like, f"the keypad's display is {keypad}"


@pytest.mark.parametrize(
    "pause_at",
    [b'id="keyboard"', b'id="keypad"', b'data-key="1"', b'data-key="y"'],
    ids=["in-bar", "before-keypad", "keypad-2-rows", "keypad-3-rows"],
)
def test_no_jump_in_parts(browser, serve, site_dir, slow_cpu, phone, pause_at, figure):
    """A first visit at 360x740 on a CPU four times slower, where the page arrives in two parts
    split within the game's bar or keypad, as a slow network splits it: the layout shift up to
    a second after the first question is at most 0.01, as a partly drawn keypad or bar would
    move the game when the rest came."""
    phone(360, 740)
    page = Page(browser, serve(site_dir, pause_at=pause_at).url)
    page.ends_with(LEVEL)
    time.sleep(1)
    shifts = browser.execute_async_script(LAYOUT_SHIFTS)
    total = sum(value for value, _ in shifts)
    figure(f"layout shift on load in two parts, before {pause_at.decode()}: {total:.4f}")
    assert total <= 0.01, f"layout shift {total:.4f}: {shifts}"


@pytest.mark.parametrize("default_font_size", [16, 24])
def test_first_screen(browser, site, phone, default_font_size):
    """A newcomer's first screen on a phone says to type a number or press Enter for the
    choice in brackets, outside the program's output and once for a screen reader; the hint
    goes once the setup is done, and every control on the page is 44x44 px at least."""
    phone(360 if default_font_size == 16 else 320, 740 if default_font_size == 16 else 640)
    page = Page(browser, site.url + "?numb=1")
    page.ends_with(LEVEL)
    hint = browser.execute_script(
        """
      const hint = document.getElementById('hint');
      const box = hint.getBoundingClientRect();
      const answer = document.getElementById('answer');
      const described = (answer.getAttribute('aria-describedby') || '').split(/\\s+/)
        .map((id) => document.getElementById(id)?.textContent || '').join(' ');
      return { text: hint.textContent, shown: box.height > 0 && box.top >= 0 &&
                 box.bottom <= innerHeight, inOutput: !!hint.closest('#output, #spoken'),
               live: !!hint.closest('[aria-live], [role=status], [role=log]'),
               described: described.includes(hint.textContent) };"""
    )
    assert hint["shown"] and "Enter" in hint["text"] and "bracket" in hint["text"], hint
    assert not (hint["inOutput"] or hint["live"] or hint["described"]), hint
    small = browser.execute_script(
        """
      document.getElementById('how').open = true;
      document.getElementById('time').open = true;
      return Array.from(document.querySelectorAll('button, a, summary, select'))
        .filter((e) => e.getClientRects().length && !e.closest('p, li'))
        .map((e) => [e.id || e.dataset.key || e.textContent.trim().slice(0, 20),
                     e.getBoundingClientRect()])
        .filter(([, box]) => box.width < 44 || box.height < 44)
        .map(([name, box]) => [name, Math.round(box.width), Math.round(box.height)]);"""
    )
    assert not small, f"controls under 44x44 px: {small}"
    browser.execute_script("document.getElementById('how').open = false")
    page.setup(by=page.tap)
    page.wait_for(lambda text, problems: problems == 1, "problem 1")
    shown = browser.execute_script("return document.getElementById('hint').getClientRects().length")
    assert not shown, "the hint still shows in the round"


@pytest.mark.parametrize(
    "width, height, default_font_size", [(360, 740, 16), (320, 640, 24)], ids=["360", "320-24px"]
)
@pytest.mark.parametrize("at", ["question", "game over"])
def test_help_and_back(browser, site, phone, width, height, at):
    """From How to play, one tap returns to the game with the focus where the player's next key
    goes, and the help folds again."""
    phone(width, height)
    page = Page(browser, site.url + "?numb=1")
    page.ends_with(LEVEL)
    if at == "game over":
        play_to_the_end(page)
    page.touch("#how-link")
    back = page.until(
        """const how = document.getElementById('how');
           const back = how.querySelector('.back');
           const box = back && back.getBoundingClientRect();
           return how.open && box.top >= 0 && box.bottom <= innerHeight && [box.top, box.bottom]""",
        "How to play open, with a way back in view",
    )
    assert back
    page.touch("#how .back")
    state = page.until(
        """const play = document.getElementById('play').getBoundingClientRect();
           return !document.getElementById('how').open && Math.abs(play.top) < 10 &&
             [document.activeElement.id || document.activeElement.dataset.key, scrollY]""",
        "the game back in view, the help folded",
    )
    assert state[0] == ("answer" if at == "question" else "new"), f"focused: {state}"


def test_one_new_game(browser, site, phone):
    """Once a game is over on a phone, the one New game on show is the keypad's, focused, and
    the switch to the system keyboard is gone."""
    phone(360, 740)
    page = Page(browser, site.url + "?numb=1")
    play_to_the_end(page)
    shown = browser.execute_script(
        """
      return Array.from(document.querySelectorAll('#play button'))
        .filter((e) => e.getClientRects().length)
        .map((e) => e.id || e.dataset.key)
        .concat([document.activeElement.dataset.key]);"""
    )
    assert shown == ["new", "new"], f"buttons of the game on show, then the focused: {shown}"


def test_progress_on_phone(browser, site, phone):
    """Three rounds on one day at 360 px: the table's and the chart's text is 14 px at least,
    and the chart's two date labels differ."""
    phone(360, 740)
    browser.get(site.url + "#keypad=off")
    browser.execute_script("localStorage.clear()")
    browser.get("about:blank")
    page = Page(browser, site.url + "?numb=1")
    for round_number in range(3):
        if round_number == 0:
            page.setup(by=page.tap)
        else:
            page.tap("y", Keys.ENTER)
        page.answer(round_number, 0.05, True, by=page.tap)
        page.ends_with(CONTINUE)
    found = page.until(
        """
      const labels = Array.from(document.querySelectorAll('#progress-chart .chart-date'),
        (e) => e.textContent);
      const sizes = Array.from(
        document.querySelectorAll('#progress-table td, #progress-table th, #progress-chart text'),
        (e) => parseFloat(getComputedStyle(e).fontSize));
      return document.querySelectorAll('#progress-body tr').length >= 3 && labels.length &&
        { labels, smallest: Math.min(...sizes) };""",
        "three rounds in Progress",
    )
    assert found["smallest"] >= 14, f"Progress's text at {found['smallest']} px"
    labels = found["labels"]
    # Two labels, or one where the three rounds fell within one second.
    assert len(labels) in (1, 2) and len(set(labels)) == len(labels), f"the chart's dates: {labels}"
