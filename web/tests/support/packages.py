"""Which of Debian's packages a test needs and lacks, so that it fails at once, naming them."""

import subprocess


def lacking(packages):
    """The packages of `packages` that dpkg does not have installed."""
    return [
        package
        for package in packages
        if not subprocess.run(
            ["dpkg-query", "-W", "-f=${db:Status-Abbrev}", package],
            capture_output=True,
            text=True,
        ).stdout.startswith("ii")
    ]
