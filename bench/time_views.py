"""Times Where your time goes with 2,000 and then 200,000 answers kept, and with 200,000 on a CPU
four times slower: from opening the fold to the views drawn and painted, in headless Chromium on
this machine, five times just after a load and five times again; the answers are made up
(web/tests/support/answers.py), at levels 1 to 18, both operators.

    /usr/bin/python3 -m bench.time_views [SITE_DIR]   (from the repository; default build-web/site)
"""

import argparse
import base64
import pathlib
import shutil
import statistics
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

from web.tests.support import answers, chromium
from web.tests.support.site import Site, wait_until

# Opens the fold and gives the milliseconds until the views are drawn, and until the frame after.
OPEN = r"""
const done = arguments[arguments.length - 1];
const time = document.getElementById('time');
const views = document.getElementById('time-views');
time.open = false;
views.replaceChildren();
const start = performance.now();
new MutationObserver((records, observer) => {
  observer.disconnect();
  const drawn = performance.now() - start;
  requestAnimationFrame(() => setTimeout(() => done([drawn, performance.now() - start])));
}).observe(views, { childList: true });
time.open = true;
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("site", nargs="?", default="build-web/site")
    parser.add_argument("--shot", help="also save a picture of the views, sums only, as this PNG")
    args = parser.parse_args()
    served = Site(args.site)
    profile = tempfile.mkdtemp(prefix="quarfel-bench-")
    driver = webdriver.Chrome(
        service=Service(chromium.CHROMEDRIVER), options=chromium.options(profile)
    )
    try:
        driver.set_script_timeout(300)
        driver.get(served.url)
        wait_until(driver, "return document.getElementById('output').textContent", "the game")
        kept = 0
        for count, slower in ((2000, 1), (200000, 1), (200000, 4)):
            if count > kept:
                driver.execute_script(answers.bundle() + ";window.quarfelAnswers = quarfelAnswers;")
                filled = driver.execute_script("return " + answers.keep(count - kept))
                assert filled is True, filled
                kept = count
            driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": slower})
            # Cold: the first opening after the page loads; warm: opening it again.
            cold = []
            for _ in range(5):
                driver.get(served.url)
                wait_until(
                    driver, "return document.getElementById('output').textContent", "the game"
                )
                cold.append(driver.execute_async_script(OPEN))
            warm = [driver.execute_async_script(OPEN) for _ in range(5)]
            driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": 1})
            cpu = "" if slower == 1 else f", CPU {slower}x slower"
            print(f"Where your time goes, {count:,} answers kept{cpu}, opening the fold, 5 times:")
            for name, times in (("first opening after a load", cold), ("opening again", warm)):
                for what, index in (("drawn", 0), ("painted", 1)):
                    ms = [t[index] for t in times]
                    print(
                        f"  {name}, {what}: median {statistics.median(ms):.0f} ms, "
                        f"{min(ms):.0f} to {max(ms):.0f} ms"
                    )
        sentence = driver.execute_script(
            "return document.querySelector('#time-views .time-sentence').textContent"
        )
        print(f"  first sentence: {sentence}")
        if args.shot:
            driver.execute_script(
                "const choice = document.getElementById('time-operator');"
                "choice.value = '+'; choice.dispatchEvent(new Event('change'));"
            )
            wait_until(
                driver,
                "return document.querySelectorAll('#time-views .time-sentence').length === 1",
                "sums only",
            )
            box = driver.execute_script(
                "const r = document.getElementById('time').getBoundingClientRect();"
                "return [r.x + scrollX, r.y + scrollY, Math.min(r.width, 900), r.height]"
            )
            clip = dict(zip(("x", "y", "width", "height"), box), scale=1)
            picture = driver.execute_cdp_cmd(
                "Page.captureScreenshot",
                {"format": "png", "clip": clip, "captureBeyondViewport": True},
            )
            pathlib.Path(args.shot).write_bytes(base64.b64decode(picture["data"]))
            print(f"  picture: {args.shot}")
    finally:
        driver.quit()
        served.close()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    main()
