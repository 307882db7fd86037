#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The page on a phone held upright, through the DevTools protocol's touch emulation.

usage: touch_test.py SITE_DIR TITLE_PNG

Checks: the picture and the touch buttons fit the screen, the footer says "tap to start", the
thumb-stick's eight directions, a tap starts a game, a finger on the left half walks, and the
pause button pauses and resumes even when tapped within one frame.
"""
import sys
import time

from PIL import Image

import page
from page import check, difference

WIDTH, HEIGHT = 390, 844
FIELD = (120, 120, 560, 480)

# Where a stick pushed by (dx, dy) walks: the arrow keys (PC scan codes) it holds.
UP, LEFT, RIGHT, DOWN = 0xC8, 0xCB, 0xCD, 0xD0
DIRECTIONS = [
    ((1, 0), [RIGHT]), ((1, 1), [RIGHT, DOWN]), ((0, 1), [DOWN]), ((-1, 1), [LEFT, DOWN]),
    ((-1, 0), [LEFT]), ((-1, -1), [LEFT, UP]), ((0, -1), [UP]), ((1, -1), [RIGHT, UP]),
    ((10, 3), [RIGHT]), ((-3, -10), [UP]),
]


def main(site, title_png):
    title = Image.open(title_png).convert("RGB")
    server = page.Server(site)
    browser = page.Browser()
    try:
        browser.call("Emulation.setDeviceMetricsOverride", width=WIDTH, height=HEIGHT,
                     deviceScaleFactor=1, mobile=True)
        browser.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        check(browser.open(server.url + "index.html") is not None, "the page starts")
        time.sleep(0.5)
        check(browser.eval("document.body.classList.contains('touch')"), "the page knows touch")
        footer = browser.eval("document.querySelector('footer').innerText")
        check("tap to start" in footer, "the footer says tap to start (%r)" % footer)

        canvas = browser.rect("#canvas")
        check(canvas[0] >= 0 and canvas[1] >= 0 and canvas[0] + canvas[2] <= WIDTH + 0.5 and
              canvas[1] + canvas[3] <= HEIGHT and abs(canvas[2] / canvas[3] - 4 / 3) < 0.01,
              "the picture fits the upright screen with its aspect (%r)" % canvas)
        buttons = browser.eval("[...document.querySelectorAll('#buttons button')].map(b => { "
                               "const r = b.getBoundingClientRect(); return [b.textContent, "
                               "r.bottom <= innerHeight && r.right <= innerWidth && r.width > 0]; })")
        names = [b[0] for b in buttons]
        check(all(b[1] for b in buttons) and {"Pause", "Sound", "Share", "Back"} <= set(names),
              "the buttons are on the screen: %r" % buttons)

        table = browser.eval("%s.map(([d, keys]) => [d, keys, "
                             "Module.frostmereStickKeys(d[0], d[1]).sort()])" %
                             [[list(d), sorted(k)] for d, k in DIRECTIONS])
        wrong = [row for row in table if row[1] != row[2]]
        check(not wrong, "the stick walks in eight directions (wrong: %r)" % wrong)

        middle = (canvas[0] + canvas[2] * 0.75, canvas[1] + canvas[3] / 2)
        browser.tap(*middle)
        time.sleep(1.0)
        before = browser.canvas()
        check(difference(before, title) > 20, "a tap starts a game")

        time.sleep(0.5)
        still = browser.canvas()
        quiet = difference(before, still, FIELD)
        left = (canvas[0] + canvas[2] * 0.2, canvas[1] + canvas[3] / 2)
        browser.touch("touchStart", *left)
        for step in range(1, 6):
            browser.touch("touchMove", left[0] + 8 * step, left[1])
        time.sleep(1.0)
        browser.touch("touchEnd", left[0] + 40, left[1])
        moved = browser.canvas()
        walked = difference(still, moved, FIELD)
        check(walked > 3 * quiet + 2, "a finger on the left half walks (field difference %.1f, "
              "standing %.1f)" % (walked, quiet))

        # Down and up at once: the game still sees the press.
        pause = browser.rect("#buttons button[data-key=P]")
        spot = (pause[0] + pause[2] / 2, pause[1] + pause[3] / 2)
        browser.tap(*spot)
        check(browser.wait_for("Module.frostmerePaused", 3) is not None,
              "the pause button pauses the game")
        browser.touch("touchStart", *spot)
        browser.touch("touchEnd", *spot)
        check(browser.wait_for("!Module.frostmerePaused", 3) is not None,
              "a tap within one frame resumes it")
        page.check_no_console_error(browser)
    finally:
        page.show_console_on_failure(browser)
        browser.close()
        server.close()


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
    sys.exit(1 if page.FAILURES else 0)
