"""A phone's first visit to the web page: the time from navigation to the first question, with
sites side by side in one run.

    /usr/bin/python3 -m bench.first_visit [--runs N] SITE_DIR [SITE_DIR...]

run from the repository: it serves the sites and starts Chromium as the page's tests do
(web.tests.support). For example, today's page beside the terminal page it replaced (built from
commit e8f2831 in a worktree of its own):

    git worktree add --detach ../quarfel-old e8f2831
    (cd ../quarfel-old && cmake --preset web && cmake --build --preset web)
    cmake --preset web && cmake --build --preset web
    /usr/bin/python3 -m bench.first_visit ../quarfel-old/build-web/site build-web/site

Each run is a fresh headless Chromium with an empty profile, its CPU 4 times slower
(Emulation.setCPUThrottlingRate) over a link of 150 ms latency, 1.6 Mbit/s down and 750 kbit/s
up (Network.emulateNetworkConditions), loading SITE_DIR/index.html from a local server that
sends the files as they are, without compression, over connections kept open. The time is
taken in the page: from the navigation's start (performance.timeOrigin) to the frame that first
paints "Please select level([1]-18):", in the game's text (#output) or, on the terminal page, in
the terminal's rows (.xterm-rows). Runs of the sites alternate, so that other work on the
machine falls on all of them alike. Each site's median is printed with its runs, the median time
at which the page's last byte had arrived (the rest is the browser's work), and the bytes of its
index.html and sw.js, as they are and gzipped (level 9). The goal for the page is at most 2 s.

Needs Debian's chromium, chromium-driver, python3-selenium and python3-pytest, and Node.js,
which reads the program's texts.
"""
import argparse
import gzip
import os
import shutil
import statistics
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

from web.tests.support import chromium
from web.tests.support.site import Site, wait
from web.tests.support.texts import LEVEL as QUESTION

CPU_SLOWDOWN = 4
LATENCY_MS = 150
DOWN_BITS = 1_600_000
UP_BITS = 750_000
FILES = ("index.html", "sw.js")

# Runs before the page's own scripts: notes the frame that first paints the question.
PROBE = (
    """
(() => {
  const shown = () => {
    const text = document.getElementById('output') || document.querySelector('.xterm-rows');
    return text && text.textContent.includes(%r);
  };
  new MutationObserver((records, observer) => {
    if (!shown()) return;
    observer.disconnect();
    requestAnimationFrame(() => { window.firstQuestion = performance.now(); });
  }).observe(document, { childList: true, subtree: true, characterData: true });
})();
"""
    % QUESTION
)


def first_question(url, timeout=60.0):
    """Seconds from navigation to the painted first question, and to the page's last byte, in a
    fresh browser."""
    profile = tempfile.mkdtemp()
    options = chromium.options(profile, 360, 740)
    driver = webdriver.Chrome(service=Service(chromium.CHROMEDRIVER), options=options)
    try:
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": PROBE})
        driver.execute_cdp_cmd("Network.enable", {})
        driver.execute_cdp_cmd(
            "Network.emulateNetworkConditions",
            {
                "offline": False,
                "latency": LATENCY_MS,
                "downloadThroughput": DOWN_BITS / 8,
                "uploadThroughput": UP_BITS / 8,
            },
        )
        driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": CPU_SLOWDOWN})
        driver.get(url)

        def poll():
            ms = driver.execute_script("return window.firstQuestion")
            return ms is not None and [ms], ms, False

        [ms] = wait(poll, f"the first question at {url}", QUESTION, timeout=timeout, interval=0.05)
        arrived = driver.execute_script(
            "return performance.getEntriesByType('navigation')[0].responseEnd"
        )
        return ms / 1000, arrived / 1000
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


def sizes(site):
    """Bytes of the site's files, as they are and gzipped at level 9."""
    raw = packed = 0
    for name in FILES:
        with open(os.path.join(site, name), "rb") as file:
            data = file.read()
        raw += len(data)
        packed += len(gzip.compress(data, 9, mtime=0))
    return raw, packed


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--runs", type=int, default=5, help="fresh visits of each site (5)")
    parser.add_argument("sites", nargs="+", metavar="SITE_DIR")
    args = parser.parse_args()
    servers = [Site(site, keep_alive=True) for site in args.sites]
    times = {site: [] for site in args.sites}
    arrivals = {site: [] for site in args.sites}
    try:
        for _ in range(args.runs):
            for site, server in zip(args.sites, servers):
                shown, arrived = first_question(server.url)
                times[site].append(shown)
                arrivals[site].append(arrived)
    finally:
        for server in servers:
            server.close()
    print(
        f"First visit: fresh headless Chromium, CPU {CPU_SLOWDOWN}x slower, {LATENCY_MS} ms "
        f"latency, {DOWN_BITS / 1e6:g} Mbit/s down, {UP_BITS / 1e3:g} kbit/s up, no "
        f"compression; navigation to the first question, median of {args.runs} runs"
    )
    width = max(len(site) for site in args.sites)
    heads = ["bytes", "gzip -9", "page in", "median"]
    print(f"{'site':{width}}  " + "  ".join(f"{head:>7}" for head in heads) + "  runs (s)")
    for site in args.sites:
        raw, packed = sizes(site)
        median = statistics.median(times[site])
        arrived = statistics.median(arrivals[site])
        runs = " ".join(f"{t:.2f}" for t in times[site])
        print(f"{site:{width}}  {raw:7}  {packed:7}  {arrived:6.2f}s  {median:6.2f}s  {runs}")


if __name__ == "__main__":
    main()
