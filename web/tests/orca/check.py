"""Checks what reached the synthesiser over the round drive.py played, against the page's own
transcript: each line once, to its end, with a pause before the next, in the page's order; every
problem with its operator; the operator question with both choices; each time as one decimal
number; the end of the game. Gives what the synthesiser received, quoted, then one line a
check, to `say`, and the checks that failed; test_orca.py runs it after the round.

    /usr/bin/python3 -m web.tests.orca.check OUT_DIR"""
import html
import json
import os
import re
import sys
import unicodedata


def plain(ssml):
    """The words of Orca's SSML, without its word marks."""
    return html.unescape(re.sub(r"<[^>]*>", "", ssml))


def norm(text):
    # speech-dispatcher's input is NFKC-normalised (the full-width question mark becomes '?').
    return " ".join(unicodedata.normalize("NFKC", text).split())


def utterances(log):
    """Each message in the order it reached the synthesiser: the text Orca sent; the text after
    speech-dispatcher's symbol handling, whole and word by word, each word with the place in
    the text sent that Orca's mark before it gives; and whether the synthesiser ended it (END)
    or was stopped (STOP)."""
    said = []
    for m in re.finditer(
        r"speechd:\s+(before|after): \|(.*?)\|\n" r"|while speaking: \|70([23]) (?:END|STOP)",
        log,
        re.S,
    ):
        if m[1] == "before":
            said.append({"sent": plain(m[2]), "synth": None, "end": None})
        elif m[1] == "after":
            said[-1]["synth"] = plain(m[2])
            said[-1]["words"] = [
                (int(at), html.unescape(word))
                for at, word in re.findall(r'<mark name="(\d+):\d+"/>([^<]*)', m[2])
            ]
        elif said and said[-1]["end"] is None:
            said[-1]["end"] = "END" if m[3] == "2" else "STOP"
    return said


def check_round(out, say=print):
    with open(os.path.join(out, "page.json")) as f:
        page = json.load(f)
    with open(os.path.join(out, "speechd", "speech-dispatcher.log"), "rb") as f:
        # From the moment the page was asked for: what came before is the browser's own start.
        f.seek(page["log_from"])
        said = utterances(f.read(page["log_to"] - page["log_from"]).decode("utf-8", "replace"))

    say(
        "What the synthesiser received over the round (after speech-dispatcher's symbol "
        "handling), in order:"
    )
    for u in said:
        sent = "" if norm(u["sent"]) == norm(u["synth"]) else f'  (Orca sent {u["sent"]!r})'
        say(f'  {u["synth"]!r}{sent}{"" if u["end"] == "END" else "  " + str(u["end"])}')
    say("")

    lines = [line for piece in page["pieces"] for line in piece] + [page["over"]]
    failed = []

    def check(ok, what):
        say(("PASS " if ok else "FAIL ") + what)
        if not ok:
            failed.append(what)

    def heard(line):
        """(utterance, start, end) of each time the line reached the synthesiser whole, as all
        of an utterance or as whole words of one."""
        words = unicodedata.normalize("NFKC", line).split()
        pattern = re.compile(r"(?<!\S)" + r"\s+".join(map(re.escape, words)) + r"(?!\S)")
        return [
            (i, m.start(), m.end()) for i, u in enumerate(said) for m in pattern.finditer(u["sent"])
        ]

    def synth(line):
        """What the synthesiser received of the line, each time it was heard."""
        return [
            " ".join(word.strip() for at, word in said[i]["words"] if start <= at < end)
            for i, start, end in heard(line)
        ]

    everywhere = []  # (where it was heard, the line), for each time a line was heard
    run_on = []  # lines said straight into the next with no pause
    for line in dict.fromkeys(lines):  # a line the page shows twice must be heard twice
        at = heard(line)
        ended = [said[i]["end"] for i, _, _ in at]
        wanted = lines.count(line)
        check(
            len(at) == wanted and ended == ["END"] * wanted,
            f"heard {wanted} time(s), to its end: {line!r} ({len(at)} time(s), {ended})",
        )
        everywhere += [(where, line) for where in at]
        # speech-dispatcher makes a line break a space: only punctuation makes the voice pause.
        run_on += [
            line
            for (i, _, end), got in zip(at, synth(line))
            if said[i]["sent"][end:].strip() and not re.search(r"[.?!:;,]$", got)
        ]
    check(
        not run_on,
        "each line ends in a pause before the next" + (f": {run_on!r} run on" if run_on else ""),
    )
    order = [line for _, line in sorted(everywhere)]
    check(
        order == lines,
        "heard in the page's order" + ("" if order == lines else f": heard as {order!r}"),
    )

    problems = [a["problem"] for a in page["answers"]]
    for problem in problems:
        got = synth(problem)
        check(
            any(re.search(r"[-+\u2212]|plus|minus", s) for s in got),
            f"problem {problem!r} with its operator: {got!r}",
        )
    question = [line for line in lines if line.startswith("Please select operator")]
    got = [s for line in question for s in synth(line)]
    check(
        bool(question) and any(re.search(r"(\+|plus).*(-|\u2212|minus)", s) for s in got),
        f"operator question with both choices: {got!r}",
    )
    timed = [line for line in lines if line.startswith("Time used")]
    check(len(timed) == len(problems) == 2, f"a time for each of the 2 answers: {timed!r}")
    for line in timed:
        # "5.51", "5 point 51" or "5 point 5 1", as the page words it, must reach it so.
        whole, point, part = re.search(r"(\d+)(\.| point )(\d(?: ?\d)*)", line).groups()
        got = synth(line)
        check(
            any(re.search(rf"\b{whole}{point}{part}\b", s) for s in got),
            f"time {whole}{point}{part} as one number: {got!r}",
        )
    check(page["over"] == "Game over.", f'the end of the game on the page: {page["over"]!r}')

    say(
        f"\nscreen reader: {len(failed)} check(s) failed"
        + (f"; first: {failed[0]}" if failed else "")
    )
    return failed


if __name__ == "__main__":
    sys.exit(1 if check_round(sys.argv[1]) else 0)
