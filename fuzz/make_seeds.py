#!/usr/bin/env python3
"""Writes the seed corpus fuzz/corpus/ (format: fuzz/play.h).

Most seeds are the inputs of the end-to-end and whole-run sessions in tests/. The rest answer
problems right on purpose, so that the fuzzer starts from runs that raise the level, the hardness
and the number of problems: operands come from the harness's fixed seed, so each seed is built a
problem at a time, reading the next problem from a replay of what is built so far.

    python3 fuzz/make_seeds.py build/quarfel_fuzz_replay fuzz/corpus
"""
import pathlib
import re
import subprocess
import sys

replay, folder = sys.argv[1], pathlib.Path(sys.argv[2])

# Every problem shown gets its verdict, even after the end of input, so each is one answered.
PROBLEM = re.compile(rb"(?:^|\n)(\d+)([+-])(\d+)=|" + rb"(?:^|\n) *(\d+)\n([+-]) +(\d+)\n-+\n=")


def problems(data):
    path = folder / ".building"
    path.write_bytes(data)
    out = subprocess.run([replay, str(path)], check=True, capture_output=True).stdout
    path.unlink()
    found = []
    for m in PROBLEM.finditer(out):
        x, op, y = (m.group(1), m.group(2), m.group(3)) if m.group(1) else m.group(4, 5, 6)
        found.append((int(x), op.decode(), int(y)))
    return found


def answered(head, setup, rounds):
    """head: the ARGS, CLOCK and FEED lines; setup: the setup answers; rounds: for each round a
    string of r (right) and w (wrong), and the reply line to the continue prompt."""
    data = head + setup
    done = 0
    for marks, reply in rounds:
        for mark in marks:
            x, op, y = problems(data)[done]
            value = x + y if op == "+" else x - y
            data += b"%d\n" % (value if mark == "r" else value + 1)
            done += 1
        data += reply
    return data


seeds = {
    # tests/e2e_test.cpp
    "e2e_help": b"--help\n\n\n",
    "e2e_bad_disp": b"--disp x\n\n\n5\n",
    "e2e_played_to_a_no": b"\n\n\n\n\n\n" + b"0\n" * 10 + b"n\n",
    "e2e_vertical": b"--disp v --numb 5\n\n\n\n\n\n7\n7\n7\n7\n7\nN",
    "e2e_non_number": b"--numb 4\n\n\n3\n-\n\nabc\n1x\n2 3\n3\n",
    "e2e_yes_plays_on": b"--numb 3\n\n\n\n\n\n100\n100\n100\nyes\n0\n0\n0\n0\nno\n",
    "e2e_crlf": b"--numb 2\n\n\n\r\n\r\n\r\n7\r\n7\r\nn\r\n",
    "e2e_eof_at_level": b"\n\n\n",
    "e2e_eof_at_operator": b"\n\n\n\n",
    "e2e_eof_at_hard": b"\n\n\n\n\n",
    "e2e_eof_mid_round": b"--numb 4\n\n\n\n\n\n5\n3",
    "e2e_eof_at_reply": b"\n\n\n\n\n\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n",
    "e2e_closed_output": b"--numb 50\n\n\n\n\n\nx\n",
    # rounds played from one read, enough to fill the 64 KiB output buffer between two reads
    "buffer_full_vertical": b"--disp v --numb 50\n\n\x3f\n\n\n\n" + b"y\n" * 800,
    # tests/main_test.cpp and tests/setup_test.cpp
    "session_overtime": b"--numb 2\n\xff\n\n\n\n3\n7\n7 \nn",
    "setup_bad_levels": b"\n\n\n0\n19\n-1\nabc\n   \n7\n\n\n",
    "setup_bad_operators": b"\n\n\n\nx\n*\n +\n \n+5\n\n",
    "setup_bad_hard": b"\n\n\n\n\n61\n0\n   \n2147483648\n60\n",
    "setup_crlf": b"--numb 1\n\n\x05\n3\r\n\r\n61\r\n\r\n",
    # answers and replies a line each, whatever else is on the line
    "lines_typos": b"--numb 4\n\x30\n\n\n\n\n1o\nabc\n2\n9\nn\n",
    "lines_rest_dropped": (
        b"--numb 3\n\n\x02\n\n\n\n12abc\n7 34\n"
        b"1234567890123456789012345678901234567890\ny, more\n5 \n6\n7\n8\nn"
    ),
    "lines_split_crlf": b"--numb 2\n\n\x00\x01\n\r\n\r\n\r\n9\r\n7\r\n\r\n2\r\n4\r\nn\r\n",
    "setup_long_lines": b"\n\n\x3f\n" + b"0" * 300 + b"3\n-" + b" " * 200 + b"\n\n\n",
    "setup_huge_numbers": (
        b"--numb 007 --disp v --numb 2\n\n\n"
        b"99999999999\n-99999999999\n\n2147483647\n\n99999999999999999999\n60\n"
    ),
    # right answers on purpose
    "right_levels_rise": answered(
        b"--numb 5\n\n\n",
        b"\n\n\n",
        [("rrrrr", b"y\n"), ("rrrrr", b"\n"), ("rrrrr", b"Y\n"), ("rrrrr", b"n\n")],
    ),
    "right_hard_past_60": answered(
        b"--numb 2\n\n\n",
        b"\n-\n60\n",
        [("rw", b"y\n"), ("rw", b"y\n"), ("rw", b"y\n"), ("rrw", b"y\n"), ("rww", b"n\n")],
    ),
    "right_level_18_vertical": answered(
        b"--disp v --numb 2\n\n\n", b"17\n\n\n", [("rr", b"y\n"), ("rr", b"y\n"), ("rr", b"n\n")]
    ),
    "right_against_the_clock": answered(
        b"--numb 4\n(2<\n\x01\n",
        b"\n\n59\n",
        [("rrrr", b"y\n"), ("rrrw", b"y\n"), ("rrrr", b"n\n")],
    ),
    "right_but_late_at_hard_1": answered(
        b"--numb 2\n\xff\n\n", b"\n\n\n", [("rr", b"y\n"), ("rw", b"n\n")]
    ),
    "right_subtraction_num_rises": answered(
        b"--numb 3\n\x02\n\x07\n",
        b"2\n-\n30\n",
        [("rww", b"y\n"), ("wwww", b"y\n"), ("rrrrw", b"n\n")],
    ),
}

for name, data in seeds.items():
    (folder / name).write_bytes(data)
print(f"{len(seeds)} seeds in {folder}")
