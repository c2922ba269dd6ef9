"""What the page's tests, the Orca driver, the engines test and the first-visit bench share: the
program's texts (texts), the served site and the waits (site), Chromium's start (chromium) and
the game in a page (page)."""
