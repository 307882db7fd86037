#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start-up to the first title frame, timed from outside: the whole process of a one-frame run,
# headless and in the SDL window (SDL's dummy video and audio drivers unless set), the median of
# several runs, wall time and CPU time (the process and its threads: pictures still decoding
# when the run ends count too). The SDL run has no frame limit: it plays back a one-frame
# recording, whose end closes the window.
#   bash bench/startup.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=$(cd "${1:-${FROSTMERE_BUILD_DIR:-build}}" && pwd)
runs=${2:-9}
game=$build/frostmere
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$game" --headless --frames 1 --record one.rec >/dev/null

# Runs the command `runs` times; sets wall and cpu to the medians of its wall time and of its
# CPU time (user and system, the process and its children, as bash's `times` counts them), in ms.
measure() {
  local walls=() cpus=() line
  for ((i = 0; i < runs; i++)); do
    # In a subshell of its own, whose only child is the command.
    line=$( (
      start=$EPOCHREALTIME
      "$@" >/dev/null 2>&1
      end=$EPOCHREALTIME
      echo "${start/./} ${end/./}"
      times
    ) | awk 'NR == 1 { wall = $2 - $1 }
      NR == 3 { split($1, u, /[ms]/); split($2, s, /[ms]/)
        printf "%d %d\n", wall, (u[1] * 60 + u[2] + s[1] * 60 + s[2]) * 1000000 }')
    walls+=("${line% *}")
    cpus+=("${line#* }")
  done
  wall=$(median "${walls[@]}")
  cpu=$(median "${cpus[@]}")
}
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {printf "%.1f\n", a[int((NR + 1) / 2)] / 1000}'; }

measure "$game" --headless --frames 1
echo "start-up, headless: $wall ms"
echo "start-up CPU, headless: $cpu ms"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
SDL_VIDEODRIVER=dummy measure "$game" --replay one.rec
echo "start-up, SDL (dummy video, $SDL_AUDIODRIVER audio): $wall ms"
echo "start-up CPU, SDL (dummy video, $SDL_AUDIODRIVER audio): $cpu ms"
# The window: one X server for all runs, so only the game's own start is timed.
if command -v Xvfb >/dev/null; then
  Xvfb :$((90 + RANDOM % 9)) -screen 0 1024x768x24 -nolisten tcp -displayfd 3 3>display.txt 2>/dev/null &
  xvfb=$!
  for ((i = 0; i < 50; i++)); do [[ -s display.txt ]] && break; sleep 0.1; done
  DISPLAY=:$(cat display.txt) measure "$game" --replay one.rec
  echo "start-up, SDL (Xvfb window, $SDL_AUDIODRIVER audio): $wall ms"
  echo "start-up CPU, SDL (Xvfb window, $SDL_AUDIODRIVER audio): $cpu ms"
  kill "$xvfb"
fi
