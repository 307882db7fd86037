#!/usr/bin/env bash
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
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
echo "start-up, SDL ($SDL_VIDEODRIVER video, $SDL_AUDIODRIVER audio): $(median_ms "$game" --replay one.rec) ms"
