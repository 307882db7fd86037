#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The page's figures beside the desktop's: plain figures, nothing fails on a time.

usage: page_bench.py [NATIVE_BUILD [WEB_BUILD]]     (defaults build and build-web)

1. The compositor's in-play frame: natively (bench_compose), and under node as the page runs it,
   with and without WebAssembly's SIMD.
2. The page in headless Chromium without a GPU, through the DevTools protocol, on a 2D canvas
   and on WebGL: frames a second on the title and in play (walking a square), the main thread's
   time a frame (the renderer's task time, which waiting for a core on a busy machine swells,
   and its CPU time), and the CPU time a frame of all Chromium's processes.
3. The sound in play for FROSTMERE_PAGE_BENCH_SOUND_S seconds (60), through the worklet and
   through the script node: blocks of 128 frames heard, silent, and heard twice.
"""
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import page  # noqa: E402

ARROWS = [("ArrowRight", 39), ("ArrowDown", 40), ("ArrowLeft", 37), ("ArrowUp", 38)]


def compositor(native, web):
    print("== the compositor's in-play frame")
    runs = [([os.path.join(native, "bench", "bench_compose"), "600"], "native")]
    for variant in ("plain", "simd128"):
        runs.append((["node", "--no-experimental-fetch",
                      os.path.join(web, "src", "platform", "web", "bench_compose_%s.js" % variant),
                      "600"], "wasm " + variant))
    for command, name in runs:
        if not os.path.exists(command[-2] if name != "native" else command[0]):
            print("%-14s not built" % name)
            continue
        out = subprocess.run(command, capture_output=True, text=True).stdout.strip()
        print("%-14s %s" % (name, out))


def descendants(root_pid):
    """The process and its descendants, by id."""
    children = {}
    for pid in os.listdir("/proc"):
        if not pid.isdigit():  # /proc/self and /proc/thread-self read as processes too
            continue
        try:
            parent = int(open("/proc/%s/stat" % pid).read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            continue
        children.setdefault(parent, []).append(int(pid))
    found, todo = [], [root_pid]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(children.get(pid, []))
    return found


def cpu_seconds(stat_path):
    try:
        fields = open(stat_path).read().rsplit(")", 1)[1].split()
    except OSError:
        return 0.0
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def process_cpu(root_pid):
    """User + system seconds of Chromium's processes."""
    return sum(cpu_seconds("/proc/%d/stat" % pid) for pid in descendants(root_pid))


def renderer_main_cpu(root_pid):
    """CPU seconds of the main threads of Chromium's renderer processes, the page's among them
    (a renderer's main thread has the process's own id)."""
    total = 0.0
    for pid in descendants(root_pid):
        try:
            renderer = b"--type=renderer" in open("/proc/%d/cmdline" % pid, "rb").read()
        except OSError:
            continue
        if renderer:
            total += cpu_seconds("/proc/%d/task/%d/stat" % (pid, pid))
    return total


def task_seconds(browser):
    metrics = browser.call("Performance.getMetrics")["metrics"]
    return next(m["value"] for m in metrics if m["name"] == "TaskDuration")


def measure(browser, seconds, walk):
    frames0, task0 = browser.eval("Module.frostmereFrames"), task_seconds(browser)
    cpu0, wall0 = process_cpu(browser.process.pid), time.time()
    main0 = renderer_main_cpu(browser.process.pid)
    step = 0
    while time.time() - wall0 < seconds:
        if walk:
            code, number = ARROWS[step % 4]
            browser.key(code, code, number, True)
            time.sleep(1.0)
            browser.key(code, code, number, False)
            step += 1
        else:
            time.sleep(0.5)
    frames = browser.eval("Module.frostmereFrames") - frames0
    wall = time.time() - wall0
    main_ms = (task_seconds(browser) - task0) * 1000 / max(frames, 1)
    cpu_ms = (process_cpu(browser.process.pid) - cpu0) * 1000 / max(frames, 1)
    main_cpu_ms = (renderer_main_cpu(browser.process.pid) - main0) * 1000 / max(frames, 1)
    return frames / wall, main_ms, main_cpu_ms, cpu_ms


def page_frames(server):
    print("== the page in headless Chromium without a GPU")
    for draw in ("2d", "webgl"):
        browser = page.Browser()
        try:
            browser.call("Performance.enable")
            if browser.open(server.url + "index.html?draw=" + draw) is None:
                print("%-6s the page did not start" % draw)
                continue
            time.sleep(1.0)
            title = measure(browser, 4.0, False)
            browser.press("KeyZ", "z", 90)
            time.sleep(1.0)
            play = measure(browser, 8.0, True)
            for name, (fps, main_ms, main_cpu_ms, cpu_ms) in (("title", title), ("play", play)):
                print("%-6s %-6s %5.1f frames a second; main thread: tasks %5.2f ms, CPU %5.2f ms "
                      "a frame; all of Chromium %5.2f ms of CPU a frame" %
                      (draw, name, fps, main_ms, main_cpu_ms, cpu_ms))
        finally:
            browser.close()


def sound(server, seconds):
    print("== the sound in play, %d s" % seconds)
    for mode in ("worklet", "buffer"):
        browser = page.Browser()
        try:
            browser.call("Performance.enable")
            query = "?sound-check" + ("&sound=buffer" if mode == "buffer" else "")
            if browser.open(server.url + "index.html" + query) is None:
                print("%-8s the page did not start" % mode)
                continue
            browser.press("KeyZ", "z", 90)
            measure(browser, seconds, True)
            heard = browser.eval("Module.frostmereSound.report()") or {}
            print("%-8s (%s) blocks %d, silent %d, heard twice %d" % (
                mode, browser.eval("Module.frostmereSound.mode"), heard.get("blocks", 0),
                heard.get("silent", 0), heard.get("repeats", 0)))
        finally:
            browser.close()


def main():
    native = sys.argv[1] if len(sys.argv) > 1 else "build"
    web = sys.argv[2] if len(sys.argv) > 2 else "build-web"
    compositor(native, web)
    server = page.Server(os.path.join(web, "site"))
    try:
        page_frames(server)
        sound(server, int(os.environ.get("FROSTMERE_PAGE_BENCH_SOUND_S", "60")))
    finally:
        server.close()


if __name__ == "__main__":
    main()
