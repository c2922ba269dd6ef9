"""Firefox ESR through web/tests/engines/firefox.mjs (puppeteer-core over WebDriver BiDi), a
request a line, as the engines test and the Orca round drive it."""

import json
import os
import pathlib
import select
import subprocess

SCRIPT = pathlib.Path(__file__).resolve().parents[1] / "engines" / "firefox.mjs"


def lacks_puppeteer(node_modules):
    """The path of puppeteer-core that the node_modules lack, or None."""
    path = os.path.join(node_modules, "puppeteer-core", "package.json")
    return None if os.path.exists(path) else path


class Firefox:
    """Headless unless `visible`: then a window on $DISPLAY with its accessibility on. Its
    messages go to the file `log`."""

    def __init__(self, log, node_modules, visible=False):
        self.stderr = open(log, "wb")
        self.node = subprocess.Popen(
            ["node", str(SCRIPT), node_modules] + (["--visible"] if visible else []),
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

    def shot(self, path):
        self.request("shot", path=str(path))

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
