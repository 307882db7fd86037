#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Plays the page in headless Chromium (no GPU) through the DevTools protocol.

usage: browser_test.py SITE_DIR TITLE_PNG

Checks: the page draws on a 2D canvas, the title picture appears and the loading text is gone,
the favicon and the no-script message are there, the prompt covers nothing, a key press starts
the sound, Esc ends nothing, F11 twice gives the same picture (fullscreen keeps its aspect), Z
starts a game whose clock counts down, an arrow key held moves the view, a hidden page's clock
stands still and its game stays paused until P, no block of sound is heard twice, and the
console shows no error. Prints the site's size, the time to the first title frame and the
frame rates.
"""
import os
import sys
import time

from PIL import Image

import page
from page import check, difference

CLOCK = (40, 20, 240, 85)     # the timer's pixels on the 800 x 600 picture
FIELD = (120, 120, 560, 480)  # the play field, away from the player in its middle


def frame_rate(browser, seconds):
    started = time.time()
    frames = browser.eval("Module.frostmereFrames")
    time.sleep(seconds)
    return (browser.eval("Module.frostmereFrames") - frames) / (time.time() - started)


def check_loaded(browser, site, server, title, title_png):
    check(browser.eval("Module.frostmereDraw") == "2d",
          "without a GPU the page draws on a 2D canvas (%s)" % browser.eval("Module.frostmereDraw"))
    shot = browser.canvas()
    if os.environ.get("FROSTMERE_SHOTS"):
        shot.save(os.path.join(os.environ["FROSTMERE_SHOTS"], "title.png"))
    check(difference(shot, title) < 8, "the title picture is on the canvas (mean difference "
          "%.1f)" % difference(shot, title))
    # Where the desktop's title says "Esc: quit", the page's says what the page does.
    keys = Image.open(os.path.join(os.path.dirname(title_png), "UI", "page_title_keys.png"))
    box = (240, 548, 240 + keys.width, 548 + keys.height)
    keys = keys.convert("RGB")
    page_keys, desktop_keys = difference(shot.crop(box), keys), difference(shot, title, box)
    check(page_keys < desktop_keys / 2, "the title's key line is the page's (difference %.1f "
          "from the page's, %.1f from the desktop's)" % (page_keys, desktop_keys))
    check(browser.eval("document.getElementById('status').hidden"),
          "the loading text and its bar are gone")
    with page.urlopen(server.url + "favicon.png") as answer:
        check(answer.read(8) == b"\x89PNG\r\n\x1a\n", "the favicon is the game's icon (a PNG)")
    check(browser.eval("document.querySelector('link[rel=icon]').getAttribute('href')") ==
          "favicon.png", "the page names its favicon")
    html = open(os.path.join(site, "index.html"), encoding="utf-8").read()
    check("<noscript>" in html, "the page says what to do without JavaScript")
    prompt, canvas = browser.rect("#prompt"), browser.rect("#canvas")
    check(prompt[1] + prompt[3] <= canvas[1] + 0.5, "the prompt lies outside the picture")


def check_fullscreen(browser, title):
    """F11 twice: fullscreen with the picture whole and centred, then the same picture back."""
    before = browser.canvas()
    browser.press("F11", "F11", 122)
    whole = browser.wait_for("document.fullscreenElement && document.fullscreenElement.id", 5)
    check(whole == "stage", "F11 makes the stage fullscreen (%r)" % whole)
    time.sleep(0.5)
    shot = browser.screenshot()
    w, h = shot.size
    scale = min(w / 800, h / 600)
    box = (round((w - 800 * scale) / 2), round((h - 600 * scale) / 2))
    box += (box[0] + round(800 * scale), box[1] + round(600 * scale))
    inside = shot.crop(box).resize((800, 600), Image.BILINEAR)
    check(difference(inside, title) < 10, "in fullscreen the picture is whole, centred, with "
          "its aspect (difference %.1f in %r of %dx%d)" % (difference(inside, title), box, w, h))
    browser.press("F11", "F11", 122)
    check(browser.wait_for("!document.fullscreenElement", 5) is not None, "F11 again leaves it")
    time.sleep(0.5)
    after = browser.canvas()
    check(difference(after, before) < 2, "and the picture is as before (difference %.1f)" %
          difference(after, before))


def check_hidden(browser):
    """A hidden, frozen page: the game's clock stands still, and it stays paused after."""
    before = browser.eval("Module.frostmereClockMs")
    browser.set_hidden(True)
    time.sleep(3.0)
    browser.set_hidden(False)
    time.sleep(0.5)
    after = browser.eval("Module.frostmereClockMs")
    check(after - before < 600, "the clock stands still while the page is hidden (%d ms in "
          "3.5 s)" % (after - before))
    check(browser.eval("Module.frostmerePaused"), "the game is paused when the page is shown")
    time.sleep(1.0)
    later = browser.eval("Module.frostmereClockMs")
    check(later == after and browser.eval("Module.frostmerePaused"),
          "and stays paused, its clock still (%d ms in a second)" % (later - after))
    browser.press("KeyP", "p", 80)
    time.sleep(1.0)
    moved = browser.eval("Module.frostmereClockMs") - after
    check(not browser.eval("Module.frostmerePaused") and moved > 500,
          "P resumes it and the clock runs again (%d ms)" % moved)


