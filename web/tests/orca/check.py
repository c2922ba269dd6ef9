"""Checks what reached the synthesiser over the games drive.py played, against the page's own
transcript: each line once, to its end, with a pause before the next, in the page's order, with
nothing said before the page's words; each problem said first, soon enough to be heard in time
(espeak-ng's length of its message up to the problem's end: at most 2.0 s at level 1, a figure
at level 18); every problem with its operator; the operator question with both choices; each
time as one decimal number; an answer over the time limit heard as such; the end of each game;
the Progress table's headers as words, each said to be a column header. Gives what the
synthesiser received, quoted, then one line a check, to `say`, and the checks that failed;
test_orca.py runs it after the games.

    /usr/bin/python3 -m web.tests.orca.check OUT_DIR"""
import html
import json
import os
import re
import subprocess
import sys
import tempfile
import unicodedata
import wave

# The longest a problem may take to be heard, from the start of its message, by its level. At
# level 18 the digits alone take 9.7 s (all ones) to 14.4 s (all sevens): only a figure, aimed at
# 12 s, as a bound would fail by the draw.
HEARD_WITHIN = {1: 2.0}
AIMED_AT = {18: 12.0}
ESPEAK_MODULE = "/etc/speech-dispatcher/modules/espeak-ng.conf"


def plain(ssml):
    """The words of Orca's SSML, without its word marks."""
    return html.unescape(re.sub(r"<[^>]*>", "", ssml))


def norm(text):
    # speech-dispatcher's input is NFKC-normalised (the full-width question mark becomes '?').
    return " ".join(unicodedata.normalize("NFKC", text).split())


def utterances(log):
    """Each message in the order it reached the synthesiser: the text Orca sent; the text after
    speech-dispatcher's symbol handling, whole and word by word, each word with the place in
    the text sent that Orca's mark before it gives; the rate it was said at; and whether the
    synthesiser ended it (END) or was stopped (STOP)."""
    said = []
    rate = 0
    for m in re.finditer(
        r"speechd:\s+(before|after): \|(.*?)\|\n"
        r"|while speaking: \|70([23]) (?:END|STOP)"
        r"|Command sent to output module: \|[^|]*?\nrate=(-?\d+)\n",
        log,
        re.S,
    ):
        if m[4] is not None:
            rate = int(m[4])
        elif m[1] == "before":
            said.append({"sent": plain(m[2]), "synth": None, "end": None, "rate": rate})
        elif m[1] == "after":
            said[-1]["synth"] = plain(m[2])
            said[-1]["words"] = [
                (int(at), html.unescape(word))
                for at, word in re.findall(r'<mark name="(\d+):\d+"/>([^<]*)', m[2])
            ]
        elif said and said[-1]["end"] is None:
            said[-1]["end"] = "END" if m[3] == "2" else "STOP"
    return said


def words_a_minute(rate):
    """espeak-ng's speed for speech-dispatcher's rate (-100 to 100), as its module scales it
    between the rates the module's configuration gives."""
    scale = {"EspeakMinRate": 80, "EspeakNormalRate": 170, "EspeakMaxRate": 449}
    try:
        with open(ESPEAK_MODULE) as f:
            for name, value in re.findall(r"(?m)^\s*(Espeak\w+Rate)\s+(\d+)", f.read()):
                scale[name] = int(value)
    except FileNotFoundError:
        pass
    normal = scale["EspeakNormalRate"]
    far = scale["EspeakMaxRate"] if rate >= 0 else scale["EspeakMinRate"]
    return int(normal + (far - normal) * abs(rate) / 100)


