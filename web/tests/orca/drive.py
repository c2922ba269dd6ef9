"""Plays two games of the page by ear: Orca, speech-dispatcher and a visible browser (Chromium
or Firefox ESR) on Xvfb, each key a real X key press (xdotool) into the focused window. The
first game is a round of level 1, one answer right and one wrong; the second a round of level
18 with Hard 60, the right answer given after the time limit; then the Progress table is read
by Orca's table navigation. Leaves in OUT_DIR what check.py reads: Orca's debug log (orca.log),
speech-dispatcher's log (speechd/speech-dispatcher.log) and the page's own transcript of each
game and the table's headers (page.json).

    /usr/bin/python3 -m web.tests.orca.drive chromium|firefox SITE_DIR OUT_DIR NODE_MODULES_DIR

from the repository; test_orca.py runs it so, as the first process of a PID namespace of its
own, so that the kernel ends whatever is left. Orca and the browser find each other on the
accessibility bus of a D-Bus session of the run's own. Every process it starts is ended when it
ends. Orca starts without --replace, which would end every other Orca of the user, and sees no
process outside the namespace; Firefox, with a new profile and MOZ_NO_REMOTE, hands nothing to
another Firefox."""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

from web.tests.support import answers, chromium, firefox
from web.tests.support.site import Site, wait
from web.tests.support.texts import unanswered

BROWSER = sys.argv[1]
SITE, OUT, NODE_MODULES = (os.path.abspath(arg) for arg in sys.argv[2:5])
ORCA_LOG = os.path.join(OUT, "orca.log")
SPEECHD_LOG = os.path.join(OUT, "speechd", "speech-dispatcher.log")
PRIVATE = os.path.join(OUT, "private")  # home, runtime folder, browser profile; removed at the end
started = []  # (name, Popen), ended in reverse order
told_to_end = set()


def note(text):
    print(f'{time.strftime("%H:%M:%S")} {text}', flush=True)


def start(name, argv, **options):
    log = open(os.path.join(OUT, name + ".out"), "w")
    process = subprocess.Popen(argv, stdout=log, stderr=subprocess.STDOUT, **options)
    started.append((name, process))
    return process


def tell_to_end(process):
    if process.pid not in told_to_end:
        told_to_end.add(process.pid)
        process.terminate()


def wait_for(what, test, timeout):
    return wait(lambda: (test(), None, False), what, timeout=timeout, interval=0.2)


