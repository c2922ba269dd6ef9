"""The built site served on a port of its own, and the one wait for something in a page."""

import functools
import http.server
import pathlib
import threading
import time

import pytest


class Site:
    """A folder served on a port of its own; `url` is its page. The server tells browsers to
    ask it again before any copy is used, so that only the page's own cache serves it offline,
    and it closes each connection after its answer, so that a closed server is gone."""

    def __init__(self, folder):
        class NoCache(http.server.SimpleHTTPRequestHandler):
            def end_headers(self):
                self.send_header("Cache-Control", "no-cache")
                super().end_headers()

            def log_message(self, *args):
                pass

        self.folder = folder
        self.server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(NoCache, directory=folder)
        )
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/index.html"
        self.disk_url = pathlib.Path(folder, "index.html").resolve().as_uri()

    def close(self):
        if self.server:
            self.server.shutdown()
            self.server.server_close()
            self.server = None


def wait_until(driver, script, what, *args, timeout=10.0):
    """The first true value of a script in the page."""
    end = time.monotonic() + timeout
    while True:
        value = driver.execute_script(script, *args)
        if value:
            return value
        if time.monotonic() > end:
            pytest.fail(f"waited {timeout} s for {what}", pytrace=False)
        time.sleep(0.02)
