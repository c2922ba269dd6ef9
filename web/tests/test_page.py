"""The web build played in headless Chromium as players would: setup, rounds with right and wrong
answers after real waits, the output to the character with the times it shows; the end of the
game on n, Ctrl+D and Ctrl+C, a new game, the usage text with the refused option named, a
hostile address, the site opened from disk; the keyboard, the answer field and the live region
as a screen reader gets them; phones upright and sideways, a reader's larger font, numbers never
broken across lines, How to play; the page's own glyph, no endless motion, axe-core,
installability, offline play and the byte budget."""

import gzip
import os
import re
import shutil
import time

import pytest
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from web.tests.support.failure import KEYPAD, LINE, PAGE, SPOKEN, STYLE, TEXTS, WORKER, check
from web.tests.support.page import Page, emulate, game_keys, page_width
from web.tests.support.site import wait
from web.tests.support.texts import (
    CONTINUE,
    HARD,
    LEVEL,
    OPERATOR,
    SHOWN_TIME,
    USAGE,
    header,
    pattern,
    problem_text,
    report,
    unanswered,
    verdict,
)

# Bytes of index.html and sw.js together: 100 KB for the game, 40 KB for Where your time goes (its
# statistics, weeks, advice, store and CSV loading; 57 KB gzipped in all when it was set).
BUDGET = 100_000 + 40_000
# Where the rules of the glyph, the motion and the budget are.
GLYPH = "web/site/style.css (@font-face) and cmake/web.cmake (the glyph's font)"
MOTION = "web/site/screen.js and web/site/style.css"
BUDGET_RULE = "cmake/web.cmake and cmake/site.cmake (what the site is made of)"


def note_gaps(figure, what, gaps):
    if gaps:
        figure(
            f"largest gap between shown times and in-page waits, {what}, over {len(gaps)} "
            f"answers: {max(gaps) * 1000:.1f} ms"
        )


def visible(browser, element_id):
    return browser.execute_script(
        "const e = document.getElementById(arguments[0]);"
        "return !!e && e.getClientRects().length > 0 &&"
        " getComputedStyle(e).visibility !== 'hidden'",
        element_id,
    )


def keypad_keys(browser):
    """The keypad's keys for playing, as the page has them, every one shown: [key, left, top,
    right, bottom] each."""
    keys = game_keys(browser)
    check([key["key"] for key in keys if not key["shown"]], [], "keys of the keypad hidden", KEYPAD)
    return [[key["key"], *key["box"]] for key in keys]


def off_screen(keys, width, height):
    return [key for key in keys if key[1] < 0 or key[2] < 0 or key[3] > width or key[4] > height]


def ax_node(browser, selector):
    """The accessibility tree's node of an element: its role, name, value and description."""
    document = browser.execute_cdp_cmd("DOM.getDocument", {"depth": 0})["root"]["nodeId"]
    node = browser.execute_cdp_cmd("DOM.querySelector", {"nodeId": document, "selector": selector})[
        "nodeId"
    ]
    found = browser.execute_cdp_cmd(
        "Accessibility.getPartialAXTree", {"nodeId": node, "fetchRelatives": False}
    )["nodes"][0]
    return {
        key: found.get(key, {}).get("value") for key in ("role", "name", "value", "description")
    }


def ax_text(browser, selector):
    """The text of an element as the accessibility tree holds it, its static texts joined."""
    document = browser.execute_cdp_cmd("DOM.getDocument", {"depth": 0})["root"]["nodeId"]
    node = browser.execute_cdp_cmd("DOM.querySelector", {"nodeId": document, "selector": selector})[
        "nodeId"
    ]
    backend = browser.execute_cdp_cmd("DOM.describeNode", {"nodeId": node})["node"]
    tree = browser.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
    nodes = {node["nodeId"]: node for node in tree}

    def texts(node):
        if node.get("role", {}).get("value") == "StaticText":
            yield node.get("name", {}).get("value", "")
        else:
            for child in node.get("childIds", []):
                yield from texts(nodes[child])

    return "".join(
        text
        for node in tree
        if node.get("backendDOMNodeId") == backend["backendNodeId"]
        for text in texts(node)
    )


