#!/usr/bin/env bash
# The frame rate the kit holds under Xvfb with vsync off, and on SDL's headless drivers, which
# report vsync but do not wait for it. Each should print 60 +- 1 fps.
#   bash bench/measure_fps.sh [BUILD_DIR] [FRAMES]
set -euo pipefail
build=${1:-build}
frames=${2:-300}
fps=$build/bench/bench_fps
[[ -x "$fps" ]] || { echo "build the target bench_fps first: $fps is missing"; exit 1; }
export SDL_AUDIODRIVER=dummy SDL_RENDER_VSYNC=0
echo "Xvfb, default renderer:   $(xvfb-run -a -s '-screen 0 1024x768x24 -nolisten tcp' "$fps" "$frames")"
echo "Xvfb, software renderer:  $(SDL_RENDER_DRIVER=software xvfb-run -a -s '-screen 0 1024x768x24 -nolisten tcp' "$fps" "$frames")"
echo "dummy video, software:    $(SDL_VIDEODRIVER=dummy "$fps" "$frames")"
echo "offscreen video:          $(SDL_VIDEODRIVER=offscreen "$fps" "$frames")"
