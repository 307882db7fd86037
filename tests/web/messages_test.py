#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""What the page says when the browser holds something back.

usage: messages_test.py SITE_DIR

Checks: with its storage refused the page plays and says that the best score will not be kept
(and the console shows no error); embedded in a sandboxed frame, where it cannot load its files,
it says so with a link to open it in its own tab, and tells the embedding page.
"""
import sys
import time

import page
from page import check

REFUSE_STORAGE = """
Object.defineProperty(window, "indexedDB", {get() {
  throw new DOMException("The user denied permission to access the database.", "SecurityError");
}});
"""
EMBED = b"""<!doctype html><meta charset="utf-8"><title>embed</title>
<script>window.said = []; addEventListener("message", e => said.push(e.data));</script>
<iframe sandbox="allow-scripts" src="index.html" width="800" height="700"></iframe>"""


def main(site):
    page.Handler.extra = {"/embed.html": EMBED}
    server = page.Server(site)
    browser = page.Browser()
    try:
        browser.call("Page.addScriptToEvaluateOnNewDocument", source=REFUSE_STORAGE)
        check(browser.open(server.url + "index.html") is not None,
              "with its storage refused the page still plays")
        notice = browser.wait_for("document.getElementById('notice').textContent", 5)
        check(notice and "will not be kept" in notice, "and says the best score will not be "
              "kept (%r)" % notice)
        check(not browser.errors, "and the console shows no error" +
              ("".join("\n    " + e for e in browser.errors) if browser.errors else ""))
        browser.close()

        browser = page.Browser()
        browser.call("Page.navigate", url=server.url + "embed.html")
        # Until embed.html's own script has run, `said` is not there yet.
        said = browser.wait_for("typeof said !== 'undefined' && said.length && said[0]", 30)
        message = said.get("message", "") if isinstance(said, dict) else ""
        check(isinstance(said, dict) and said.get("frostmere") == "stopped" and
              "cannot load inside this frame" in message and "Open it in its own tab" in message,
              "in a sandboxed frame the page says it cannot load there (%r)" % said)
    finally:
        page.show_console_on_failure(browser)
        browser.close()
        server.close()


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
    sys.exit(1 if page.FAILURES else 0)
