#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A hunt watched again in the page: ?review=ADDRESS on the page's own site.

usage: review_test.py SITE_DIR NATIVE_GAME RECORDING

Checks: a served recording plays as a review, and at a frame reached by seeking (a tenth of the
hunt, paused) every animal the desktop game draws there in a headless review of the same
recording is where the page's picture changes when Tab hides the animals (with them hidden the
review's picture is the plain replay's, as the desktop's tests hold); a recording that is not
one, one that is not there, and one from another site each get a message, and the game never
starts on them.
"""
import os
import re
import subprocess
import sys
import tempfile
import time

import page
from page import check

FIELD_CELL = 40  # an animal's picture in the hunter's view
PLAY_FIELD = (500, 500)
TRACE_PICTURE = re.compile(r"^DrawImage (-?\d+) (-?\d+) image/review/(\w+)\.png#\d 1 \| "
                           r"target=offscreen500x500")
TRACE_FIELD = re.compile(r"^DrawImage (-?\d+) (-?\d+) offscreen500x500 \d \| target=back")
# Digits 1 to 9 seek to that tenth; their scan codes follow Esc's.
DIGIT_SCAN = {d: 0x01 + d for d in range(1, 10)}


def animals_at_tenth(game, recording, tenth):
    """The desktop's headless review paused at the tenth: the animals' picture boxes on the
    screen (left, top, right, bottom), from its trace of that frame."""
    with tempfile.TemporaryDirectory() as home:
        keys = os.path.join(home, "keys.txt")
        trace = os.path.join(home, "trace.txt")
        with open(keys, "w") as f:
            f.write("Space 10 10\n0x%02X 20 20\n" % DIGIT_SCAN[tenth])
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/config",
                   XDG_DATA_HOME=home + "/data")
        # Two frames after the seek's: a paused review draws its frame again, the same.
        subprocess.run([game, "--headless", "--review", recording, "--keys", keys, "--frames",
                        "22", "--trace", trace], cwd=home, env=env, check=True,
                       stdout=subprocess.DEVNULL)
        frames = open(trace).read().split("\nPresentFrame")
    last = frames[-2]  # the last piece is what the run did after its last frame
    field = None
    pictures = []
    for line in last.splitlines():
        m = TRACE_FIELD.match(line)
        if m:
            field = (int(m.group(1)), int(m.group(2)))
        m = TRACE_PICTURE.match(line)
        if m:
            pictures.append((int(m.group(1)), int(m.group(2))))
    boxes = []
    for x, y in pictures:
        # Wholly inside the play field: a picture cut at its edge may show only a sliver.
        if 0 <= x and 0 <= y and x + FIELD_CELL <= PLAY_FIELD[0] and y + FIELD_CELL <= PLAY_FIELD[1]:
            boxes.append((field[0] + x, field[1] + y, field[0] + x + FIELD_CELL,
                          field[1] + y + FIELD_CELL))
    return boxes


def press_key(browser, code, key, key_code):
    browser.press(code, key, key_code)
    time.sleep(0.4)  # a few frames: the picture shows what the key did


def message(browser):
    return browser.wait_for("(() => { const s = document.getElementById('status'); "
                            "return s && !s.hidden && window.Module && Module.frostmereStopped && "
                            "document.getElementById('status-text').textContent; })()", 60)


def main(site, game, recording):
    tenth, boxes = None, []
    for t in (5, 4, 6, 3, 7, 2, 8):
        boxes = animals_at_tenth(game, recording, t)
        if len(boxes) >= 2:
            tenth = t
            break
    if not check(tenth is not None, "the desktop's review shows animals at a tenth of the hunt"):
        return

    with open(recording, "rb") as f:
        hunt = f.read()
    page.Handler.extra = {"/hunts/1.rec": ("application/octet-stream", hunt),
                          "/hunts/bad.rec": ("application/octet-stream", b"FROSTMERE but not")}
    server = page.Server(site)
    browser = page.Browser()
    try:
        check(browser.open(server.url + "index.html?review=/hunts/1.rec") is not None,
              "the page plays a served recording as a review")
        browser.wait_for("Module.frostmereFrames > 30", 30)
        press_key(browser, "Space", " ", 32)
        press_key(browser, "Digit%d" % tenth, str(tenth), 48 + tenth)
        shown = browser.canvas()
        press_key(browser, "Tab", "Tab", 9)
        hidden = browser.canvas()
        changed = [box for box in boxes if page.difference(shown, hidden, box) > 6]
        check(len(changed) == len(boxes),
              "at tenth %d every one of the %d animals the desktop draws is where the picture "
              "differs from the plain replay's (%d are)" % (tenth, len(boxes), len(changed)))
        # Outside the play field and the bar nothing is the review's own.
        check(page.difference(shown, hidden, (560, 80, 790, 540)) < 1,
              "and beside the field the two pictures are the same")
        check_status = browser.eval("Module.frostmereStopped || false")
        check(not check_status, "the review runs on with no message")
        page.check_no_console_error(browser)
        browser.close()

        for query, says in (("/hunts/bad.rec", "recording"),
                            ("/hunts/none.rec", "not found (HTTP 404)"),
                            ("http://example.invalid/hunt.rec", "must come from this site")):
            browser = page.Browser()
            browser.call("Page.navigate", url=server.url + "index.html?review=" + query)
            said = message(browser)
            check(said and "This hunt cannot be watched: " in said and says in said and
                  "Watch again" in said,
                  "?review=%s: the page says %r (%r)" % (query, says, said))
            check(not browser.eval("Module.frostmereFrames || 0"),
                  "and the game never starts")
            browser.close()
        browser = page.Browser()
    finally:
        page.show_console_on_failure(browser)
        browser.close()
        server.close()


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
    sys.exit(1 if page.FAILURES else 0)
