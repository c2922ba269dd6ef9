"""The program's texts as the page reads them, from the one place they are written,
web/site/texts.js, which Node.js reads for us: a text changed there changes here too."""

import json
import pathlib
import re
import subprocess

SOURCE = pathlib.Path(__file__).resolve().parents[2] / "site" / "texts.js"


def _load():
    script = (
        f"import texts from {json.dumps(SOURCE.as_uri())};"
        "process.stdout.write(JSON.stringify(texts));"
    )
    done = subprocess.run(
        ["node", "--input-type=module", "-e", script], capture_output=True, text=True
    )
    if done.returncode:
        raise RuntimeError(f"node could not read {SOURCE}:\n{done.stderr}")
    return json.loads(done.stdout)


TEXTS = _load()
USAGE = TEXTS["usage"]
LEVEL = TEXTS["level"]
OPERATOR = TEXTS["operator"]
HARD = TEXTS["hard"]
CONTINUE = "\n" + TEXTS["continue"]
RATINGS = [tuple(each) for each in TEXTS["ratings"]]
REPORT_HEAD = TEXTS["reportHead"] + "\n" + TEXTS["reportRule"] + "\n"


def fill(name, **values):
    """The template `name` of texts.js with its fields filled in, as the program writes it."""
    return TEXTS[name].format(**values)


def pattern(name):
    """The template `name` as a regular expression, each field a named group, unanchored."""
    parts = re.split(r"(\{\w+(?::\d+)?\})", TEXTS[name])
    source = ""
    for i, part in enumerate(parts):
        if i % 2 == 0:
            source += re.escape(part)
        else:
            field, _, width = part[1:-1].partition(":")
            source += (" *" if width else "") + f"(?P<{field}>{TEXTS['fields'][field]})"
    return source


def header(level, operator, hard, display, number):
    return (
        fill("header", level=level, operator=operator, hard=hard, display=display, number=number)
        + "\n"
    )


def problem_text(display, x, operator, y):
    return fill("horizontal" if display == "h" else "vertical", x=x, operator=operator, y=y)


def verdict(seconds, right, result):
    """The lines after an answer, `seconds` as the output shows it."""
    if right:
        return fill("right", seconds=seconds) + "\n\n"
    return fill("wrong", seconds=seconds, result=result) + "\n\n"


def rating(mark):
    return next(word for least, word in RATINGS if mark >= least)


def report(correct, wrong, number, overtime=0):
    """The report that ends a round, and the continue prompt."""
    mark = int((0.5 * overtime + correct) * 100.0 / number)
    return (
        REPORT_HEAD
        + fill("counts", right=correct, wrong=wrong, overtime=overtime)
        + "\n\n"
        + fill("score", mark=mark, rating=rating(mark))
        + "\n"
        + CONTINUE
    )


# How every verdict begins, and the answer time it shows.
TIME_USED = TEXTS["right"].partition("{seconds}")[0]
SHOWN_TIME = rf"{re.escape(TIME_USED)}(?P<seconds>{TEXTS['fields']['seconds']})"

# An unanswered problem at the end of the output, in either display.
UNANSWERED_SOURCES = [rf"(?<![^\n]){pattern(name)}$" for name in ("horizontal", "vertical")]
_UNANSWERED = [re.compile(source[:-1] + r"\Z") for source in UNANSWERED_SOURCES]


def unanswered(text):
    """The match of the unanswered problem that ends `text`, with x, operator and y, or None."""
    return next((m for m in (p.search(text) for p in _UNANSWERED) if m), None)
