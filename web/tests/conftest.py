"""Fixtures of the page's browser tests: the built site served over HTTP, headless Chromium with
a chosen set of fonts and default font size, a phone's screen, screenshots and the figures for
the notes, which are printed at the end of the run. A failed test names the file of the site
that holds its rule (the `rule` marker), unless its message does.

    /usr/bin/python3 -m pytest web/tests [-m engines | -m orca] [--site DIR] [--shots DIR]
        [--node-modules DIR] [--logs DIR] [-k NAME]

A plain run is the Chromium suites; `-m engines` the page in Chromium, Firefox ESR and
WebKitGTK; `-m orca` a round by ear with Orca. See web/README.md for what each needs.
"""

import functools
import os
import pathlib
import shutil
import subprocess
import tempfile

import pytest
from selenium import webdriver
from selenium.webdriver.chrome.service import Service

from web.tests.support import chromium, page
from web.tests.support.site import Site

REPOSITORY = pathlib.Path(__file__).resolve().parents[2]
FIGURES = pytest.StashKey[list]()
SHOTS = pytest.StashKey[list]()


def pytest_addoption(parser):
    group = parser.getgroup("quarfel", "the page's browser tests")
    for option, variable, default, what in [
        ("--site", "QUARFEL_SITE", "build-web/site", "the built site"),
        ("--shots", "QUARFEL_SHOTS", "build-web/shots", "where screenshots are written"),
        ("--logs", "QUARFEL_LOGS", "build-web/logs", "where the engines and Orca leave logs"),
        (
            "--node-modules",
            "QUARFEL_NODE_MODULES",
            "web/node_modules",
            "the page's tools from npm, axe-core among them",
        ),
    ]:
        group.addoption(
            option,
            default=os.environ.get(variable, str(REPOSITORY / default)),
            help=f"{what} (${variable}; default: {default} in the repository)",
        )


def pytest_configure(config):
    config.stash[FIGURES] = []
    config.stash[SHOTS] = []


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    marker = item.get_closest_marker("rule")
    # A test's own failure only: a fixture's is of the machine, not of the page.
    if (
        call.when == "call"
        and report.failed
        and marker
        and "the rule: " not in str(report.longrepr)
    ):
        report.sections.append(("the rule", marker.args[0]))


def pytest_terminal_summary(terminalreporter, config):
    figures, shots = config.stash.get(FIGURES, []), config.stash.get(SHOTS, [])
    if figures:
        terminalreporter.section("figures")
        for line in figures:
            terminalreporter.write_line(line)
    if shots:
        terminalreporter.section("screenshots")
        for what, path in shots:
            terminalreporter.write_line(f"{what}: {path}")


@pytest.fixture
def figure(request):
    """Notes a line for the figures printed at the end of the run."""
    return request.config.stash[FIGURES].append


@pytest.fixture(scope="session")
def site_dir(pytestconfig):
    folder = os.path.abspath(pytestconfig.getoption("site"))
    if not os.path.isfile(os.path.join(folder, "index.html")):
        pytest.exit(
            f"no site in {folder}: build it with `cmake --preset web && "
            "cmake --build --preset web`, or name it with --site",
            returncode=2,
        )
    return folder


@pytest.fixture(scope="session")
def site(site_dir):
    """The built site, served."""
    served = Site(site_dir)
    yield served
    served.close()


@pytest.fixture
def serve():
    """Serves another folder until the test ends, or until its close(); options as Site's."""
    started = []

    def start(folder, **options):
        started.append(Site(folder, **options))
        return started[-1]

    yield start
    for served in started:
        try:
            served.close()
        except OSError:
            pass


# Fontconfig's view of the system for each set of fonts: only the named packages' fonts, and
# none that has U+FF1F, so that only the page's own font can draw the continue prompt's glyph.
# Fonts are chosen by pattern: a glob that rejects files rejects their folders too.
FONT_SETS = {
    "dejavu": ["fonts-dejavu-core"],
    "dejavu+liberation": ["fonts-dejavu-core", "fonts-liberation"],
}
FONTS_CONF = """<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="no">/etc/fonts/fonts.conf</include>
  <selectfont>
    <acceptfont>
{accepted}
    </acceptfont>
    <rejectfont>
      <pattern></pattern>
    </rejectfont>
  </selectfont>
</fontconfig>
"""


@pytest.fixture(scope="session")
def font_configs(tmp_path_factory):
    """FONTCONFIG_FILE for a set of fonts of FONT_SETS, checked with fc-list."""
    folder = tmp_path_factory.mktemp("fonts")
    made = {}

    def config(name):
        if name in made:
            return made[name]
        files = []
        for package in FONT_SETS[name]:
            listed = subprocess.run(["dpkg", "-L", package], capture_output=True, text=True)
            if listed.returncode:
                pytest.fail(f"the fonts of {package} are not installed", pytrace=False)
            files += [line for line in listed.stdout.splitlines() if line.endswith(".ttf")]
        path = folder / f"{name}.conf"
        accepted = [
            f'      <pattern><patelt name="file"><string>{file}</string></patelt>' "</pattern>"
            for file in files
        ]
        path.write_text(FONTS_CONF.format(accepted="\n".join(accepted)))
        env = dict(os.environ, FONTCONFIG_FILE=str(path))
        fc_list = functools.partial(
            subprocess.run, env=env, capture_output=True, text=True, check=True
        )
        families = set(fc_list(["fc-list", ":", "family"]).stdout.split())
        wide = fc_list(["fc-list", ":charset=ff1f", "family"]).stdout.strip()
        sans = {"dejavu": "DejaVu", "dejavu+liberation": "Liberation"}[name]
        if wide or not any(sans in family for family in families):
            pytest.fail(
                f"{path} gives the families {sorted(families)}, with U+FF1F: {wide!r}",
                pytrace=False,
            )
        made[name] = str(path)
        return made[name]

    return config