@pytest.mark.rule(TEXTS)
def test_whole_game(browser, site, shot, figure):
    """Setup with one bad answer and defaults, two rounds of five with the adaptation between,
    n, then a new game from the focused New game button, on a 1280x800 screen; the output is the
    program's to the character."""
    emulate(browser, 1280, 800, phone=False)
    page = Page(browser, site.url + "?numb=5")
    figure(f"navigation to the first question: {page.probe('firstQuestion') / 1000:.3f} s")
    page.ends_with(LEVEL)
    page.type("0", Keys.ENTER)
    page.wait_for(lambda text, problems: text == f"{LEVEL}0\n{LEVEL}", "the level again")
    expected = f"{LEVEL}0\n" + page.setup(operator="-") + header(1, "-", 1, "h", 5)
    text = page.wait_for(lambda now, problems: problems == 1 and now, "problem 1")
    page.expect(
        text.startswith(expected), "the setup", expected=expected, shown=text[: len(expected)]
    )
    # (wait in seconds, answer right, typed with Backspace edits)
    plan = [
        (0.2, True, False),
        (0.7, False, False),
        (1.3, True, True),
        (2.0, True, False),
        (0.45, False, False),
    ]
    played, gaps = page.round(
        0, plan, shot=(2, lambda: shot("mid-round-1280x800", "mid-round, 1280x800"))
    )
    expected += played
    page.expect_text(expected, "the first round")
    page.type("y", Keys.ENTER)
    # 3 of 5 right: neither the digits nor the count change, the hardness goes up.
    expected += "y\n\n" + header(1, "-", 2, "h", 5)
    plan = [
        (0.3, True, False),
        (1.1, True, False),
        (0.25, True, False),
        (1.6, True, False),
        (0.9, True, False),
    ]
    played, more = page.round(5, plan)
    expected += played
    page.expect_text(expected, "two rounds")
    shot("report-1280x800", "report, 1280x800")
    page.type("n", Keys.ENTER)
    page.game_over()
    page.expect_text(expected + "n\n\n", "the whole game")
    note_gaps(figure, "keys", gaps + more)
    # The focused New game button takes Enter.
    page.type(Keys.ENTER)
    page.wait_for(lambda text, problems: text == LEVEL, "a new game")
    # Without a touch screen: no keypad, and How to play open.
    shown = browser.execute_script(
        "return ['keypad', 'keyboard', 'refused']"
        " .filter((id) => !document.getElementById(id).hidden)"
        " .concat(document.getElementById('how').open ? ['how'] : [])"
    )
    assert shown == ["how"], f"shown on a desktop screen: {shown}"


@pytest.mark.rule(LINE)
def test_end_of_input(browser, site):
    """Ctrl+D after typed digits sends them without a line end, and again on the empty rest of
    the line ends input: the number typed counts, and the game runs out at once."""
    page = Page(browser, site.url + "?disp=v&numb=3")
    expected = page.setup() + header(1, "+", 1, "v", 3)
    page.wait_for(lambda text, problems: problems == 1, "problem 1")
    page.type("7")
    page.ctrl("d")
    page.ctrl("d")
    page.game_over()
    # As on a terminal, Ctrl+D moves to no new line, so the verdict follows the answer; the
    # answer stays 7 for the problems after the end of input.
    text = page.text()
    problems = re.findall(pattern("vertical") + "7?" + SHOWN_TIME, text)
    page.expect(len(problems) == 3, f"{len(problems)} problems")
    correct = 0
    for index, (x, op, y, seconds) in enumerate(problems):
        result = int(x) + int(y)
        correct += result == 7
        expected += (
            problem_text("v", int(x), op, int(y))
            + ("7" if index == 0 else "")
            + verdict(seconds, result == 7, result)
        )
    page.expect_text(expected + report(correct, 3 - correct, 3) + "\n", "the game")


@pytest.mark.rule(LINE)
def test_interrupt(browser, site):
    """Ctrl+C stops the game, as it stops the program on a terminal."""
    page = Page(browser, site.url)
    page.ends_with(LEVEL)
    page.type("12")
    page.ctrl("c")
    page.game_over()
    page.expect_text(LEVEL + "12^C\n", "the game stopped")


@pytest.mark.rule(PAGE)
def test_wrong_option(browser, site):
    """A wrong option in the address gives the usage text; the page names the option, and its
    focused action plays without options."""
    page = Page(browser, site.url + "?disp=h&numb=0&disp=v")
    page.game_over(focused="plain")
    page.expect_text(USAGE, "the usage text")
    named = page.until(
        "return !document.getElementById('refused').hidden && "
        "document.querySelector('#refused span').textContent",
        "the refused option",
    )
    assert named == "numb=0", f"the page names {named!r} as the refused option"
    page.type(Keys.ENTER)
    page.wait_for(lambda text, problems: text == LEVEL, "a game")
    assert browser.execute_script("return location.search") == "", "options left in the address"


