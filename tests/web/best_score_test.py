#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The best score in the page survives a reload, and a better one replaces it.

usage: best_score_test.py SITE_DIR

The page with ?test-game runs the game's --test-game: the bot plays short games in the page,
each longer than the last (5, 10, 15, then 20 s), and the game writes their best score as after a player's own (through the C library's
files into IndexedDB). A game with a positive score, a reload, the result screen's best; then
games until one beats it, whose score is then the file's, also after another reload.
"""
import re
import sys
import time

import page
from page import check

GAME = re.compile(r"^log: game (\d+): score (-?\d+),")
BEST = re.compile(r"^log: best (-?\d+)")
MAX_GAMES = 6  # 5 to 20 s each


def games(browser, since):
    """(score, best shown on its result screen) of every game since console line since."""
    found, score = [], None
    for line in browser.console[since:]:
        g, b = GAME.search(line), BEST.search(line)
        if g:
            score = int(g.group(2))
        elif b and score is not None:
            found.append((score, int(b.group(1))))
            score = None
    return found


def wait_game(browser, since, count, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        browser.eval("1")
        found = games(browser, since)
        if len(found) >= count:
            return found
        time.sleep(0.5)
    return games(browser, since)


def stored(browser):
    return browser.eval("(() => { try { return FS.readFile('result.txt', {encoding: 'utf8'}); }"
                        " catch (e) { return null; } })()")


def main(site):
    server = page.Server(site)
    browser = page.Browser()
    url = server.url + "index.html?test-game"
    try:
        check(browser.open(url) is not None, "the page starts")
        # A first game with a positive score (the bot nearly always catches something).
        first = None
        for n in range(1, MAX_GAMES + 1):
            found = wait_game(browser, 0, n, 40)
            if len(found) < n:
                break
            if found[-1][0] > 0:
                first = found[-1][0]
                break
        check(first is not None, "a test game ends with a positive score (%r)" % games(browser, 0))
        if first is None:
            return
        mode = browser.eval("FS.stat('result.txt').mode & 0o777")
        check(mode == 0o644, "the game wrote result.txt readable (mode %o)" % mode)
        time.sleep(1.5)  # the kit saves to IndexedDB after the frame that wrote it

        since = len(browser.console)
        check(browser.open(url) is not None, "the page starts again after a reload")
        found = wait_game(browser, since, 1, 40)
        check(bool(found) and found[0][1] >= first and found[0][1] == max(first, found[0][0]),
              "after the reload the result screen shows the best kept (%d): %r" % (first, found))

        # Games until one beats the best: it replaces it.
        best = max(first, found[0][0]) if found else first
        better = found[0][0] if found and found[0][0] > first else None
        n = 1
        while better is None and n < MAX_GAMES:
            n += 1
            found = wait_game(browser, since, n, 40)
            if len(found) < n:
                break
            score, shown = found[-1]
            if score > best:
                better = score
                check(shown == score, "a better score is the new best shown (%d)" % shown)
            best = max(best, score)
        check(better is not None, "a later game beats the best (%r)" % found)
        if better is None:
            return
        check(stored(browser) == str(better), "and replaces the file's (%r)" % stored(browser))
        time.sleep(1.5)
        check(browser.open(url) is not None, "the page starts after another reload")
        check(stored(browser) == str(better), "the better score is kept (%r)" % stored(browser))
        page.check_no_console_error(browser)
    finally:
        page.show_console_on_failure(browser)
        browser.close()
        server.close()


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
    sys.exit(1 if page.FAILURES else 0)