def main(site, title_png):
    sizes, total = page.site_size(site)
    print("site: " + ", ".join("%s %.0f KiB" % (n, s / 1024) for n, s in sizes.items()) +
          ", total %.2f MiB" % (total / 1048576))
    title = Image.open(title_png).convert("RGB")
    server = page.Server(site)
    browser = page.Browser()
    try:
        first = browser.open(server.url + "index.html?sound-check")
        check(first is not None, "the game shows a first frame")
        if first is None:
            return
        print("time to the first title frame: %.0f ms after navigation" % first)
        time.sleep(0.5)
        check_loaded(browser, site, server, title, title_png)

        audio = "Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state"
        check(browser.eval(audio) == "suspended", "the sound waits for the player")
        check(browser.eval("document.getElementById('prompt').className != 'done'"),
              "the page asks for a key")
        browser.press("Space", " ", 32)
        check(browser.wait_for(audio + " == 'running'", 5) is not None,
              "a key press starts the sound")
        check(browser.eval("document.getElementById('prompt').className == 'done'"),
              "the prompt is gone")

        # Esc quits the desktop game; here the game must go on.
        frames = browser.eval("Module.frostmereFrames")
        browser.press("Escape", "Escape", 27)
        time.sleep(1.0)
        ran = browser.eval("Module.frostmereFrames") - frames
        check(ran > 10, "Esc ends nothing: %d frames in the next second" % ran)
        print("frames a second on the title: %.1f" % frame_rate(browser, 2.0))

        check_fullscreen(browser, title)

        browser.press("KeyZ", "z", 90)
        time.sleep(1.0)
        before = browser.canvas()
        check(difference(before, title) > 20, "Z leaves the title for a game")
        time.sleep(1.2)
        still = browser.canvas()
        if os.environ.get("FROSTMERE_SHOTS"):
            before.save(os.path.join(os.environ["FROSTMERE_SHOTS"], "game1.png"))
            still.save(os.path.join(os.environ["FROSTMERE_SHOTS"], "game2.png"))
        check(difference(before, still, CLOCK) > 1, "the clock counts down (its pixels change)")
        quiet = difference(before, still, FIELD)
        scrolls = browser.eval("window.scrollX + window.scrollY")
        browser.key("ArrowRight", "ArrowRight", 39, True)
        time.sleep(1.0)
        browser.key("ArrowRight", "ArrowRight", 39, False)
        moved = browser.canvas()
        walked = difference(still, moved, FIELD)
        check(walked > 3 * quiet + 2, "an arrow key held moves the view (field difference %.1f, "
              "standing %.1f)" % (walked, quiet))
        check(browser.eval("window.scrollX + window.scrollY") == scrolls == 0,
              "the arrow keys do not scroll the page")
        print("frames a second in play: %.1f" % frame_rate(browser, 2.0))

        check_hidden(browser)

        heard = browser.eval("Module.frostmereSound.report()")
        mode = browser.eval("Module.frostmereSound.mode")
        check(mode == "worklet", "the sound plays through the page's worklet (%r)" % mode)
        check(heard is not None and heard["blocks"] - heard["silent"] > 100 and
              heard["repeats"] == 0, "no block of sound is heard twice (%r)" % heard)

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
