#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a kit test on SDL's X11 driver against an Xvfb server of its own, where the other tests
# use the dummy driver: what the compositor assumes of SDL's back buffer must hold on a real
# window system too.
#   under_xvfb.sh TEST_PROGRAM [ARGS]...
set -euo pipefail
command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is missing"; exit 77; }
work=$(mktemp -d)
xvfb=
cleanup() {
  [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# The server names a free display once it is ready: tests side by side never race for one. It
# must not reset when the test closes its last window (each step opens the kit again).
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  [[ -s "$work/display" ]] && break
  sleep 0.1
done
[[ -s "$work/display" ]] || { cat "$work/xvfb.log"; echo "FAIL: Xvfb did not start"; exit 1; }
DISPLAY=:$(cat "$work/display") SDL_VIDEODRIVER=x11 "$@"