@pytest.mark.rule(PAGE)
def test_hostile_address(browser, site, site_dir):
    """Address text is shown as text: markup in an option adds nothing to the page."""
    hostile = "<img src=x onerror=alert(1)>"
    page = Page(browser, site.url + "?disp=" + hostile)
    page.game_over(focused="plain")
    named = page.until(
        "return !document.getElementById('refused').hidden && "
        "document.querySelector('#refused span').textContent",
        "the refused option",
    )
    assert named == "disp=" + hostile, f"the page names {named!r} as the refused option"
    with open(os.path.join(site_dir, "index.html"), encoding="utf-8") as built:
        scripts = built.read().count("<script>")
    found = browser.execute_script(
        "return [document.getElementsByTagName('img').length, document.scripts.length,"
        " document.querySelector('#refused span').childElementCount]"
    )
    assert found == [0, scripts, 0], f"images, scripts and elements in the named option: {found}"


@pytest.mark.rule(PAGE)
def test_game_from_disk(browser, site):
    """The site is one file that plays when opened straight from disk, without a server, and
    promises no offline play there."""
    page = Page(browser, site.disk_url + "?numb=1")
    page.setup()
    page.answer(0, 0.1, True)
    assert not visible(browser, "offline"), "the offline sentence shows on a page from disk"


@pytest.mark.rule(LINE)
def test_keys_and_tab(browser, site, figure):
    """Keys reach the game and Tab does not: Tab and Shift+Tab leave the answer field, every
    control shows its focus, a digit composed as Android's keyboards do arrives once, and the
    key-to-paint times of 60 keys are taken."""
    page = Page(browser, site.url + "#keypad=on")
    page.ends_with(LEVEL)
    answer = "return document.activeElement === document.getElementById('answer')"
    assert browser.execute_script(answer), "the answer field has no focus at the start"
    browser.execute_script("window.probe.keyPaint = []; window.probe.keys = 0")
    for _ in range(30):
        page.type("7")
        time.sleep(0.03)
        page.type(Keys.BACKSPACE)
        time.sleep(0.03)
    time.sleep(0.3)  # Event Timing reports a key after its paint
    paint, keys = browser.execute_script("return [window.probe.keyPaint, window.probe.keys]")
    worst = f"{max(paint):.0f} ms" if paint else "under 16 ms"
    figure(
        f"key to paint (Event Timing) over {keys} keys: worst {worst}, {len(paint)} at 16 ms "
        "or more"
    )
    page.expect_text(LEVEL, "after 30 digits and 30 Backspaces")
    page.type(Keys.TAB)
    assert not browser.execute_script(answer), "Tab stays in the answer field"
    # Tab on through the page: each control it reaches shows a ring of at least 2 px.
    seen = []
    for _ in range(40):
        focused = browser.execute_script(
            "const e = document.activeElement; const style = getComputedStyle(e);"
            "return e === document.body ? null : [e.outerHTML.slice(0, 60),"
            " style.outlineStyle !== 'none' ? parseFloat(style.outlineWidth) : 0]"
        )
        if focused is None or focused[0] in [f for f, _ in seen]:
            break
        seen.append(focused)
        ActionChains(browser).send_keys(Keys.TAB).perform()
    unmarked = [f for f, width in seen if width < 2]
    assert (
        len(seen) >= 18 and not unmarked
    ), f"controls reached by Tab: {len(seen)}, without a focus ring: {unmarked}"
    browser.execute_script("document.getElementById('answer').focus()")
    ActionChains(browser).key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(Keys.SHIFT).perform()
    assert not browser.execute_script(answer), "Shift+Tab stays in the answer field"
    browser.execute_script("document.getElementById('answer').focus()")
    page.type("1")
    # A digit as Android's Gboard types it: composed, then committed.
    browser.execute_cdp_cmd(
        "Input.imeSetComposition", {"text": "5", "selectionStart": 1, "selectionEnd": 1}
    )
    browser.execute_cdp_cmd("Input.insertText", {"text": "5"})
    page.type(Keys.ENTER)
    page.wait_for(lambda text, problems: text == f"{LEVEL}15\n{OPERATOR}", "the operator")


