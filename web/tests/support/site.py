"""The built site served on a port of its own, and the one wait of the page's tests, the Orca
driver, the engines test and the first-visit bench."""

import functools
import http.server
import pathlib
import threading
import time

import pytest

from web.tests.support.failure import message


class Site:
    """A folder served on a port of its own; `url` is its page. The server tells browsers to
    ask it again before any copy is used, so that only the page's own cache serves it offline,
    and it closes each connection after its answer, so that a closed server is gone, unless
    `keep_alive`, as a real server keeps them for a first visit's next request. With `pause_at`,
    bytes of index.html, the page comes in two parts, as a slow network brings it: up to those
    bytes, then, a second later, the rest."""

    def __init__(self, folder, keep_alive=False, pause_at=None):
        class NoCache(http.server.SimpleHTTPRequestHandler):
            # HTTP/1.1 keeps a connection for the next request, as a real server does.
            protocol_version = "HTTP/1.1" if keep_alive else "HTTP/1.0"

            def end_headers(self):
                self.send_header("Cache-Control", "no-cache")
                super().end_headers()

            def copyfile(self, source, outputfile):
                if pause_at is None or not self.path.split("?")[0].endswith("/index.html"):
                    return super().copyfile(source, outputfile)
                page = source.read()
                at = page.index(pause_at)
                outputfile.write(page[:at])
                outputfile.flush()
                time.sleep(1)
                outputfile.write(page[at:])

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


def wait(poll, what, expected=None, rule=None, timeout=10.0, interval=0.02):
    """The first true result of poll(), which gives (result, what the page shows, whether the
    page can no longer change by itself). Fails once `timeout` s have passed, or at once when
    the page can no longer change, with what was expected, what was shown and where the rule
    is."""
    end = time.monotonic() + timeout
    while True:
        result, found, final = poll()
        if result:
            return result
        if final or time.monotonic() > end:
            why = "the page waits for the player" if final else f"waited {timeout:g} s"
            pytest.fail(message(f"{what}: {why}", expected, found, rule), pytrace=False)
        time.sleep(interval)


def wait_until(driver, script, what, *args, expected=None, rule=None, timeout=10.0):
    """The first true value of a script in the page."""

    def poll():
        value = driver.execute_script(script, *args)
        return value, value, False

    return wait(poll, what, expected, rule, timeout)
