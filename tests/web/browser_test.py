#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Plays the page in headless Chromium through the DevTools protocol.

usage: browser_test.py SITE_DIR TITLE_PNG

Serves SITE_DIR on 127.0.0.1 (a port the system picks), opens it in a fresh Chromium profile and
checks: the title picture appears, a key press starts the sound, Z starts a game whose clock
counts down, an arrow key held moves the view, Esc ends nothing, the best score survives a
reload, and the console shows no error. Prints the site's size, the time to the first title
frame and the frame rate.
"""
import base64
import functools
import http.server
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

import websocket
from PIL import Image, ImageChops, ImageStat

FAILURES = []


def check(condition, what):
    print(("ok     " if condition else "FAILED ") + what, flush=True)
    if not condition:
        FAILURES.append(what)
    return condition


class Server:
    """The site over HTTP on 127.0.0.1, on a thread, for the test's length."""

    def __init__(self, root):
        handler = functools.partial(Handler, directory=root)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def log_message(self, *args):
        pass


class Browser:
    """Chromium with a throw-away profile, driven over one page's DevTools socket."""

    FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--remote-debugging-port=0", "--window-size=1000,800", "about:blank"]

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="frostmere-chromium-")
        self.process = subprocess.Popen(
            [shutil.which("chromium") or "/usr/bin/chromium",
             "--user-data-dir=" + self.profile] + self.FLAGS,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.time() + 60
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if time.time() > deadline or self.process.poll() is not None:
                raise RuntimeError("Chromium did not start")
            time.sleep(0.1)
        port = open(port_file).read().split()[0]
        pages = []
        while not pages:
            with urlopen("http://127.0.0.1:%s/json/list" % port) as answer:
                pages = [t for t in json.load(answer) if t["type"] == "page"]
            time.sleep(0.1)
        self.socket = websocket.create_connection(pages[0]["webSocketDebuggerUrl"], timeout=60)
        self.next_id = 0
        self.errors = []
        self.console = []  # every console line, shown when a check fails
        for domain in ("Page", "Runtime", "Log"):
            self.call(domain + ".enable")

    def call(self, method, **params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            self.note(message)

    def note(self, event):
        method, params = event.get("method"), event.get("params", {})
        if method == "Runtime.consoleAPICalled":
            self.console.append(params.get("type") + ": " + " ".join(
                str(a.get("value", a.get("description"))) for a in params.get("args", [])))
        if method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "assert"):
            self.errors.append(" ".join(str(a.get("value", a.get("description")))
                                        for a in params.get("args", [])))
        elif method == "Runtime.exceptionThrown":
            self.errors.append(params["exceptionDetails"].get("exception", {})
                               .get("description", params["exceptionDetails"].get("text")))
        elif method == "Log.entryAdded" and params["entry"]["level"] == "error":
            self.errors.append(params["entry"]["text"])

    def eval(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def wait_for(self, expression, seconds):
        deadline = time.time() + seconds
        while time.time() < deadline:
            value = self.eval(expression)
            if value:
                return value
            time.sleep(0.05)
        return None

    def key(self, code, key, key_code, down=True):
        self.call("Input.dispatchKeyEvent", type="keyDown" if down else "keyUp", code=code,
                  key=key, windowsVirtualKeyCode=key_code, nativeVirtualKeyCode=key_code)

    def press(self, code, key, key_code):
        self.key(code, key, key_code, True)
        time.sleep(0.1)  # held across a few frames, as a finger would
        self.key(code, key, key_code, False)

    def canvas(self):
        """The canvas as the player sees it, brought back to 800 x 600."""
        rect = self.eval("(() => { const r = document.getElementById('canvas')"
                         ".getBoundingClientRect(); return [r.x, r.y, r.width, r.height]; })()")
        shot = self.call("Page.captureScreenshot", format="png",
                         clip={"x": rect[0], "y": rect[1], "width": rect[2], "height": rect[3],
                               "scale": 1})
        image = Image.open(io.BytesIO(base64.b64decode(shot["data"]))).convert("RGB")
        return image.resize((800, 600), Image.BILINEAR)

    def close(self):
        try:
            self.socket.close()
        finally:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
            shutil.rmtree(self.profile, ignore_errors=True)


def urlopen(url):
    import urllib.request
    return urllib.request.urlopen(url, timeout=10)


def difference(a, b, box=None):
    """Mean absolute difference per channel, 0..255, over the box (left, top, right, bottom)."""
    if box:
        a, b = a.crop(box), b.crop(box)
    return sum(ImageStat.Stat(ImageChops.difference(a, b)).mean) / 3


def site_size(site):
    sizes = {name: os.path.getsize(os.path.join(site, name))
             for name in ("frostmere.wasm", "frostmere.js", "frostmere.data", "index.html")}
    return sizes, sum(sizes.values())


def main(site, title_png):
    sizes, total = site_size(site)
    print("site: " + ", ".join("%s %.0f KiB" % (n, s / 1024) for n, s in sizes.items()) +
          ", total %.2f MiB" % (total / 1048576))
    title = Image.open(title_png).convert("RGB")
    server = Server(site)
    browser = Browser()
    try:
        browser.call("Page.navigate", url=server.url + "index.html")
        first = browser.wait_for("window.Module && Module.frostmereFirstFrameMs", 60)
        check(first is not None, "the game shows a first frame")
        if first is None:
            return
        print("time to the first title frame: %.0f ms after navigation" % first)
        time.sleep(0.5)
        shot = browser.canvas()
        if os.environ.get("FROSTMERE_SHOTS"):
            shot.save(os.path.join(os.environ["FROSTMERE_SHOTS"], "title.png"))
        check(difference(shot, title) < 8, "the title picture is on the canvas (mean difference "
              "%.1f)" % difference(shot, title))

        audio = "Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state"
        check(browser.eval(audio) == "suspended", "the sound waits for the player")
        check(browser.eval("!document.getElementById('prompt').hidden"),
              "the page asks for a key")
        browser.press("Space", " ", 32)
        check(browser.wait_for(audio + " == 'running'", 5) is not None,
              "a key press starts the sound")
        check(browser.eval("document.getElementById('prompt').hidden"), "the prompt is gone")

        # Esc quits the desktop game; here the game must go on.
        frames = browser.eval("Module.frostmereFrames")
        browser.press("Escape", "Escape", 27)
        time.sleep(1.0)
        ran = browser.eval("Module.frostmereFrames") - frames
        check(ran > 10, "Esc ends nothing: %d frames in the next second" % ran)

        started = time.time()
        frames = browser.eval("Module.frostmereFrames")
        time.sleep(2.0)
        rate = (browser.eval("Module.frostmereFrames") - frames) / (time.time() - started)
        print("frames a second on the title: %.1f" % rate)

        browser.press("KeyZ", "z", 90)
        time.sleep(1.0)
        before = browser.canvas()
        check(difference(before, title) > 20, "Z leaves the title for a game")
        time.sleep(1.2)
        still = browser.canvas()
        if os.environ.get("FROSTMERE_SHOTS"):
            before.save(os.path.join(os.environ["FROSTMERE_SHOTS"], "game1.png"))
            still.save(os.path.join(os.environ["FROSTMERE_SHOTS"], "game2.png"))
        clock = (40, 20, 240, 85)
        check(difference(before, still, clock) > 1, "the clock counts down (its pixels change)")
        field = (120, 120, 560, 480)
        quiet = difference(before, still, field)
        scrolls = browser.eval("window.scrollX + window.scrollY")
        browser.key("ArrowRight", "ArrowRight", 39, True)
        time.sleep(1.0)
        browser.key("ArrowRight", "ArrowRight", 39, False)
        moved = browser.canvas()
        walked = difference(still, moved, field)
        check(walked > 3 * quiet + 2, "an arrow key held moves the view (field difference %.1f, "
              "standing %.1f)" % (walked, quiet))
        check(browser.eval("window.scrollX + window.scrollY") == scrolls == 0,
              "the arrow keys do not scroll the page")

        # The best score lives in IndexedDB: a change the kit saves is there after a reload.
        browser.eval("FS.writeFile('result.txt', '4321')")
        time.sleep(1.0)
        browser.call("Page.reload", ignoreCache=True)
        time.sleep(0.5)
        browser.wait_for("window.Module && Module.frostmereFirstFrameMs", 60)
        kept = browser.eval("FS.readFile('/frostmere/result.txt', {encoding: 'utf8'})")
        check(kept == "4321", "the best score file is kept across a reload (%r)" % kept)

        check(not browser.errors, "no console error" +
              ("".join("\n    " + e for e in browser.errors) if browser.errors else ""))
    finally:
        if FAILURES:
            print("the page's console:" + "".join("\n    " + line for line in browser.console))
            print("errors:" + "".join("\n    " + str(e) for e in browser.errors))
        browser.close()
        server.close()


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
    sys.exit(1 if FAILURES else 0)
