"""A real screen reader: the site played for two games by real X key presses in a visible
browser on Xvfb, Chromium and Firefox ESR in turn (a parameter, as the engines test has), with
Debian's Orca speaking through speech-dispatcher and espeak-ng (orca/drive.py); then what
reached the synthesiser is checked against the page's own transcript (orca/check.py). Logs stay
in LOGS/orca/<browser>.

    /usr/bin/python3 -m pytest web/tests -m orca [-k firefox] [--site DIR] [--logs DIR]
        [--node-modules DIR]

Each browser's games run as the first process of a PID namespace of their own (unshare, so as
root), so that when they end, however they end, the kernel ends all they started, and Orca sees
no other Orca to end; they have 240 s. How soon each problem is heard is among the figures
printed at the end of the run.
"""

import os
import pathlib
import shutil
import subprocess

import pytest

from web.tests.orca.check import check_round
from web.tests.support.failure import SPOKEN
from web.tests.support.firefox import lacks_puppeteer
from web.tests.support.packages import lacking

REPOSITORY = pathlib.Path(__file__).resolve().parents[2]
ROUND_SECONDS = 300
# What the round needs of Debian, and each browser besides.
PACKAGES = [
    "xvfb",
    "xdotool",
    "dbus-daemon",
    "at-spi2-core",
    "orca",
    "python3-pyatspi",
    "gir1.2-atspi-2.0",
    "speech-dispatcher",
    "speech-dispatcher-audio-plugins",
    "speech-dispatcher-espeak-ng",
    "espeak-ng",
    "libao4",
]
BROWSERS = {
    "chromium": ["chromium", "chromium-driver", "python3-selenium"],
    "firefox": ["firefox-esr", "nodejs"],
}

pytestmark = [pytest.mark.orca, pytest.mark.rule(SPOKEN)]


@pytest.fixture
def needs(browser, pytestconfig):
    """Fails before the round if it cannot run."""
    packages = lacking(PACKAGES + BROWSERS[browser])
    missing = [f"apt-get install {' '.join(packages)}"] if packages else []
    puppeteer = lacks_puppeteer(pytestconfig.getoption("node_modules"))
    if browser == "firefox" and puppeteer:
        missing.append(f"{puppeteer} (cmake --build --preset web)")
    if missing:
        pytest.fail(f"the round with Orca needs: {'; '.join(missing)}", pytrace=False)
    if os.geteuid() != 0:
        pytest.fail("the round with Orca runs in a PID namespace: run it as root", pytrace=False)


@pytest.mark.parametrize("browser", list(BROWSERS))
def test_orca(browser, needs, site_dir, pytestconfig, figure):
    out = pathlib.Path(pytestconfig.getoption("logs")).resolve() / "orca" / browser
    shutil.rmtree(out, ignore_errors=True)
    out.mkdir(parents=True)
    with open(out / "drive.out", "w") as log:
        done = subprocess.run(
            ["timeout", "--foreground", "--kill-after=10", str(ROUND_SECONDS)]
            + ["unshare", "--pid", "--fork", "--kill-child", "--mount-proc"]
            + ["/usr/bin/python3", "-m", "web.tests.orca.drive", browser, site_dir, str(out)]
            + [os.path.abspath(pytestconfig.getoption("node_modules"))],
            cwd=REPOSITORY,
            stdin=subprocess.DEVNULL,
            stdout=log,
            stderr=subprocess.STDOUT,
        )
    if done.returncode:
        tail = (out / "drive.out").read_text(errors="replace").splitlines()[-25:]
        pytest.fail(
            f"the round with Orca ended with status {done.returncode}"
            + (" (out of time)" if done.returncode in (124, 137) else "")
            + f"; logs in {out}:\n"
            + "\n".join(tail),
            pytrace=False,
        )
    said = []
    failed = check_round(str(out), said.append)
    (out / "check.out").write_text("\n".join(said) + "\n")
    print("\n".join(said))
    for line in said:
        if line.startswith("FIGURE "):
            figure(f"Orca in {browser}: {line[len('FIGURE '):]}")
    if failed:
        pytest.fail(
            "what Orca said:\n"
            + "\n".join(f"FAIL {what}" for what in failed)
            + f"\nwhat the synthesiser received: {out / 'check.out'}",
            pytrace=False,
        )
