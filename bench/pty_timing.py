#!/usr/bin/env python3
"""Plays quarfel at a terminal (a pseudo-terminal in its default cooked mode, echo on) and
answers each problem a known delay after the problem appeared, then prints for each delay the
time quarfel showed minus the true delay.

    pty_timing.py QUARFEL [REPEATS]

The true delay runs from the moment this driver has read the whole problem to the moment it
writes the answer; quarfel's own reading of its clock also holds the time the problem took to
reach the terminal and the answer to reach quarfel, which a player's wait includes too.
"""
import os
import pty
import re
import select
import signal
import statistics
import sys
import time

DELAYS = [0.1, 0.25, 0.5, 1.0, 2.0]
TIMEOUT = 20.0
PROBLEM = re.compile(rb"(\d+)\+(\d+)=$")
# The time the verdict shows: the first number with two decimals after the answer.
VERDICT = re.compile(rb"(\d+\.\d\d)")


class Quarfel:
    def __init__(self, program, problems):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.execv(program, [program, "--numb", str(problems)])
        self.seen = b""
        self.arrived = time.monotonic()

    def read_until(self, pattern):
        """Reads until the output since the last answer matches; returns the match and the
        monotonic time at which its last piece arrived."""
        deadline = time.monotonic() + TIMEOUT
        while True:
            match = pattern.search(self.seen)
            if match:
                return match, self.arrived
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.fd], [], [], left)[0]:
                raise RuntimeError("no %r in %r" % (pattern.pattern, self.seen[-200:]))
            try:
                piece = os.read(self.fd, 65536)
            except OSError:
                piece = b""
            self.arrived = time.monotonic()
            if not piece:
                raise RuntimeError("quarfel ended early: %r" % self.seen[-200:])
            self.seen += piece

    def answer(self, text):
        self.seen = b""
        os.write(self.fd, text)

    def finish(self):
        _, status = os.waitpid(self.pid, 0)
        os.close(self.fd)
        return status


def wait_until(moment):
    # Sleep most of the way, then spin, so that the answer leaves within microseconds of it.
    while True:
        left = moment - time.monotonic()
        if left <= 0:
            return
        if left > 0.002:
            time.sleep(left - 0.002)


def main():
    program = sys.argv[1]
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    order = [delay for _ in range(repeats) for delay in DELAYS]
    game = Quarfel(program, len(order))
    errors = {delay: [] for delay in DELAYS}
    try:
        for question in (
            rb"level\(\[1\]-18\):$",
            rb"operator\(\[\+\],-\):$",
            rb"Hard\(\[1\]-60\):$",
        ):
            game.read_until(re.compile(question))
            game.answer(b"\n")
        for delay in order:
            match, shown_at = game.read_until(PROBLEM)
            result = int(match.group(1)) + int(match.group(2))
            wait_until(shown_at + delay)
            sent_at = time.monotonic()
            game.answer(b"%d\n" % result)
            verdict, _ = game.read_until(VERDICT)
            errors[delay].append(float(verdict.group(1)) - (sent_at - shown_at))
        game.read_until(re.compile(rb"\(\[y\]/n\)$"))
        game.answer(b"n\n")
        status = game.finish()
    except RuntimeError as error:
        os.kill(game.pid, signal.SIGKILL)
        game.finish()
        sys.exit("pty_timing: %s" % error)
    if status != 0:
        sys.exit("pty_timing: quarfel ended with status %d" % status)

    print("time shown minus true delay, in ms (%d answers per delay):" % repeats)
    print("  delay s   median     min     max")
    worst = 0.0
    for delay in DELAYS:
        ms = [e * 1000 for e in errors[delay]]
        worst = max(worst, max(abs(m) for m in ms))
        print("  %7.2f %8.2f %7.2f %7.2f" % (delay, statistics.median(ms), min(ms), max(ms)))
    print(
        "largest difference: %.2f ms (target: at most 10 ms) %s"
        % (worst, "met" if worst <= 10 else "NOT MET")
    )


if __name__ == "__main__":
    main()