@pytest.mark.rule(LINE)
def test_type_ahead_and_paste(browser, site):
    """Keys typed while the program is busy are kept and sent in order; a paste of several
    lines sends each whole line, and leaves the last part in the field, before the text after
    the caret."""
    page = Page(browser, site.url + "?numb=1")
    page.ends_with(LEVEL)
    page.type("2", Keys.ENTER, "-", Keys.ENTER, Keys.ENTER)
    # As on a terminal, a line typed ahead shows as it is typed, which may be before the
    # question it answers.
    text = page.wait_for(lambda now, problems: problems == 1 and now, "problem 1")
    page.expect(
        header(2, "-", 1, "h", 1) in text
        and [text.count(question) for question in (LEVEL, OPERATOR, HARD)] == [1, 1, 1],
        "the setup typed ahead",
    )
    page = Page(browser, site.url + "?numb=1")
    page.ends_with(LEVEL)
    page.type("9", Keys.LEFT)
    browser.execute_script(
        """
      const data = new DataTransfer();
      data.setData('text/plain', arguments[0]);
      document.getElementById('answer').dispatchEvent(
        new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));""",
        "1\r\n+\n3",
    )
    # Both lines show as they are pasted, before the questions they answer, as on a terminal.
    page.wait_for(
        lambda text, problems: text == f"{LEVEL}1\n+\n{OPERATOR}{HARD}", "the pasted lines"
    )
    value = browser.execute_script("return document.getElementById('answer').value")
    assert value == "39", f"after the paste the field holds {value!r}"
    page.type(Keys.ENTER)
    page.wait_for(lambda text, problems: header(1, "+", 39, "h", 1) in text, "the round")


@pytest.mark.rule(SPOKEN)
def test_answer_field(browser, site):
    """The answer field is named for what it takes, its value is what was typed, and its
    description is the question waiting, in words."""
    page = Page(browser, site.url + "?numb=1")
    page.ends_with(LEVEL)
    field = ax_node(browser, "#answer")
    assert field["role"] == "textbox" and field["name"] == "Your answer", field
    page.type("1")
    field = ax_node(browser, "#answer")
    assert field["value"] == "1", f"typed 1, the field's value is {field['value']!r}"
    page.type(Keys.BACKSPACE, Keys.ENTER)
    for question in (OPERATOR, HARD):
        page.ends_with(question)
        page.type(Keys.ENTER)
    text = page.wait_for(lambda now, problems: problems == 1 and now, "problem 1")
    problem = unanswered(text)
    x, y = problem["x"], problem["y"]
    page.type("12")
    field = ax_node(browser, "#answer")
    assert (
        field["value"] == "12"
        and browser.execute_script("return document.getElementById('answer').value") == "12"
    ), field
    # While the field keeps the focus a screen reader has just said the question; the
    # description is for a player who comes back to it.
    page.type(Keys.TAB)
    description = ax_node(browser, "#answer")["description"] or ""
    assert re.search(rf"\b{x} plus {y} equals\.?$", description), f"described as {description!r}"


@pytest.mark.rule(SPOKEN)
def test_screen_reader(browser, site, axe, figure):
    """What a screen reader gets over one round: one live-region node per piece of output, in
    words with every operator and each time one number, each problem first and each verdict
    after the next problem with the answer the program read; going back, the live region is the
    game in words, and the program's raw text is kept out of the accessibility tree
    (web/site/words.js, spoken.js)."""
    page = Page(browser, site.url + "?numb=2")
    page.setup()
    first = page.answer(0, 0.1, True)
    # Once the clock runs: axe-core's work would otherwise delay it.
    page.until("return window.probe.problems[1]?.shown", "problem 2 drawn")
    axe("the desktop page in mid-round")
    second = page.answer(1, 0.1, False)
    page.ends_with(CONTINUE)
    spoken = page.until(
        "const s = window.probe.spoken;"
        "return s.length >= 6 && /Continue/.test(s[s.length - 1]) && s",
        "the continue prompt in the live region",
    )
    figure("the live region over one round of two problems, node by node:")
    for number, piece in enumerate(spoken, 1):
        figure(f"  {number:2}| " + piece.replace("\n", "\n    | ").replace("\t", "\\t"))
    nodes = browser.execute_script("return document.getElementById('spoken').children.length")
    assert (
        len(spoken) == 6 and nodes == 6
    ), f"{len(spoken)} nodes added, {nodes} kept for 6 pieces of output: {spoken!r}"

    def said(seconds):
        """A time as one number: 5.51, 5 point 51 or 5 point 5 1, never 5 .51."""
        whole, part = seconds.split(".")
        return rf"\b({whole}\.{part}|{whole} point ({part}|{' '.join(part)}))\b"

    def problem(answered):
        """The problem, said before anything else in its node."""
        word = {"+": "plus", "-": "minus"}[answered.op]
        return rf"^{answered.x} {word} {answered.y} equals\.\n"

    result = second.x + second.y
    # (what, the piece's pattern)
    for index, (what, said_so) in enumerate(
        [
            ("the level question", r"level\b.*\b18\b"),
            ("the operator question with both choices", r"operator\b.*\bplus\b.*\bminus\b"),
            ("the Hard question", r"Hard\b.*\b60\b"),
            ("the first problem, then the header", problem(first) + r"Round of 2 problems\b"),
            (
                "the second problem, then the verdict on the first",
                problem(second) + rf"You answered {first.answer}: Right\b.*" + said(first.seconds),
            ),
            (
                "a wrong verdict, the report and the prompt",
                rf"^You answered {second.answer}: Wrong\b.*\b{result}\b.*"
                + said(second.seconds)
                + r"(.|\n)*\b50\b.*\blow\b(.|\n)*Continue this game",
            ),
        ]
    ):
        assert re.search(said_so, spoken[index]), f"node {index + 1}, {what}: {spoken[index]!r}"
    for piece in spoken:
        assert not re.search(r"[-+=()\[\]\t\uff1f]|\d \.\d", piece) and "" not in piece.split(
            "\n"
        ), f"symbols, rules or empty lines in {piece!r}"
    assert ax_text(browser, "#output") == "", "the program's raw text in the accessibility tree"
    words = re.sub(r"\s+", "", ax_text(browser, "#spoken"))
    assert words == re.sub(r"\s+", "", "".join(spoken)), "the game in words, going back"
    page.type("n", Keys.ENTER)
    page.game_over()
    last = page.until("const s = window.probe.spoken; return s[s.length - 1]", "the last words")
    assert last == "Game over.", f"the live region's last words: {last!r}"


