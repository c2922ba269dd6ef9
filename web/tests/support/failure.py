"""How a test of the page fails: what it expected, what the page showed, and which file of the
site holds the rule, so that a failure points at the place to look."""

import pytest

# The files of web/site/ that hold each kind of rule.
TEXTS = "web/site/texts.js"
KEYPAD = "web/site/index.html (#keypad) and web/site/keypad.js"
LINE = "web/site/line.js"
PAGE = "web/site/main.js"
SPOKEN = "web/site/spoken.js and web/site/words.js"
STYLE = "web/site/style.css"
PROGRESS = "web/site/progress/ (reader.js reads rounds, store.js keeps them, view.js shows them)"
WORKER = "web/site/sw.js and web/site/install.js"

LONGEST = 400  # characters of a value shown


def shown(value):
    """A value as a failure shows it: long texts by their end, where the page writes."""
    text = repr(value)
    if isinstance(value, str) and len(value) > LONGEST:
        text = "..." + repr(value[-LONGEST:])
    return text


def message(what, expected, found, rule):
    lines = [what]
    if expected is not None:
        lines.append(f"expected {shown(expected)}")
    lines.append(f"shown    {shown(found)}")
    if rule:
        lines.append(f"the rule: {rule}")
    return "\n".join(lines)


def fail(what, expected, found, rule):
    pytest.fail(message(what, expected, found, rule), pytrace=False)


def check_text(found, expected, what, rule):
    """Fails unless the text `found` is `expected`, to the character, showing where they part."""
    if found == expected:
        return
    at = next(
        (i for i, (a, b) in enumerate(zip(found, expected)) if a != b),
        min(len(found), len(expected)),
    )
    pytest.fail(
        f"{what}: the text differs at character {at} of {len(expected)}:\n"
        f"expected {expected[max(0, at - 60):at + 60]!r}\n"
        f"shown    {found[max(0, at - 60):at + 60]!r}\n"
        f"the rule: {rule}",
        pytrace=False,
    )


def check(found, expected, what, rule):
    """Fails unless `found` equals `expected`."""
    if found != expected:
        fail(what, expected, found, rule)
