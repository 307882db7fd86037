#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# How well the kit keeps 60 frames a second: a bare window (bench_fps) under Xvfb and on SDL's
# headless drivers, then, with a recording given, that game played back in the Xvfb window with
# the renderer chosen by default, forced software and forced OpenGL. Each line: frame rate,
# frames later than 20 and 33 ms, the longest, jitter (standard deviation of the frame time),
# process CPU a frame, peak resident memory, and the renderer with why it was chosen.
#   bash bench/measure_fps.sh [BUILD_DIR] [FRAMES] [RECORDING]
set -euo pipefail
build=${1:-build}
frames=${2:-300}
recording=${3:-}
fps=$build/bench/bench_fps
[[ -x "$fps" ]] || { echo "build the target bench_fps first: $fps is missing"; exit 1; }
export SDL_AUDIODRIVER=dummy SDL_RENDER_VSYNC=0
xvfb() { xvfb-run -a -s '-screen 0 1024x768x24 -nolisten tcp' "$@"; }
# The figures, then which frames were late (number and length), when any were.
stats() { sed -n 's/^frame stats: //p; s/^frame stats, \(late frames: .*\)/\1/p' | paste -sd '|' - | sed 's/|/; /'; }

echo "bare window, Xvfb, default:     $(xvfb "$fps" "$frames" 2>&1 | stats)"
echo "bare window, Xvfb, software:    $(FROSTMERE_RENDERER=software xvfb "$fps" "$frames" 2>&1 | stats)"
echo "bare window, Xvfb, OpenGL:      $(FROSTMERE_RENDERER=gpu xvfb "$fps" "$frames" 2>&1 | stats)"
echo "bare window, dummy video:       $(SDL_VIDEODRIVER=dummy "$fps" "$frames" 2>&1 | stats)"
echo "bare window, offscreen video:   $(SDL_VIDEODRIVER=offscreen "$fps" "$frames" 2>&1 | stats)"
[[ -n "$recording" ]] || exit 0
recording=$(cd "$(dirname "$recording")" && pwd)/$(basename "$recording")
game=$(cd "$build" && pwd)/frostmere
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
play() { (cd "$work" && env FROSTMERE_FRAME_STATS=1 "$@" xvfb-run -a -s '-screen 0 1024x768x24 -nolisten tcp' "$game" --replay "$recording" 2>&1 | stats); }
echo "recorded game, Xvfb, default:   $(play)"
echo "recorded game, Xvfb, software:  $(play FROSTMERE_RENDERER=software)"
echo "recorded game, Xvfb, OpenGL:    $(play FROSTMERE_RENDERER=gpu)"