@pytest.mark.rule(STYLE)
def test_phone(browser, site, phone, shot, axe, figure):
    """A 360x740 touch phone: the keypad on screen with the line being typed, and a game at
    level 18 by taps, a right answer, a wrong one after Backspace, then n and the keypad's New
    game. The header fits one line, no number breaks across lines, text is at least 14 px, and
    at 320 px nothing reaches past the screen's edge."""
    phone(360, 740)
    page = Page(browser, site.url + "?numb=2")
    page.ends_with(LEVEL)
    layout = browser.execute_script(
        """
      return { keypad: !document.getElementById('keypad').hidden,
               inputmode: document.getElementById('answer').getAttribute('inputmode'),
               font: parseFloat(getComputedStyle(document.getElementById('output')).fontSize) };"""
    )
    check(layout["keypad"], True, "the keypad shows on a phone", KEYPAD)
    keys = keypad_keys(browser)
    small = [k for k in keys if k[3] - k[1] < 44 or k[4] - k[2] < 44 or k[2] < 0 or k[4] > 740]
    check(small, [], "keys under 44x44 px or off the screen", STYLE)
    assert layout["inputmode"] == "none", "the system keyboard would come up too"
    assert layout["font"] >= 14, f"text of {layout['font']} px"
    assert page_width(browser) <= 360, f"the page is {page_width(browser)} px wide"
    expected = page.setup("18", "-", by=page.tap) + header(18, "-", 1, "h", 2)
    page.wait_for(lambda text, problems: problems == 1, "problem 1")
    first = page.answer(0, 0.3, True, by=page.tap)
    # Once the clock runs: axe-core's work would otherwise delay it.
    page.until("return window.probe.problems[1]?.shown", "problem 2 drawn")
    shot("mid-round-level18-360x740", "mid-round at level 18, 360x740")
    assert page.split_numbers() == [], "numbers broken across lines"
    axe("the phone in mid-round at level 18")
    second = page.answer(1, 0.6, False, edit=True, by=page.tap)
    page.ends_with(CONTINUE)
    expected += first.text + second.text + report(1, 1, 2)
    page.expect_text(expected, "the round at level 18")
    assert page.split_numbers() == [], "numbers broken across lines"
    # At 14 px or more the header takes two lines: broken after a comma, not inside a setting.
    broken = [
        field
        for field in header(18, "-", 1, "h", 2).rstrip("\n").split(",")
        if page.lines_taken(field) != 1
    ]
    assert not broken, f"the round's header breaks inside {broken}"
    typed = browser.execute_script(
        """
      const answer = document.getElementById('answer').getBoundingClientRect();
      const keypad = document.getElementById('keypad').getBoundingClientRect();
      return [answer.top, answer.bottom, keypad.top, keypad.bottom];"""
    )
    assert (
        typed[0] >= 0 and typed[1] <= typed[2] and typed[3] <= 740
    ), f"the typed line is hidden: answer field and keypad at {typed}"
    shot("report-360x740", "report, 360x740")
    note_gaps(figure, "taps", [first.gap, second.gap])
    page.tap("n", Keys.ENTER)
    page.until("return document.getElementById('over').textContent === 'Game over.'", "Game over.")
    new = browser.execute_script(
        """
      const key = document.querySelector('#keypad [data-key="new"]');
      const box = key && key.getBoundingClientRect();
      return key && !key.hidden && box.width >= 44 && box.height >= 44 && box.top >= 0 &&
        box.bottom <= innerHeight"""
    )
    assert new, "after Game over. the keypad offers no New game key on screen"
    page.touch("#keypad [data-key='new']")
    page.wait_for(lambda text, problems: text == LEVEL, "a new game from the keypad")
    # The system keyboard on request: the keypad goes, and the setting stays in the fragment.
    page.touch("#keyboard")
    state = page.until(
        "return document.getElementById('keypad').hidden && ["
        " document.getElementById('answer').getAttribute('inputmode'),"
        " location.hash, location.search, document.getElementById('how').open]",
        "the keypad to go",
    )
    assert state == [
        None,
        "#keypad=off",
        "?numb=2",
        False,
    ], f"after System keyboard: inputmode, fragment, query, How to play open: {state}"
    phone(320, 640)
    time.sleep(0.3)
    assert page_width(browser) <= 320, f"at 320 px the page reaches {page_width(browser)} px"


