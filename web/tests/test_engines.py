"""The page in three engines, Chromium, Firefox ESR and WebKitGTK, all from Debian: a game played by
key presses, one by taps on the keypad, one from disk, and offline play at an address never loaded
before, with no console error in any.

    /usr/bin/python3 -m pytest web/tests -m engines [--site DIR] [--node-modules DIR] [--logs DIR]

Each engine is a parameter of the one test; what an engine needs is checked before it starts, and
a missing package fails at once, named: chromium and chromium-driver; firefox-esr, Node.js and
puppeteer-core in the node_modules (web/package.json); webkit2gtk-driver, gir1.2-webkit2-4.1,
python3-gi and xvfb.

Chromium runs under chromedriver and Selenium, headless. Firefox runs under puppeteer-core over
WebDriver BiDi, through engines/firefox.mjs. WebKitGTK runs under WebKitWebDriver and Selenium
on an Xvfb of the test's own, in engines/webkit-shell.py, which keeps its data on disk so that
WebKit writes the console out (MiniBrowser's in-memory sessions write none of it). The site is
served with `Cache-Control: no-cache`, so that offline only the page's own service worker can
serve it. Each engine's logs stay in LOGS/engines/<test>.
"""
import json
import os
import pathlib
import re
import shutil
import subprocess

import pytest
from selenium import webdriver
from selenium.webdriver.chrome.service import Service as ChromeService
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions import interaction
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.pointer_input import PointerInput
from selenium.webdriver.common.by import By
from selenium.webdriver.remote.remote_connection import RemoteConnection
from selenium.webdriver.webkitgtk.service import Service as WebKitService

from web.tests.support import chromium
from web.tests.support.firefox import Firefox, lacks_puppeteer
from web.tests.support.packages import lacking as lacking_packages
from web.tests.support.failure import KEYPAD, PAGE, TEXTS, WORKER, check, check_text
from web.tests.support.site import wait
from web.tests.support.texts import (
    CONTINUE,
    HARD,
    LEVEL,
    OPERATOR,
    SHOWN_TIME,
    TIME_USED,
    header,
    problem_text,
    report,
    unanswered,
    verdict,
)

HERE = pathlib.Path(__file__).resolve().parent
ENTER = "\ue007"  # WebDriver's Enter key
TIMEOUT = 20.0  # seconds for anything the page is waited for

# The program's output with every sent line echoed, as the page keeps it.
OUTPUT = "document.getElementById('output').textContent"
GAME_OVER = "document.getElementById('over').textContent"
FOCUSED = "document.activeElement && document.activeElement.id"
CONTROLLED = "!!(navigator.serviceWorker && navigator.serviceWorker.controller)"

pytestmark = [
    pytest.mark.engines,
    # Debian's Selenium 4.8 gives WebKitGTK's options a key of the old protocol, and warns of it.
    pytest.mark.filterwarnings("ignore:platform is not a w3c capability"),
]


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
        options.binary_location = str(HERE / "engines" / "webkit-shell.py")
        options.add_argument("--automation")
        # WebKitWebDriver matches this against the name the browser gives itself.
        options.set_capability("browserName", "quarfel-webkit-shell")
        # Selenium waits for an answer without end unless told: a shell that never starts
        # would hang the run.
        RemoteConnection.set_timeout(60)
        try:
            self.driver = webdriver.Remote(self.service.service_url, options=options)
        except Exception:
            self.service.stop()
            raise
        finally:
            RemoteConnection.reset_timeout()

    def errors(self):
        # The shell's console lines: "CONSOLE <SOURCE> <LEVEL> text", after the place, if any.
        with open(self.log, encoding="utf-8", errors="replace") as log:
            return [match[1] for match in re.finditer(r"CONSOLE (?:\w+ )?ERROR (.*)", log.read())]

    def quit(self):
        try:
            self.driver.quit()
        finally:
            self.service.stop()


def webkit_typelibs():
    """What the WebKitGTK shell lacks of gi and its typelibs, as its own Python sees it."""
    shell = (HERE / "engines" / "webkit-shell.py").read_text(encoding="utf-8")
    versions = re.findall(r'gi\.require_version\("(\w+)", "([\d.]+)"\)', shell)
    script = "import gi\n" + "".join(f"gi.require_version({n!r}, {v!r})\n" for n, v in versions)
    done = subprocess.run(
        ["/usr/bin/python3", "-c", script], capture_output=True, text=True, timeout=30
    )
    if "No module named 'gi'" in done.stderr:
        return [("Python's gi", "apt-get install python3-gi")]
    packages = {"WebKit2": "gir1.2-webkit2-4.1", "Gtk": "gir1.2-gtk-3.0"}
    return [
        (f"the typelib {name} {version}", "apt-get install " + packages.get(name, name))
        for name, version in versions
        if f"Namespace {name} not available" in done.stderr
    ]


# What each engine needs of Debian, beyond Python's Selenium and pytest.
PACKAGES = {
    "chromium": ["chromium", "chromium-driver"],
    "firefox": ["firefox-esr", "nodejs"],
    "webkit": ["webkit2gtk-driver", "gir1.2-webkit2-4.1", "python3-gi", "xvfb"],
}


