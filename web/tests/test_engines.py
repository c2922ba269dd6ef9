"""The page in three engines, Chromium, Firefox ESR and WebKitGTK, all from Debian: a game played by
key presses, one by taps on the keypad, one from disk, and offline play at an address never loaded
before, with no console error in any.

    /usr/bin/python3 -m pytest web/test_engines.py

The site is build-web/site and the web build's node_modules build-web/web/node_modules, or the
folders named by QUARFEL_SITE and QUARFEL_NODE_MODULES. Needs chromium, chromium-driver,
firefox-esr, webkit2gtk-driver, gir1.2-webkit2-4.1, python3-gi, xvfb, python3-selenium and
python3-pytest; Node.js with puppeteer-core in the node_modules (web/package.json).

Chromium runs under chromedriver and Selenium, headless. Firefox runs under puppeteer-core over
WebDriver BiDi, through web/engines/firefox.mjs. WebKitGTK runs under WebKitWebDriver and
Selenium on an Xvfb of the test's own, in web/engines/webkit-shell.py, which keeps its data on disk
so that WebKit writes the console out (MiniBrowser's in-memory sessions write none of it).
The server sends every file with `Cache-Control: no-cache`, so that offline only the page's own
service worker can serve it.
"""
import json
import os
import re
import select
import subprocess
import time

import pytest
from selenium import webdriver
from selenium.webdriver.chrome.service import Service as ChromeService
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions import interaction
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.pointer_input import PointerInput
from selenium.webdriver.common.by import By
from selenium.webdriver.webkitgtk.service import Service as WebKitService

import chromium
import pageutil

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = os.path.join(os.path.dirname(HERE), "build-web")
SITE = os.environ.get("QUARFEL_SITE", os.path.join(BUILD, "site"))
NODE_MODULES = os.environ.get("QUARFEL_NODE_MODULES", os.path.join(BUILD, "web", "node_modules"))

ENTER = "\ue007"  # WebDriver's Enter key
TIMEOUT = 20.0  # seconds for anything the page is waited for

# The program's output with every sent line echoed, as the page keeps it.
OUTPUT = "document.getElementById('output').textContent"
GAME_OVER = "document.getElementById('over').textContent"
FOCUSED = "document.activeElement && document.activeElement.id"
CONTROLLED = "!!(navigator.serviceWorker && navigator.serviceWorker.controller)"

# Debian's Selenium 4.8 gives WebKitGTK's options a key of the old protocol, and warns of its own.
pytestmark = pytest.mark.filterwarnings("ignore:platform is not a w3c capability")


class SeleniumEngine:
    """What a scenario asks of a browser, through a Selenium driver."""

    def goto(self, url):
        self.driver.get(url)

    def run(self, script):
        return self.driver.execute_script(f"return ({script});")

    def keys(self, *keys):
        # Key presses into whatever has the focus, as a player's keyboard gives them.
        ActionChains(self.driver).send_keys(*keys).perform()

    def tap(self, selector):
        """A finger's tap in the middle of the element, by WebDriver's touch pointer."""
        finger = ActionBuilder(self.driver, mouse=PointerInput(interaction.POINTER_TOUCH, "finger"))
        finger.pointer_action.move_to(self.driver.find_element(By.CSS_SELECTOR, selector))
        finger.pointer_action.pointer_down().pointer_up()
        finger.perform()


class Chromium(SeleniumEngine):
    def __init__(self, folder):
        options = chromium.options(folder / "profile")
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        self.driver = webdriver.Chrome(
            service=ChromeService(chromium.CHROMEDRIVER), options=options
        )

    def errors(self):
        return [
            entry["message"]
            for entry in self.driver.get_log("browser")
            if entry["level"] == "SEVERE"
        ]

    def quit(self):
        self.driver.quit()