@pytest.mark.rule(KEYPAD)
def test_every_key(browser, site, phone):
    """Each key of the keypad, as the page has them, tapped once on a phone: a key of a
    character puts it in the line at the caret, Backspace takes one back, Enter sends the line,
    and New game, once the game is over, starts the next."""
    phone(360, 740)
    page = Page(browser, site.url + "?numb=1")
    page.ends_with(LEVEL)
    field = "return document.getElementById('answer').value"
    names = [key["key"] for key in game_keys(browser)]
    special = ["Backspace", "Enter"]
    check([name for name in special if name not in names], [], "keys missing", KEYPAD)
    typed = ""
    for name in names:
        if name in special:
            continue
        page.touch(f"#keypad [data-key='{name}']")
        typed += name
        check(browser.execute_script(field), typed, f"the line after a tap on {name!r}", LINE)
    while typed:
        page.touch("#keypad [data-key='Backspace']")
        typed = typed[:-1]
        check(browser.execute_script(field), typed, "the line after a tap on Backspace", LINE)
    expected = page.setup("2", by=page.tap) + header(2, "+", 1, "h", 1)
    page.answer(0, 0.05, True, by=page.tap)
    page.ends_with(CONTINUE)
    page.tap("n", Keys.ENTER)
    page.until("return document.getElementById('over').textContent", "the end of the game")
    page.expect(page.text().startswith(expected), "the game by taps", expected=expected)
    page.touch("#keypad [data-key='new']")
    page.wait_for(lambda text, problems: text == LEVEL, "a new game", LEVEL, rule=KEYPAD)


@pytest.mark.rule(STYLE)
@pytest.mark.parametrize("default_font_size", [24])
def test_large_font(browser, site, phone, shot):
    """A reader's 24 px default font on a 320x640 phone: nothing scrolls sideways, every key of
    the keypad is on screen, and a round at level 18 breaks no number across lines."""
    phone(320, 640)
    page = Page(browser, site.url + "?numb=2")
    page.ends_with(LEVEL)
    assert page_width(browser) <= 320, f"the page reaches {page_width(browser)} px"
    check(off_screen(keypad_keys(browser), 320, 640), [], "keys off the screen", STYLE)
    page.setup("18", by=page.tap)
    page.answer(0, 0.1, True, by=page.tap)
    page.wait_for(lambda text, problems: problems == 2, "problem 2")
    shot("large-font-320x640", "a 24 px default font, 320x640, mid-round at level 18")
    assert page.split_numbers() == [], "numbers broken across lines"
    assert page_width(browser) <= 320, f"the page reaches {page_width(browser)} px"


