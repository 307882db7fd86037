#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The page's tests' and bench's side of headless Chromium: the site served on 127.0.0.1 (a
port the system picks), a fresh Chromium profile driven over one page's DevTools socket, and
the checks' report. Imported by the tests in this folder and by bench/page_bench.py."""
import base64
import functools
import http.server
import io
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket
from PIL import Image, ImageChops, ImageStat

FAILURES = []


def check(condition, what):
    print(("ok     " if condition else "FAILED ") + what, flush=True)
    if not condition:
        FAILURES.append(what)
    return condition


def check_no_console_error(browser):
    check(not browser.errors, "no console error" +
          ("".join("\n    " + e for e in browser.errors) if browser.errors else ""))


def show_console_on_failure(browser):
    if FAILURES:
        print("the page's console:" + "".join("\n    " + line for line in browser.console))


class Server:
    """The site over HTTP on 127.0.0.1, on a thread, for the test's length."""

    def __init__(self, root):
        handler = functools.partial(Handler, directory=root)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        # A browser closed in the middle of a download is no failure of the page.
        self.httpd.handle_error = lambda request, address: None
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    # Files of a test's own, by path: "/embed.html": bytes of a page, or (content type, bytes).
    extra = {}

    def do_GET(self):
        body = self.extra.get(self.path.split("?")[0])
        if body is None:
            return super().do_GET()
        kind = "text/html; charset=utf-8"
        if isinstance(body, tuple):
            kind, body = body
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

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

    def open(self, url):
        """Navigates and waits for the game's first frame; its time, or None."""
        self.call("Page.navigate", url=url)
        time.sleep(0.3)
        return self.wait_for("window.Module && Module.frostmereFirstFrameMs", 60)

    def wait_console(self, pattern, seconds, since=0):
        """The first console line from index since on that matches the compiled pattern."""
        deadline = time.time() + seconds
        while time.time() < deadline:
            for line in self.console[since:]:
                match = pattern.search(line)
                if match:
                    return match
            self.eval("1")  # takes the events waiting on the socket
            time.sleep(0.2)
        return None

    def set_hidden(self, hidden):
        """The page hidden as when another tab comes to the front, and frozen, as a browser
        does to a background tab; then shown again."""
        # Freezing hides the page and stops it at once, before the game sees another frame;
        # thawed, it stays hidden until its window is shown again.
        if hidden:
            self.call("Page.setWebLifecycleState", state="frozen")
            return
        self.call("Page.setWebLifecycleState", state="active")
        window = self.call("Browser.getWindowForTarget")["windowId"]
        for state in ("minimized", "normal"):
            self.call("Browser.setWindowBounds", windowId=window, bounds={"windowState": state})

    def touch(self, kind, x, y):
        points = [] if kind == "touchEnd" else [{"x": x, "y": y, "id": 1}]
        self.call("Input.dispatchTouchEvent", type=kind, touchPoints=points)

    def tap(self, x, y):
        self.touch("touchStart", x, y)
        time.sleep(0.05)
        self.touch("touchEnd", x, y)

    def rect(self, selector):
        return self.eval("(() => { const r = document.querySelector(%s).getBoundingClientRect(); "
                         "return [r.x, r.y, r.width, r.height]; })()" % json.dumps(selector))

    def screenshot(self):
        shot = self.call("Page.captureScreenshot", format="png")
        return Image.open(io.BytesIO(base64.b64decode(shot["data"]))).convert("RGB")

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
