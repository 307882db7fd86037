#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start-up to the first title frame, timed from outside: the whole process of a one-frame run,
# headless and in the SDL window (SDL's dummy video and audio drivers unless set), the median of
# several runs. The SDL run has no frame limit: it plays back a one-frame recording, whose end
# closes the window.
#   bash bench/startup.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=$(cd "${1:-${FROSTMERE_BUILD_DIR:-build}}" && pwd)
runs=${2:-9}
game=$build/frostmere
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$game" --headless --frames 1 --record one.rec >/dev/null

# Prints the median wall time of `runs` runs of the command, in ms.
median_ms() {
  local times=() start end
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    times+=($(((end - start) / 1000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR] = $1} END {printf "%.1f\n", a[int((NR + 1) / 2)] / 1000}'
}

echo "start-up, headless: $(median_ms "$game" --headless --frames 1) ms"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
echo "start-up, SDL (dummy video, $SDL_AUDIODRIVER audio): $(SDL_VIDEODRIVER=dummy median_ms "$game" --replay one.rec) ms"
# The window: one X server for all runs, so only the game's own start is timed.
if command -v Xvfb >/dev/null; then
  Xvfb :$((90 + RANDOM % 9)) -screen 0 1024x768x24 -nolisten tcp -displayfd 3 3>display.txt 2>/dev/null &
  xvfb=$!
  for ((i = 0; i < 50; i++)); do [[ -s display.txt ]] && break; sleep 0.1; done
  echo "start-up, SDL (Xvfb window, $SDL_AUDIODRIVER audio): $(DISPLAY=:$(cat display.txt) median_ms "$game" --replay one.rec) ms"
  kill "$xvfb"
fi
