"""Debian's Chromium as the page's tests, the Orca driver and the first-visit bench start it."""

from selenium import webdriver

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"


def options(profile, width=1280, height=800, headless=True, flags=()):
    """Headless unless said, with a new profile of its own, and the `flags` given. Without the
    networking flags Chromium's own connections fail on a closed network, many at a time."""
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in [
        *(["--headless"] if headless else []),
        *flags,
        "--no-sandbox",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        f"--user-data-dir={profile}",
        f"--window-size={width},{height}",
    ]:
        options.add_argument(flag)
    return options