class Browsers:
    """Headless Chromium, one for each set of fonts and default font size asked for; the two
    asked for last are kept running."""

    def __init__(self, font_configs):
        self.font_configs = font_configs
        self.running = {}

    def get(self, fonts, default_font_size=16):
        key = (fonts, default_font_size)
        if key in self.running:
            self.running[key] = self.running.pop(key)
            return self.running[key][0]
        while len(self.running) >= 2:
            self.stop(next(iter(self.running)))
        profile = tempfile.mkdtemp(prefix="quarfel-chromium-")
        env = dict(os.environ, FONTCONFIG_FILE=self.font_configs(fonts))
        options = chromium.options(profile)
        # A reader's larger text, as Chromium's settings set it.
        options.add_experimental_option(
            "prefs", {"webkit": {"webprefs": {"default_font_size": default_font_size}}}
        )
        options.set_capability("goog:loggingPrefs", {"browser": "SEVERE"})
        driver = webdriver.Chrome(service=Service(chromium.CHROMEDRIVER, env=env), options=options)
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": page.PROBE})
        self.running[key] = (driver, profile)
        return driver

    def stop(self, key):
        driver, profile = self.running.pop(key)
        try:
            driver.quit()
        finally:
            shutil.rmtree(profile, ignore_errors=True)

    def stop_all(self):
        for key in list(self.running):
            self.stop(key)


@pytest.fixture(scope="session")
def browsers(font_configs):
    started = Browsers(font_configs)
    yield started
    started.stop_all()


@pytest.fixture
def fonts():
    """The fonts the browser sees, a key of FONT_SETS; a test parametrizes it to choose."""
    return "dejavu+liberation"


@pytest.fixture
def default_font_size():
    """The browser's default font size in px; a test parametrizes it to choose."""
    return 16


def reset(driver):
    """One tab, showing nothing, on the browser's own screen, with no media emulated."""
    first = driver.window_handles[0]
    for handle in driver.window_handles[1:]:
        driver.switch_to.window(handle)
        driver.close()
    driver.switch_to.window(first)
    driver.get("about:blank")
    driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
    driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
    driver.get_log("browser")


@pytest.fixture
def browser(browsers, fonts, default_font_size):
    """Chromium with the page's probe. The test fails on a Content-Security-Policy violation or
    an error the page logged."""
    driver = browsers.get(fonts, default_font_size)
    reset(driver)
    yield driver
    violations = driver.execute_script("return window.probe ? window.probe.violations : []")
    errors = [entry["message"] for entry in driver.get_log("browser")]
    reset(driver)
    if violations:
        pytest.fail("Content-Security-Policy violations:\n" + "\n".join(violations), pytrace=False)
    if errors:
        pytest.fail("the page logged errors:\n" + "\n".join(errors), pytrace=False)


@pytest.fixture
def phone(browser):
    """Makes the browser a touch phone of width x height CSS px (360x740 unless said)."""
    return functools.partial(page.emulate, browser)


@pytest.fixture
def shot(browser, pytestconfig, request):
    """Saves a screenshot of the screen, or of one element, as SHOTS/name.png."""
    folder = pathlib.Path(pytestconfig.getoption("shots")).resolve()
    folder.mkdir(parents=True, exist_ok=True)

    def take(name, what, element=None):
        path = folder / f"{name}.png"
        if element is None:
            browser.save_screenshot(str(path))
        else:
            element.screenshot(str(path))
        request.config.stash[SHOTS].append((what, str(path)))
        return str(path)

    return take


@pytest.fixture(scope="session")
def axe_source(pytestconfig):
    path = os.path.join(pytestconfig.getoption("node_modules"), "axe-core", "axe.min.js")
    if not os.path.isfile(path):
        pytest.fail(f"no axe-core at {path}: the web build installs it", pytrace=False)
    with open(path, encoding="utf-8") as source:
        return source.read()


@pytest.fixture
def axe(browser, axe_source, figure):
    """Runs axe-core on the page as it is: nothing serious or critical."""

    def check(where):
        if not browser.execute_script("return !!window.axe"):
            browser.execute_script(axe_source)
        found = browser.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "axe.run(document, { resultTypes: ['violations'] }).then((result) => done("
            " result.violations.map((v) => [v.id, v.impact, v.nodes.length, v.help])),"
            " (error) => done([['error', 'critical', 0, String(error)]]))"
        )
        figure(
            f"axe-core on {where}: "
            + (", ".join(f"{v[0]} ({v[1]}, {v[2]})" for v in found) or "no violations")
        )
        bad = [v for v in found if v[1] in ("serious", "critical")]
        assert not bad, f"axe-core on {where}: {bad}"

    return check