class WebKit(SeleniumEngine):
    def __init__(self, folder, display):
        self.log = folder / "webkit.log"
        env = dict(os.environ, DISPLAY=display, QUARFEL_WEBKIT_DATA=str(folder / "webkit"))
        self.service = WebKitService("/usr/bin/WebKitWebDriver", log_path=str(self.log), env=env)
        self.service.start()
        options = webdriver.WebKitGTKOptions()
        options.binary_location = os.path.join(HERE, "engines", "webkit-shell.py")
        options.add_argument("--automation")
        # WebKitWebDriver matches this against the name the browser gives itself.
        options.set_capability("browserName", "quarfel-webkit-shell")
        try:
            self.driver = webdriver.Remote(self.service.service_url, options=options)
        except Exception:
            self.service.stop()
            raise

    def errors(self):
        # The shell's console lines: "CONSOLE <SOURCE> <LEVEL> text", after the place, if any.
        with open(self.log, encoding="utf-8", errors="replace") as log:
            return [match[1] for match in re.finditer(r"CONSOLE (?:\w+ )?ERROR (.*)", log.read())]

    def quit(self):
        try:
            self.driver.quit()
        finally:
            self.service.stop()


class Firefox:
    """Firefox ESR through web/engines/firefox.mjs, a request a line."""

    def __init__(self, folder):
        self.stderr = open(folder / "firefox.log", "wb")
        self.node = subprocess.Popen(
            ["node", os.path.join(HERE, "engines", "firefox.mjs"), NODE_MODULES],
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            stderr=self.stderr,
        )

    def request(self, op, timeout=60.0, **fields):
        self.node.stdin.write((json.dumps({"op": op, **fields}) + "\n").encode())
        self.node.stdin.flush()
        ready, _, _ = select.select([self.node.stdout], [], [], timeout)
        line = self.node.stdout.readline() if ready else b""
        if not line:
            raise RuntimeError(
                f"firefox.mjs gave no answer to {op} in {timeout} s; "
                f"its log: {self.stderr.name}"
            )
        answer = json.loads(line)
        if "error" in answer:
            raise RuntimeError(f"Firefox, {op}: {answer['error']}")
        return answer["value"]

    def goto(self, url):
        self.request("goto", url=url)

    def run(self, script):
        return self.request("run", script=script)

    def keys(self, *keys):
        self.request("keys", keys=list(keys))

    def tap(self, selector):
        self.request("tap", selector=selector)

    def errors(self):
        return self.request("errors")

    def quit(self):
        try:
            self.request("quit", timeout=20)
            self.node.wait(timeout=20)
        finally:
            if self.node.poll() is None:
                self.node.kill()
                self.node.wait()
            self.stderr.close()


@pytest.fixture(scope="module")
def display():
    """An Xvfb of the module's own, for WebKitGTK, which needs a display."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
        pass_fds=[write_end],
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
    )
    os.close(write_end)
    with os.fdopen(read_end) as announced:
        number = announced.readline().strip()
    try:
        assert number, "Xvfb named no display"
        yield ":" + number
    finally:
        xvfb.terminate()
        xvfb.wait()


@pytest.fixture
def server():
    served = pageutil.Site(SITE)
    yield served
    served.close()


@pytest.fixture
def engine(request, tmp_path):
    name = request.param
    if name == "chromium":
        browser = Chromium(tmp_path)
    elif name == "firefox":
        browser = Firefox(tmp_path)
    else:
        browser = WebKit(tmp_path, request.getfixturevalue("display"))
    yield browser
    browser.quit()


def wait_for(engine, script, test, what, timeout=TIMEOUT):
    """The value of `script` in the page once `test` holds for it."""
    end = time.monotonic() + timeout
    while True:
        value = engine.run(script)
        if test(value):
            return value
        if time.monotonic() > end:
            raise AssertionError(f"waited {timeout:.0f} s for {what}; the page has {value!r}")
        time.sleep(0.05)


def wait_output(engine, pattern, what, verdicts=0):
    """The output once it ends with `pattern` (a regular expression) after `verdicts` verdicts,
    and the match."""
    tail = re.compile(f"(?:{pattern})\\Z")
    text = wait_for(
        engine,
        OUTPUT,
        lambda text: text is not None
        and tail.search(text)
        and text.count("Time used = ") == verdicts,
        what,
    )
    return text, tail.search(text)


# The problem waiting at the end of the output, either layout: x, the operator, y.
PROBLEM = {"h": r"(\d+)([+-])(\d+)=", "v": r" *(\d+)\n([+-]) +(\d+)\n-{25}\n="}


def taps(engine, *keys):
    """The keys as taps on the keypad's buttons, a character at a time."""
    for key in keys:
        for name in ["Enter"] if key == ENTER else key:
            engine.tap(f"#keypad [data-key='{name}']")


