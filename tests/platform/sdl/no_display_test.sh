#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A window run with no display must not run invisibly: it says so and exits with 5, whether SDL
# falls back on its offscreen driver by itself or the X11 driver is asked for and finds nothing.
# A driver asked for by name (the tests' dummy driver) still runs.
#   no_display_test.sh GAME
set -uo pipefail
game=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail=0
check() {  # NAME, then env arguments
  local name=$1
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy "$@" \
    timeout 20 "$game" >out.txt 2>err.txt
  local rc=$?
  if [[ $rc -ne 5 ]] || ! grep -q 'no display' err.txt || ! grep -q -- '--headless' err.txt; then
    echo "FAIL $name: exit $rc, stderr:"; cat err.txt; fail=1
  else
    echo "ok   $name: $(grep 'no display' err.txt)"
  fi
}
check "no DISPLAY, SDL picks"
check "DISPLAY names no server" DISPLAY=:97
check "x11 asked, no DISPLAY" SDL_VIDEODRIVER=x11
# Asked for by name, the dummy driver is no accident: a one-frame recording plays and ends.
"$game" --headless --frames 1 --record one.rec >/dev/null
env -u DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 20 "$game" --replay one.rec \
  >/dev/null 2>err.txt || { echo "FAIL dummy asked for: exit $?"; cat err.txt; fail=1; }
exit $fail
