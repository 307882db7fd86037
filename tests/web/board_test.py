#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The page on a board: a daily hunt played from D reaches the board that served the page.

usage: board_test.py SITE_DIR BOARD ORDINARY_GAME

A frostmere-board of the test's own on 127.0.0.1 (a free port, its own data folder) serves the
site at /play. Its page links "play today's hunt" there; the game there knows it is on a board.
D starts today's daily hunt, walked a little through the DevTools protocol's keys; a whole
hunt is two minutes. U on its result screen asks the name once (typed into the page's form),
the page posts the hunt to its own origin, the board plays it again and lists it under that
name, the page's outbox (IndexedDB) is empty again and the name kept for the next visit. At
the next start the page sends what its outbox holds: the same hunt again (the board's answer is
the first one's) leaves it, an ordinary game the board refuses is set aside. The board's own
page shows the animals' pictures. The static site alone has no board and shows no way to send.
"""
import base64
import json
import os
import re
import subprocess
import sys
import tempfile
import time
import urllib.request

import page
from page import check

NAME = "Page Fox 雪"
GAME_SECONDS = 120


class Board:
    def __init__(self, program, site):
        self.data = tempfile.mkdtemp(prefix="frostmere-board-")
        self.process = subprocess.Popen(
            [program, "--listen", "127.0.0.1:0", "--workers", "1", "--play", site],
            env={**os.environ, "XDG_DATA_HOME": self.data}, stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL, text=True)
        line = self.process.stdout.readline()
        match = re.search(r"listening on 127\.0\.0\.1:(\d+)", line)
        if not match:
            raise RuntimeError("the board did not start: %r" % line)
        self.url = "http://127.0.0.1:%s" % match.group(1)

    def get(self, path):
        with urllib.request.urlopen(self.url + path, timeout=10) as answer:
            return answer.read().decode()

    def close(self):
        self.process.terminate()
        self.process.wait(10)


def key(browser, code, key_name, key_code, seconds=0.1):
    browser.key(code, key_name, key_code, True)
    time.sleep(seconds)
    browser.key(code, key_name, key_code, False)


def outbox(browser):
    return browser.eval("(() => { try { return FS.readdir('/frostmere/outbox')"
                        ".filter(n => n.endsWith('.rec')); } catch (e) { return []; } })()")


def main(site, program, ordinary_game):
    server = page.Server(site)
    board = Board(program, site)
    browser = page.Browser()
    try:
        # Alone, the site sends nowhere and offers no sending.
        check(browser.open(server.url + "index.html") is not None, "the static site starts")
        check(browser.eval("Module.frostmereBoard.here") is False,
              "the static site alone has no board")
        check(browser.eval("!!document.querySelector('meta[name=frostmere-board]')") is False,
              "and no board's mark")

        home = board.get("/")
        check('<a id="play" href="/play">play today\'s hunt</a>' in home,
              "the board's page links today's hunt to /play")
        check(browser.open(board.url + "/play") is not None, "the board's /play starts the game")
        check(browser.eval("location.pathname") == "/play/", "at /play/ (%s)" %
              browser.eval("location.pathname"))
        check(browser.eval("Module.frostmereBoard.here") is True, "the game knows its board")

        key(browser, "KeyD", "d", 68)
        started = time.time()
        # A short walk each way: the hunt has keys in it, as a player's does.
        for code, name, number in (("ArrowRight", "ArrowRight", 39), ("ArrowDown", "ArrowDown", 40),
                                   ("ArrowLeft", "ArrowLeft", 37), ("ArrowUp", "ArrowUp", 38)):
            key(browser, code, name, number, 2.0)
        # The result screen: U there asks the name; before it, U does nothing.
        time.sleep(max(0, started + GAME_SECONDS - 3 - time.time()))
        asked = False
        deadline = time.time() + 40
        while time.time() < deadline and not asked:
            key(browser, "KeyU", "u", 85)
            asked = browser.wait_for("!document.getElementById('name-form').hidden", 1.0)
        check(bool(asked), "U on the daily hunt's result screen asks the name (%.0f s in)" %
              (time.time() - started))
        if not asked:
            return
        waiting = outbox(browser)
        check(len(waiting) == 1, "the hunt waits in the outbox meanwhile (%r)" % waiting)
        hunt = browser.eval("btoa(String.fromCharCode(...FS.readFile('/frostmere/outbox/%s')))"
                            % waiting[0]) if waiting else ""
        # Typed as a player would: the game sees none of these keys.
        browser.call("Input.insertText", text=NAME)
        browser.eval("document.querySelector('#name-form button[type=submit]').click()")
        check(browser.wait_for("document.getElementById('name-form').hidden", 5),
              "the form goes once the name is given")

        hunts = []
        deadline = time.time() + 30
        while time.time() < deadline and not hunts:
            hunts = json.loads(board.get("/api/board"))["hunts"]
            time.sleep(0.5)
        check(len(hunts) == 1 and hunts[0]["name"] == NAME,
              "the board lists the hunt under the name: %r" % hunts)
        check(bool(browser.wait_for("(() => { try { return FS.readdir('/frostmere/outbox')"
                                    ".filter(n => n.endsWith('.rec')).length === 0; }"
                                    " catch (e) { return false; } })()", 10)),
              "the sent hunt left the outbox (%r)" % outbox(browser))
        check(browser.eval("localStorage.getItem('frostmere-board-name')") == NAME,
              "the name is kept in the page's storage")
        if hunts:
            shown = board.get("/")
            check(">%d<" % hunts[0]["score"] in shown and "Page Fox" in shown,
                  "the board's page shows it with its score %d" % hunts[0]["score"])
        page.check_no_console_error(browser)

        # Left in the outbox for the next start: the same hunt under another file's name, and an
        # ordinary game, which is no daily hunt.
        ordinary = base64.b64encode(open(ordinary_game, "rb").read()).decode()
        browser.eval("""new Promise(done => {
            const put = (name, text) => FS.writeFile('/frostmere/outbox/' + name,
                Uint8Array.from(atob(text), c => c.charCodeAt(0)));
            put('0-again.rec', %s);
            put('1-ordinary.rec', %s);
            FS.syncfs(false, done);
        })""" % (json.dumps(hunt), json.dumps(ordinary)))
        check(browser.open(board.url + "/play/") is not None, "the game starts again")
        check(browser.eval("Module.frostmereBoard.name()") == NAME,
              "the name is not asked again")
        refused = "(() => { try { return FS.readdir('/frostmere/outbox/refused')" \
                  ".filter(n => n.endsWith('.rec')); } catch (e) { return []; } })()"
        browser.wait_for(refused + ".length > 0 && " + "(() => { try { return FS.readdir("
                         "'/frostmere/outbox').filter(n => n.endsWith('.rec')).length === 0; }"
                         " catch (e) { return false; } })()", 20)
        check(outbox(browser) == [] and browser.eval(refused) == ["1-ordinary.rec"],
              "at the start the outbox went: %r left, %r set aside" %
              (outbox(browser), browser.eval(refused)))
        check(len(json.loads(board.get("/api/board"))["hunts"]) == 1,
              "the same hunt again is still one hunt on the board")
        check(browser.eval("document.getElementById('name-form').hidden") is True,
              "and no name was asked")

        # The board's own page heads the catches with the animals' pictures, which its policy
        # lets load from the board.
        browser.call("Page.navigate", url=board.url + "/")
        check(bool(browser.wait_for(
            "document.readyState === 'complete' && document.images.length === 4 && "
            "[...document.images].every(i => i.complete && i.naturalWidth === 32)", 10)),
              "the board's page shows each animal's picture: %r" % browser.eval(
                  "[...document.images].map(i => i.alt + ' ' + i.naturalWidth)"))
    finally:
        page.show_console_on_failure(browser)
        browser.close()
        board.close()
        server.close()


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], sys.argv[3])
    sys.exit(1 if page.FAILURES else 0)