def play(engine, disp, number, rights, send=lambda engine, *keys: engine.keys(*keys)):
    """Setup by Enter alone, a round answered right or wrong by `rights`, then n, each line sent
    by `send`; checks the output, to the byte, but for the answer times that it shows."""
    wait_output(engine, re.escape(pageutil.LEVEL), "the level question")
    focused = engine.run(FOCUSED)
    assert focused == "answer", f"the focus is on {focused!r}, not the answer field"
    expected = ""
    for question in (pageutil.LEVEL, pageutil.OPERATOR, pageutil.HARD):
        wait_output(engine, re.escape(question), repr(question))
        send(engine, ENTER)
        expected += question + "\n"
    expected += pageutil.header(1, "+", 1, disp, number)
    for index, right in enumerate(rights):
        _, problem = wait_output(engine, PROBLEM[disp], f"problem {index + 1}", index)
        x, op, y = int(problem[1]), problem[2], int(problem[3])
        result = x + y if op == "+" else x - y
        answer = result if right else result + 1
        send(engine, str(answer), ENTER)
        # The time is the one thing the page may choose: it is read back from the output.
        expected += f"{pageutil.problem_text(disp, x, op, y)}{answer}\n"
        expected += pageutil.verdict("{}", right, result)
    wait_output(engine, re.escape(pageutil.CONTINUE), "the continue prompt", len(rights))
    send(engine, "n", ENTER)
    wait_for(engine, GAME_OVER, lambda text: text == "Game over.", "Game over.")
    correct = sum(rights)
    expected += pageutil.report(correct, len(rights) - correct, len(rights)) + "n\n\n"
    text = engine.run(OUTPUT)
    times = re.findall(r"Time used = (\d+\.\d\d)\t", text)
    assert len(times) == len(rights), f"answer times {times} in {text!r}"
    assert text == expected.format(*times)


def keys(engine, server):
    """A game by key presses: setup, one answer right and one wrong, then n."""
    engine.goto(server.url + "?numb=2")
    play(engine, "h", 2, [True, False])


def tapped(engine, server):
    """A game by taps on the keypad, shown as on a touch screen."""
    engine.goto(server.url + "?numb=2#keypad=on")
    play(engine, "h", 2, [False, True], send=taps)


def from_disk(engine, server):
    """The page alone, opened from disk, plays a game by keys."""
    engine.goto(server.disk_url + "?numb=1&disp=v")
    play(engine, "v", 1, [False])


def offline(engine, server):
    """Once the service worker controls the page, the site plays with its server gone, at an
    address not loaded before."""
    engine.goto(server.url + "?numb=2")
    wait_output(engine, re.escape(pageutil.LEVEL), "the level question")
    wait_for(engine, CONTROLLED, bool, "the service worker to control the page")
    server.close()
    engine.goto(server.url + "?numb=1&disp=v")
    search = engine.run("location.search")
    assert search == "?numb=1&disp=v", f"offline, the page is at {search!r}"
    play(engine, "v", 1, [True])


@pytest.mark.parametrize(
    "scenario", [keys, tapped, from_disk, offline], ids=lambda scenario: scenario.__name__
)
@pytest.mark.parametrize("engine", ["chromium", "firefox", "webkit"], indirect=True)
def test_engine(engine, server, scenario):
    failure = None
    try:
        scenario(engine, server)
    except Exception as error:  # the console is read all the same: it often says why
        failure = error
    errors = engine.errors()
    if failure or errors:
        pytest.fail(
            "\n".join(
                ([f"{type(failure).__name__}: {failure}"] if failure else [])
                + [f"console error: {error}" for error in errors]
            ),
            pytrace=False,
        )
