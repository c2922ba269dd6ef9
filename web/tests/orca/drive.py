"""Plays one round of the page by ear: Orca, speech-dispatcher and a visible Chromium on Xvfb,
each key a real X key press (xdotool). Leaves in OUT_DIR what check.py reads: Orca's debug log
(orca.log), speech-dispatcher's log (speechd/speech-dispatcher.log) and the page's own
transcript (page.json).

    /usr/bin/python3 -m web.tests.orca.drive SITE_DIR OUT_DIR

from the repository; test_orca.py runs it so, as the first process of a PID namespace of its
own, so that the kernel ends whatever is left. Orca and Chromium find each other on the
accessibility bus of a D-Bus session of the run's own. Every process it starts is ended when it
ends. Orca starts without --replace, which would end every other Orca of the user."""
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

from web.tests.support import chromium
from web.tests.support.site import Site, wait
from web.tests.support.texts import unanswered

SITE, OUT = (os.path.abspath(arg) for arg in sys.argv[1:3])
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
    for name in names:
        subprocess.run(["xdotool", "key", "--delay", "120", name], check=True)
        time.sleep(0.15)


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


PAGE_LINES = """
const spoken = document.getElementById('spoken');
return {
  // The lines as rendered, whether a piece breaks them by elements or by its white-space.
  pieces: Array.from(spoken.children,
                     (piece) => piece.innerText.split('\\n').filter((line) => line.trim())),
  over: document.getElementById('over').textContent,
};
"""


def problem(driver):
    """The problem waiting for an answer, as the page's transcript says it, and its result."""
    text = driver.execute_script("return document.getElementById('output').textContent")
    match = unanswered(text)
    if not match:
        raise RuntimeError(f"no problem at the end of the output: {text[-200:]!r}")
    x, y = int(match["x"]), int(match["y"])
    said = driver.execute_script(PAGE_LINES)["pieces"][-1][-1]
    return said, x + y if match["operator"] == "+" else x - y


def play(url, orca):
    # A visible window, as Orca reads only what is on a screen.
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
    driver = webdriver.Chrome(options=options, service=service)
    try:
        note("chromium started")
        settle()  # Orca has said what it says of a new browser window
        log_from = os.path.getsize(SPEECHD_LOG)
        driver.get(url)
        wait_for("first question", lambda: driver.execute_script(PAGE_LINES)["pieces"], 30)
        # With no window manager, the X input focus goes to Chromium's window by hand.
        windows = subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--class", "chromium"],
            capture_output=True,
            text=True,
        ).stdout.split()
        subprocess.run(["xdotool", "windowfocus", "--sync", windows[-1]], check=True)
        settle()
        answers = []
        for _ in range(3):  # level, operator, Hard: the offered defaults
            keys("Return")
            settle()
        for right in (True, False):
            shown, result = problem(driver)
            answer = result if right else result + 1
            answers.append({"problem": shown, "answer": answer})
            keys(*("minus" if c == "-" else c for c in str(answer)), "Return")
            settle()
        keys("n", "Return")
        wait_for("Game over.", lambda: driver.execute_script(PAGE_LINES)["over"], 20)
        settle(quiet=2.5)
        page = driver.execute_script(PAGE_LINES)
        page.update(answers=answers, log_from=log_from, log_to=os.path.getsize(SPEECHD_LOG))
        with open(os.path.join(OUT, "page.json"), "w") as f:
            json.dump(page, f, indent=1)
        driver.save_screenshot(os.path.join(OUT, "end.png"))
    finally:
        # Orca runs its signal handlers between accessibility events only, and Chromium makes
        # some as it closes: Orca is told to end first.
        tell_to_end(orca)
        driver.quit()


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
        play(server.url + "?numb=2", orca)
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