def missing(name, node_modules):
    """What the engine `name` needs and lacks: (what, how to get it) each."""
    absent = [
        (package, f"apt-get install {package}") for package in lacking_packages(PACKAGES[name])
    ]
    puppeteer = lacks_puppeteer(node_modules)
    if name == "firefox" and puppeteer:
        absent.append((puppeteer, "the web build's npm packages (cmake --build --preset web)"))
    if name == "webkit" and not absent:
        absent = webkit_typelibs()
    return absent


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
def server(site_dir, serve):
    return serve(site_dir)


@pytest.fixture
def engine(request, pytestconfig):
    name = request.param
    node_modules = pytestconfig.getoption("node_modules")
    lacking = missing(name, node_modules)
    if lacking:
        pytest.fail(
            f"{name} cannot start without " + "; ".join(f"{what} ({how})" for what, how in lacking),
            pytrace=False,
        )
    logs = pathlib.Path(pytestconfig.getoption("logs")).resolve() / "engines"
    folder = logs / re.sub(r"[^\w.-]+", "-", request.node.name)
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    if name == "chromium":
        browser = Chromium(folder)
    elif name == "firefox":
        browser = Firefox(folder / "firefox.log", node_modules)
    else:
        browser = WebKit(folder, request.getfixturevalue("display"))
    yield browser
    browser.quit()


def wait_for(engine, script, test, what, expected=None, rule=PAGE):
    """The value of `script` in the page once `test` holds for it."""

    def poll():
        value = engine.run(script)
        return test(value) and value, value, False

    return wait(poll, what, expected, rule, TIMEOUT, interval=0.05)


def wait_output(engine, test, what, expected, verdicts=0):
    """The output once `test` holds for it after `verdicts` verdicts."""
    return wait_for(
        engine,
        OUTPUT,
        lambda text: text is not None and text.count(TIME_USED) == verdicts and test(text),
        what,
        expected,
        TEXTS,
    )


def taps(engine, *keys):
    """The keys as taps on the keypad's buttons, a character at a time."""
    for key in keys:
        for name in ["Enter"] if key == ENTER else key:
            selector = f"#keypad [data-key='{name}']"
            shown = engine.run(f"!!document.querySelector({json.dumps(selector)})?.offsetParent")
            check(shown, True, f"a key {name!r} on the keypad", KEYPAD)
            engine.tap(selector)


def play(engine, disp, number, rights, send=lambda engine, *keys: engine.keys(*keys)):
    """Setup by Enter alone, a round answered right or wrong by `rights`, then n, each line sent
    by `send`; checks the output, to the byte, but for the answer times that it shows."""
    ends = lambda end: lambda text: text.endswith(end)  # noqa: E731
    wait_output(engine, ends(LEVEL), "the level question", LEVEL)
    check(engine.run(FOCUSED), "answer", "the focus at the start", PAGE)
    expected = ""
    for question in (LEVEL, OPERATOR, HARD):
        wait_output(engine, ends(question), "the setup", expected + question)
        send(engine, ENTER)
        expected += question + "\n"
    expected += header(1, "+", 1, disp, number)
    for index, right in enumerate(rights):
        text = wait_output(
            engine, unanswered, f"problem {index + 1}", "a problem (texts.unanswered)", index
        )
        problem = unanswered(text)
        x, op, y = int(problem["x"]), problem["operator"], int(problem["y"])
        result = x + y if op == "+" else x - y
        answer = result if right else result + 1
        send(engine, str(answer), ENTER)
        # The time is the one thing the page may choose: it is read back from the output.
        expected += f"{problem_text(disp, x, op, y)}{answer}\n"
        expected += verdict("{}", right, result)
    wait_output(engine, ends(CONTINUE), "the continue prompt", CONTINUE, len(rights))
    send(engine, "n", ENTER)
    wait_for(engine, GAME_OVER, lambda text: text == "Game over.", "the end", "Game over.")
    correct = sum(rights)
    expected += report(correct, len(rights) - correct, len(rights)) + "n\n\n"
    text = engine.run(OUTPUT)
    times = re.findall(SHOWN_TIME, text)
    check(len(times), len(rights), "the answer times shown", TEXTS)
    check_text(text, expected.format(*times), "the game's output", TEXTS)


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
    wait_output(engine, lambda text: text.endswith(LEVEL), "the level question", LEVEL)
    wait_for(engine, CONTROLLED, bool, "the service worker to control the page", True, WORKER)
    server.close()
    engine.goto(server.url + "?numb=1&disp=v")
    check(engine.run("location.search"), "?numb=1&disp=v", "offline, the page's query", WORKER)
    play(engine, "v", 1, [True])


@pytest.mark.parametrize(
    "scenario", [keys, tapped, from_disk, offline], ids=lambda scenario: scenario.__name__
)
@pytest.mark.parametrize("engine", ["chromium", "firefox", "webkit"], indirect=True)
def test_engine(engine, server, scenario):
    failure = None
    try:
        scenario(engine, server)
    except (Exception, pytest.fail.Exception) as error:  # the console is read all the same
        failure = error if isinstance(error, pytest.fail.Exception) else repr(error)
    errors = engine.errors()
    if failure or errors:
        pytest.fail(
            "\n".join(
                ([str(failure)] if failure else []) + [f"console error: {e}" for e in errors]
            ),
            pytrace=False,
        )