@pytest.mark.rule(STYLE)
def test_text_sizes(browser, browsers, fonts, site, figure):
    """The game's text is at least 14 px on a 360 px phone, and larger with a 24 px default
    font."""

    def size(driver, width, height, phone):
        emulate(driver, width, height, phone)
        Page(driver, site.url).ends_with(LEVEL)
        return driver.execute_script(
            "return parseFloat(getComputedStyle(document.getElementById('output')).fontSize)"
        )

    phone_size = size(browser, 360, 740, True)
    desktop_size = size(browser, 1280, 800, False)
    larger = browsers.get(fonts, 24)
    try:
        larger_size = size(larger, 360, 740, True)
    finally:
        emulate(larger, 1280, 800, False)
        larger.get("about:blank")
    figure(
        f"the game's text: {phone_size:g} px at 360 px, {desktop_size:g} px at 1280 px, "
        f"{larger_size:g} px at 360 px with a 24 px default font"
    )
    assert phone_size >= 14 and larger_size > phone_size


@pytest.mark.rule(STYLE)
def test_landscape(browser, site, phone, shot):
    """A phone held sideways, 740x360: the keypad's keys in the page's grid beside the text, all
    on screen."""
    phone(740, 360)
    page = Page(browser, site.url + "?numb=3")
    page.ends_with(LEVEL)
    layout = browser.execute_script(
        """
      const box = (e) => { const b = e.getBoundingClientRect();
                           return [b.left, b.top, b.right, b.bottom]; };
      return { keypad: box(document.getElementById('keypad')),
               screen: box(document.getElementById('screen')) };"""
    )
    keys = keypad_keys(browser)
    wide = game_keys(browser)[0]["columns"]
    shape = (len({round(key[1]) for key in keys}), len({round(key[2]) for key in keys}))
    check(
        shape,
        (wide, -(-len(keys) // wide)),
        f"the {len(keys)} keys' columns and rows, in the keypad's grid of {wide} columns",
        STYLE,
    )
    keypad, screen = layout["keypad"], layout["screen"]
    beside = keypad[0] >= screen[2] or keypad[2] <= screen[0]
    assert (
        beside and keypad[1] < screen[3] and screen[1] < keypad[3]
    ), f"the keypad {keypad} is not beside the text {screen}"
    check(off_screen(keys, 740, 360), [], "keys off the screen", STYLE)
    assert page_width(browser) <= 740
    page.setup(by=page.tap)
    page.answer(0, 0.1, True, by=page.tap)
    page.wait_for(lambda text, problems: problems == 2, "problem 2")
    shot("landscape-740x360", "a phone held sideways, 740x360, mid-round")


@pytest.mark.rule(STYLE)
@pytest.mark.parametrize("width, default_font_size", [(360, 16), (320, 24)])
def test_how_to_play(browser, site, phone, width):
    """How to play is reached from a phone's first screen and never widens the page."""
    phone(width, 740)
    page = Page(browser, site.url)
    page.ends_with(LEVEL)
    link = browser.execute_script(
        "const box = document.getElementById('how-link').getBoundingClientRect();"
        "return [box.top, box.bottom, box.width]"
    )
    assert (
        link[2] > 0 and link[0] >= 0 and link[1] <= 740
    ), f"the How to play link is not on the first screen: {link}"
    page.touch("#how-link")
    page.until(
        "const how = document.getElementById('how');"
        "const top = how.getBoundingClientRect().top;"
        "return how.open && top > -1 && top < innerHeight",
        "How to play, open and in view",
    )
    wide = browser.execute_script(
        """
      return Array.from(document.querySelectorAll('#how, #how *'), (e) => {
        const box = e.getBoundingClientRect();
        return [e.tagName, e.textContent.slice(0, 40), box.right, e.scrollWidth - e.clientWidth,
                getComputedStyle(e).overflowX];
      }).filter(([, , right, scrolls, overflow]) =>
        right > innerWidth || (scrolls > 0 && overflow !== 'visible'));"""
    )
    assert (
        not wide and page_width(browser) <= width
    ), f"How to play reaches {page_width(browser)} px: {wide}"


@pytest.mark.rule(GLYPH)
def test_glyph(browser, site):
    """The full-width question mark is drawn, at most two cells wide, with every installed font
    that has it hidden from the browser: so by the page's own font."""
    Page(browser, site.url).ends_with(LEVEL)
    drawn = browser.execute_async_script(
        """
      const done = arguments[arguments.length - 1];
      const family = getComputedStyle(document.getElementById('output')).fontFamily;
      const without = family.replace(/,\\s*"quarfel wide"/, '');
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
        done({ own: family !== without, wide: draw(family, '\\uff1f'),
               none: draw(family, '\\u0378'), cell: draw(family, 'W'),
               bare: draw(without, '\\uff1f'), bareNone: draw(without, '\\u0378') });
      });"""
    )
    assert drawn["own"], "the output's fonts do not end with the page's own"
    assert (
        drawn["bare"][0] == drawn["bareNone"][0]
    ), "a font of the system draws U+FF1F: the test would not see a missing glyph"
    assert drawn["wide"][0] != drawn["none"][0], "U+FF1F is drawn as a missing glyph"
    cell, wide = drawn["cell"][1], drawn["wide"][1]
    assert cell < wide <= 2 * cell, f"U+FF1F is {wide:.1f} px wide for cells of {cell:.1f} px"


@pytest.mark.rule(MOTION)
def test_motion(browser, site):
    """No endless motion: with reduced motion the idle game does not change; otherwise the
    caret blinks and then rests a few seconds after the last output."""

    def pictures():
        taken = []
        for _ in range(5):
            taken.append(browser.find_element(By.ID, "screen").screenshot_as_png)
            time.sleep(0.4)
        return taken

    browser.execute_cdp_cmd(
        "Emulation.setEmulatedMedia",
        {"features": [{"name": "prefers-reduced-motion", "value": "reduce"}]},
    )
    Page(browser, site.url).ends_with(LEVEL)
    assert len(set(pictures())) == 1, "the game moves with reduced motion"
    browser.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
    Page(browser, site.url).ends_with(LEVEL)
    shown_at = time.monotonic()
    assert len(set(pictures())) > 1, "the caret does not blink"
    time.sleep(max(0, shown_at + 5.5 - time.monotonic()))
    assert len(set(pictures())) == 1, "the caret still blinks at rest"


@pytest.mark.rule(WORKER)
def test_installable(browser, site):
    """Chromium finds the served page installable, and the page says it plays offline."""
    Page(browser, site.url).ends_with(LEVEL)

    def poll():
        errors = browser.execute_cdp_cmd("Page.getInstallabilityErrors", {})["installabilityErrors"]
        return errors == [], errors, False

    wait(poll, "Chromium's installability errors", [], WORKER, interval=0.2)
    assert visible(browser, "offline"), "the offline sentence is hidden on the served page"


@pytest.mark.rule(WORKER)
def test_offline(browser, site_dir, serve, tmp_path):
    """Once visited, the site plays with its server gone, at an address not visited before; a
    new version of the site, once visited, replaces the copy kept for offline play."""
    folder = tmp_path / "site"
    shutil.copytree(site_dir, folder)
    served = serve(str(folder))
    caches = (
        "const done = arguments[arguments.length - 1];" "caches.keys().then(done, () => done(null))"
    )
    page = Page(browser, served.url + "?numb=3")
    page.ends_with(LEVEL)
    page.until("return !!navigator.serviceWorker.controller", "the service worker")
    first = browser.execute_async_script(caches)
    # The next build: another page, so another cache name in sw.js.
    index, worker = folder / "index.html", folder / "sw.js"
    index.write_text(
        index.read_text(encoding="utf-8").replace(
            "<title>quarfel</title>", "<title>quarfel, new</title>", 1
        ),
        encoding="utf-8",
    )
    worker.write_text(
        re.sub(
            r"""(['"])quarfel-([0-9a-f]+)\1""",
            r"\1quarfel-new-\2\1",
            worker.read_text(encoding="utf-8"),
        ),
        encoding="utf-8",
    )
    page = Page(browser, served.url + "?numb=4")
    page.ends_with(LEVEL)
    check(len(first), 1, f"the caches kept after one version: {first}", WORKER)
    replaced = [first[0].replace("-", "-new-", 1)]

    def poll():
        now = browser.execute_async_script(caches)
        return now == replaced, now, False

    wait(poll, "the caches after a new version", replaced, WORKER, interval=0.1)
    served.close()
    page = Page(browser, served.url + "?disp=v&numb=1")
    assert browser.title == "quarfel, new", f"offline, the page is {browser.title!r}"
    page.setup()
    page.answer(0, 0.1, True)


@pytest.mark.rule(BUDGET_RULE)
def test_budget(site_dir, figure):
    """The site, index.html and sw.js, is at most BUDGET bytes."""
    sizes = {}
    for name in ("index.html", "sw.js"):
        with open(os.path.join(site_dir, name), "rb") as built:
            data = built.read()
        sizes[name] = (len(data), len(gzip.compress(data, 9)))
    raw = sum(size for size, _ in sizes.values())
    packed = sum(size for _, size in sizes.values())
    figure(
        f"site: {raw} bytes, {packed} gzipped: "
        + ", ".join(f"{name} {size} ({zipped} gzipped)" for name, (size, zipped) in sizes.items())
    )
    assert raw <= BUDGET, f"the site is {raw} bytes, over {BUDGET}"