def text_of(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except FileNotFoundError:
        return ""


def settle(quiet=1.5, timeout=20):
    """Waits until Orca and the synthesiser have said all they had to: neither log has grown
    for `quiet` seconds."""
    end = time.monotonic() + timeout
    sizes, since = None, time.monotonic()
    while time.monotonic() < end:
        now = tuple(os.path.getsize(p) if os.path.exists(p) else 0 for p in (ORCA_LOG, SPEECHD_LOG))
        if now != sizes:
            sizes, since = now, time.monotonic()
        elif time.monotonic() - since >= quiet:
            return
        time.sleep(0.1)
    note(f"still speaking after {timeout} s")


def keys(*names):
    note("keys " + " ".join(names))
    subprocess.run(["xdotool", "key", "--delay", "150", *names], check=True)


def private_setup():
    """A home, runtime folder and settings of the run's own; speech-dispatcher as the system
    sets it up, but logging each message's text after its symbol handling (level 5) and
    playing into libao's null driver, so no sound device is needed."""
    home = os.path.join(PRIVATE, "home")
    runtime = os.path.join(PRIVATE, "runtime")
    config = os.path.join(home, ".config")
    os.makedirs(runtime, mode=0o700)
    speechd = os.path.join(config, "speech-dispatcher")
    shutil.copytree("/etc/speech-dispatcher", speechd)
    conf = os.path.join(speechd, "speechd.conf")
    with open(conf) as f:
        text = re.sub(r"(?m)^LogLevel .*$", "LogLevel 5", f.read())
    with open(conf, "w") as f:
        f.write(
            text + 'AudioOutputMethod "libao"\nDefaultModule espeak-ng\n'
            'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\n'
        )
    with open(os.path.join(home, ".libao"), "w") as f:
        f.write("default_driver=null\n")
    os.environ.update(
        HOME=home,
        XDG_RUNTIME_DIR=runtime,
        XDG_CONFIG_HOME=config,
        XDG_DATA_HOME=os.path.join(home, ".local", "share"),
        XDG_CACHE_HOME=os.path.join(home, ".cache"),
        LANG="C.UTF-8",
        # Chromium and GTK turn their accessibility on for these.
        GNOME_ACCESSIBILITY="1",
        ACCESSIBILITY_ENABLED="1",
    )
    os.environ.pop("NO_AT_BRIDGE", None)
    return speechd


def started_on(name, argv):
    """Starts a server that writes where it listens to the file descriptor at the end of argv,
    and returns what it wrote: Xvfb its display's number, dbus-daemon its address."""
    read, write = os.pipe()
    start(name, argv + [str(write)], pass_fds=(write,))
    os.close(write)
    with os.fdopen(read) as pipe:
        where = pipe.readline().strip()
    if not where:
        raise RuntimeError(f"{name} did not start")
    return where


PAGE_LINES = """(() => {
  const spoken = document.getElementById('spoken');
  return {
    // The lines as rendered, whether a piece breaks them by elements or by its white-space.
    pieces: Array.from(spoken.children,
                       (piece) => piece.innerText.split('\\n').filter((line) => line.trim())),
    over: document.getElementById('over').textContent,
  };
})()"""
# Each header of the Progress table as a screen reader should say it: its words, without what
# is hidden from it.
HEADERS = """Array.from(document.querySelectorAll('#progress-table thead th'), (th) =>
  Array.from(th.childNodes)
    .filter((node) => !(node.nodeType === 1 && node.getAttribute('aria-hidden') === 'true'))
    .map((node) => node.textContent)
    .join('')
    .trim())"""
OUTPUT = "document.getElementById('output').textContent"
# The sentence of where the seconds go, as a screen reader has it.
SENTENCE = "document.querySelector('#time-views .time-sentence .unseen')?.textContent"
NEW_GAME = (
    "!document.getElementById('over').textContent"
    " && !!document.getElementById('question').textContent"
)


class Chromium:
    """A visible Chromium under chromedriver and Selenium."""

    window = "chromium"

    def __init__(self):
        options = chromium.options(
            os.path.join(PRIVATE, "chromium"),
            1280,
            1000,
            headless=False,
            flags=[
                "--force-renderer-accessibility",
                "--no-default-browser-check",
                "--password-store=basic",
                "--lang=en-US",
                "--window-position=0,0",
            ],
        )
        service = Service(chromium.CHROMEDRIVER, log_output=os.path.join(OUT, "chromedriver.out"))
        self.driver = webdriver.Chrome(options=options, service=service)

    def goto(self, url):
        self.driver.get(url)

    def run(self, script):
        return self.driver.execute_script(f"return ({script});")

    def shot(self, path):
        self.driver.save_screenshot(path)

    def quit(self):
        self.driver.quit()


class Firefox(firefox.Firefox):
    """A visible Firefox ESR under puppeteer-core, with a new profile; MOZ_NO_REMOTE keeps it
    from handing the page to any other Firefox."""

    window = "firefox"

    def __init__(self, node_modules):
        os.environ["MOZ_NO_REMOTE"] = "1"
        super().__init__(os.path.join(OUT, "firefox.out"), node_modules, visible=True)

    def goto(self, url):
        """As a player goes to a page: typed into the address bar, which then gives the page the
        focus (a page asked for over WebDriver BiDi leaves it in the address bar)."""
        keys("ctrl+l")
        subprocess.run(["xdotool", "type", "--delay", "20", url], check=True)
        keys("Return")


def loaded(browser):
    """Whether the page has said its first question; the page may still be on its way."""
    try:
        return browser.run("!!document.getElementById('spoken')?.childElementCount")
    except Exception:
        return False


def problem(browser):
    """The problem waiting for an answer, as the page's transcript says it, and its result."""
    match = unanswered(browser.run(OUTPUT))
    if not match:
        raise RuntimeError(f"no problem at the end of the output: {browser.run(OUTPUT)[-200:]!r}")
    x, y = int(match["x"]), int(match["y"])
    # The problem waiting is said first, before what came with it.
    said = browser.run(PAGE_LINES)["pieces"][-1][0]
    return said, x + y if match["operator"] == "+" else x - y


def typed(text):
    return ["minus" if c == "-" else c for c in str(text)] + ["Return"]


def game(browser, level, hard, answers):
    """One game of a round: the level and Hard given (None takes the default), the operator
    the default; each answer right or wrong, given `after` s; then no more rounds. Gives the
    page's transcript of the game, and the answers."""
    settle()  # a key would cut the first question short, as a player's would
    keys(*typed(level or ""))
    settle()
    keys("Return")
    settle()
    keys(*typed(hard or ""))
    given = []
    for right, after in answers:
        settle()
        shown, result = problem(browser)
        time.sleep(after)
        answer = result if right else result + 1
        given.append({"problem": shown, "answer": answer, "level": level or 1, "right": right})
        keys(*typed(answer))
    settle()
    keys("n", "Return")
    wait_for("Game over.", lambda: browser.run(PAGE_LINES)["over"], 20)
    settle(quiet=2.5)
    return dict(browser.run(PAGE_LINES), answers=given)


def play(browser, url, orca):
    try:
        note("browser started")
        # With no window manager, the X input focus goes to the browser's window by hand.
        windows = wait_for(
            "the browser's window",
            lambda: subprocess.run(
                ["xdotool", "search", "--onlyvisible", "--class", browser.window],
                capture_output=True,
                text=True,
            ).stdout.split(),
            30,
        )
        subprocess.run(["xdotool", "windowfocus", "--sync", windows[-1]], check=True)
        settle()  # Orca has said what it says of a new browser window
        log_from = os.path.getsize(SPEECHD_LOG)
        browser.goto(url)
        wait_for("first question", lambda: loaded(browser), 30)
        # Answers enough for the sentence of where the seconds go, kept as the page keeps them.
        browser.run(
            "(() => {" + answers.bundle() + ";window.quarfelAnswers = quarfelAnswers; return 1})()"
        )
        kept = browser.run(answers.keep(40, 40, [2], "+"))
        if kept is not True:
            raise RuntimeError(f"the made-up answers were not kept: {kept!r}")
        games = [game(browser, None, None, [(True, 0), (False, 0)])]
        # New game, which has the focus, then a round of the longest numbers, where Hard 60
        # leaves 1 s a problem: the first answer waits past it.
        keys("Return")
        wait_for("a new game", lambda: browser.run(NEW_GAME), 20)
        games.append(game(browser, 18, 60, [(True, 1.5), (False, 0)]))
        # The Progress table by Orca's table navigation: to the table, then along its headers.
        log_table = os.path.getsize(SPEECHD_LOG)
        keys("t")
        settle()
        for _ in range(8):
            keys("alt+shift+Right")
            settle(quiet=1)
        # Where your time goes: opened from its fold by Enter, then its first heading, then the
        # line after it, the sentence of where the seconds go.
        log_time = os.path.getsize(SPEECHD_LOG)
        browser.run("document.querySelector('#time summary').focus() ?? 1")
        settle()
        keys("Return")
        wait_for("Where your time goes drawn", lambda: browser.run(SENTENCE), 20)
        settle()
        keys("h")
        settle(quiet=1)
        keys("Down")
        settle(quiet=1.5)
        page = {
            "games": games,
            "headers": browser.run(HEADERS),
            "sentence": browser.run(SENTENCE),
            "log_from": log_from,
            "log_table": log_table,
            "log_time": log_time,
            "log_to": os.path.getsize(SPEECHD_LOG),
        }
        with open(os.path.join(OUT, "page.json"), "w") as f:
            json.dump(page, f, indent=1)
        browser.shot(os.path.join(OUT, "end.png"))
    finally:
        # Orca runs its signal handlers between accessibility events only, and a browser makes
        # some as it closes: Orca is told to end first.
        tell_to_end(orca)
        browser.quit()


def main():
    os.makedirs(os.path.join(OUT, "speechd"))
    speechd = private_setup()
    server = Site(SITE)
    try:
        # The first free display, and a session bus of the run's own.
        os.environ["DISPLAY"] = ":" + started_on(
            "xvfb", ["Xvfb", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-displayfd"]
        )
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = started_on(
            "dbus", ["dbus-daemon", "--session", "--nofork", "--print-address"]
        )
        note("display " + os.environ["DISPLAY"])
        # Its own server, kept alive with no client, logging into OUT.
        start(
            "speech-dispatcher",
            [
                "speech-dispatcher",
                "--run-single",
                "--timeout",
                "0",
                "--config-dir",
                speechd,
                "--log-dir",
                os.path.dirname(SPEECHD_LOG),
            ],
        )
        wait_for("speech-dispatcher", lambda: "waiting for clients" in text_of(SPEECHD_LOG), 30)
        orca = start("orca", ["orca", "--debug-file", ORCA_LOG])
        # Orca's first words ("Screen reader on.") reach speech-dispatcher when it is ready.
        wait_for("Orca", lambda: "Queueing message" in text_of(SPEECHD_LOG), 60)
        note("orca started")
        settle()
        browser = Chromium() if BROWSER == "chromium" else Firefox(NODE_MODULES)
        play(browser, server.url + "?numb=2", orca)
        return 0
    finally:
        server.close()
        for name, process in reversed(started):
            tell_to_end(process)
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                # Orca writes where each of its threads was into its log on SIGABRT.
                note(f"{name} still running 5 s after SIGTERM")
                process.send_signal(signal.SIGABRT)
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
            note(f"{name} ended ({process.returncode})")
        shutil.rmtree(PRIVATE, ignore_errors=True)


if __name__ == "__main__":
    # Stopped from outside, it still ends what it started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("drive.py: SIGTERM"))
    sys.exit(main())