def spoken_length(text, speed):
    """How long espeak-ng takes to say `text`, in seconds, from the WAV it writes."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "said.wav")
        subprocess.run(
            ["espeak-ng", "-v", "en-us", "-s", str(speed), "-w", path, text],
            check=True,
            stdin=subprocess.DEVNULL,
        )
        with wave.open(path) as wav:
            return wav.getnframes() / wav.getframerate()


def check_round(out, say=print):
    with open(os.path.join(out, "page.json")) as f:
        page = json.load(f)
    with open(os.path.join(out, "speechd", "speech-dispatcher.log"), "rb") as f:
        # From the moment the page was asked for: what came before is the browser's own start.
        f.seek(page["log_from"])
        log = f.read(page["log_to"] - page["log_from"]).decode("utf-8", "replace")
    cut = page["log_table"] - page["log_from"]
    times = page["log_time"] - page["log_from"]
    said = utterances(log[:cut])
    table = utterances(log[cut:times])
    views_said = utterances(log[times:])

    for what, messages in [
        ("over the games", said),
        ("in the Progress table", table),
        ("in Where your time goes", views_said),
    ]:
        say(
            f"What the synthesiser received {what} (after speech-dispatcher's symbol "
            "handling), in order:"
        )
        for u in messages:
            sent = "" if norm(u["sent"]) == norm(u["synth"]) else f'  (Orca sent {u["sent"]!r})'
            say(f'  {u["synth"]!r}{sent}{"" if u["end"] == "END" else "  " + str(u["end"])}')
        say("")

    games = page["games"]
    lines = [line for game in games for piece in game["pieces"] for line in piece]
    answers = [answer for game in games for answer in game["answers"]]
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

    def synth(line, before=False):
        """What the synthesiser received of the line, each time it was heard; with `before`,
        of its message from the start to the line's end."""
        return [
            " ".join(
                word.strip()
                for at, word in said[i]["words"]
                if (before or start <= at) and at < end
            )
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
    # A name of the live region, or anything else, said before the page's words at the start of
    # every message would delay every problem.
    first = {}
    for (i, start, _), _ in everywhere:
        first[i] = min(first.get(i, start), start)
    prefixed = [said[i]["sent"][:start] for i, start in sorted(first.items()) if start]
    check(
        not prefixed,
        "nothing said before the page's words in a message"
        + (f": {prefixed!r} said first" if prefixed else ""),
    )

    lengths = []
    for answer in answers:
        problem = answer["problem"]
        got = synth(problem)
        check(
            any(re.search(r"[-+\u2212]|plus|minus", s) for s in got),
            f"problem {problem!r} with its operator: {got!r}",
        )
        within = HEARD_WITHIN.get(answer["level"], float("inf"))
        at = heard(problem)
        if not at:
            check(False, f"problem {problem!r} heard")
            continue
        i, start, _ = at[0]
        text = synth(problem, before=True)[0]
        seconds = spoken_length(text, words_a_minute(said[i]["rate"]))
        lengths.append((answer["level"], seconds))
        check(
            start == 0 and seconds <= within,
            f"level {answer['level']}: problem heard first in its message, its end "
            f"{seconds:.2f} s in"
            + (f" (at most {within:g} s)" if answer["level"] in HEARD_WITHIN else "")
            + f": {text!r}",
        )
    for level in sorted({level for level, _ in lengths}):
        longest = max(seconds for at, seconds in lengths if at == level)
        aim = f" (aimed at {AIMED_AT[level]:g} s)" if level in AIMED_AT else ""
        say(
            f"FIGURE level {level}: the end of a problem at most {longest:.2f} s into its "
            f"message{aim}"
        )

    question = [line for line in lines if line.startswith("Please select operator")]
    got = [s for line in question for s in synth(line)]
    check(
        bool(question) and any(re.search(r"(\+|plus).*(-|\u2212|minus)", s) for s in got),
        f"operator question with both choices: {got!r}",
    )
    timed = [line for line in lines if re.search(r"\bin \d|: \d+ point", line)]
    check(
        len(timed) == len(answers),
        f"a time for each of the {len(answers)} answers: {timed!r}",
    )
    for line in timed:
        # "5.51", "5 point 51" or "5 point 5 1", as the page words it, must reach it so.
        whole, point, part = re.search(r"(\d+)(\.| point )(\d(?: ?\d)*)", line).groups()
        got = synth(line)
        check(
            any(re.search(rf"\b{whole}{point}{part}\b", s) for s in got),
            f"time {whole}{point}{part} as one number: {got!r}",
        )
    late = [line for line in lines if "over the time limit" in line]
    got = [s for line in late for s in synth(line)]
    check(
        len(late) == 1 and any("over the time limit of 1 second" in s for s in got),
        f"the answer after the time limit of Hard 60 heard as over it: {got!r}",
    )
    over = [game["over"] for game in games]
    ends = [game["pieces"][-1] if game["pieces"] else [] for game in games]
    check(
        over == ["Game over."] * len(games) and ends == [["Game over."]] * len(games),
        f"each game ends in 'Game over.', on the page and in its words: {over!r}, {ends!r}",
    )

    # The table's headers, each a word as the page writes it, never a symbol's name, and each
    # said to be a column's header, as a reader moving along them learns what the column holds.
    told = " ".join(u["synth"] or "" for u in table)
    names = re.findall(r"(?i)\b(?:soft hyphen|hyphen|shy|dash)\b|\u00ad", told)
    check(not names, f"the Progress table said with no symbol's name: {names!r}")
    for header in page["headers"]:
        check(
            re.search(rf"\b{re.escape(header)} column header\b", told) is not None,
            f"the Progress table's header {header!r} heard as a word, then 'column header'",
        )

    # What to practise, where the seconds go and the trend over weeks: each sentence's words and
    # numbers heard in order, whatever the synthesiser makes of the decimal points.
    heard = " ".join(u["synth"] or "" for u in views_said)
    for name, sentence in (page["sentences"] or {}).items():
        words = re.findall(r"[A-Za-z]+|(?<![.\d])\d+(?![.\d])", sentence or "")
        check(
            bool(words)
            and re.search(r"\b" + r"\b.*?\b".join(map(re.escape, words)) + r"\b", heard)
            is not None,
            f"the sentence of {name} heard: {sentence!r} as {heard!r}",
        )
    sentences = page["sentences"] or {}
    check("carry" in (sentences.get("seconds") or ""), f"a carry's cost said: {sentences!r}")
    check((sentences.get("trend") or "").startswith("Per carry"), f"a trend said: {sentences!r}")

    say(
        f"\nscreen reader: {len(failed)} check(s) failed"
        + (f"; first: {failed[0]}" if failed else "")
    )
    return failed


if __name__ == "__main__":
    sys.exit(1 if check_round(sys.argv[1]) else 0)
