#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every game benchmark, then one table of the figures against their targets. Nothing fails on a
# time: the table says what was measured.
#   bash bench/run.sh [BUILD_DIR]      (FROSTMERE_BENCH_GAMES: games of the memory run, 100)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-${FROSTMERE_BUILD_DIR:-build}}" && pwd)
games=${FROSTMERE_BENCH_GAMES:-100}
cmake --build "$build" -j 2 --target frostmere bench_game bench_frame bench_fps >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== bench_game (headless kit)"
"$build/bench/bench_game" --benchmark_color=false | tee "$work/game.txt"
echo "== bench_frame (software renderer, the kit's compositor)"
"$build/bench/bench_frame" --benchmark_color=false | tee "$work/frame.txt"
echo "== bench_frame (software renderer, SDL's own drawing)"
FROSTMERE_COMPOSITOR=0 "$build/bench/bench_frame" --benchmark_color=false | tee "$work/frame_sdl.txt"
# The in-play frame and SDL's bare frame, its reference, in turns: the two runs above are minutes
# apart, and these machines' speed moves by a third in that time.
echo "== the in-play frame and SDL's bare frame in turns"
for _ in 1 2 3 4 5; do
  "$build/bench/bench_frame" --benchmark_filter='^GameFrame/crowded:0$' \
    --benchmark_min_time=0.3 --benchmark_color=false 2>/dev/null | grep '^GameFrame' | tee -a "$work/turns_play.txt"
  FROSTMERE_COMPOSITOR=0 "$build/bench/bench_frame" --benchmark_filter='^BareFrame$' \
    --benchmark_min_time=0.3 --benchmark_color=false 2>/dev/null | grep '^BareFrame' | tee -a "$work/turns_bare.txt"
done
echo "== start-up"
bash "$here/startup.sh" "$build" | tee "$work/startup.txt"
recording=${FROSTMERE_BENCH_RECORDING:-$here/../tests/replays/walk_contacts.rec}
echo "== the real window under Xvfb: bare frames, then $(basename "$recording") played back"
bash "$here/measure_fps.sh" "$build" 600 "$recording" | tee "$work/window.txt"
echo "== $games bot games, headless"
(cd "$work" && "$build/frostmere" --headless --bot --games "$games" | tail -1) | tee "$work/memory.txt"

# CPU time of a benchmark in us, from Google Benchmark's table (name, time, unit, cpu, unit).
cpu_us() {
  awk -v n="$1" '$1 == n {v = $4; u = $5} END {
    if (u == "ns") v /= 1000; else if (u == "ms") v *= 1000; else if (u == "s") v *= 1e6
    printf "%.1f", v }' "$2"
}
# The median CPU time in us of the lines of a file of Google Benchmark rows.
median_us() {
  awk '{v = $4; if ($5 == "ns") v /= 1000; else if ($5 == "ms") v *= 1000; print v}' "$1" |
    sort -n | awk '{a[NR] = $1} END {printf "%.1f", a[int((NR + 1) / 2)]}'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.1f", a / b}'; }
percent() { awk -v a="$1" 'BEGIN {printf "%.1f", 100 * a / (1e6 / 60)}'; }

u56=$(cpu_us UpdateGameFrame/56 "$work/game.txt")
u560=$(cpu_us UpdateGameFrame/560 "$work/game.txt")
w1=$(cpu_us UpdateGameWorld/x:1 "$work/game.txt")
w10=$(cpu_us UpdateGameWorld/x:10 "$work/game.txt")
w100=$(cpu_us UpdateGameWorld/x:100 "$work/game.txt")
dplay=$(cpu_us DrawGameHeadless/crowded:0 "$work/game.txt")
dcrowd=$(cpu_us DrawGameHeadless/crowded:1 "$work/game.txt")
bare=$(cpu_us BareFrame "$work/frame.txt")
fplay=$(cpu_us GameFrame/crowded:0 "$work/frame.txt")
fcrowd=$(cpu_us GameFrame/crowded:1 "$work/frame.txt")
fbare=$(cpu_us GameFrameWithoutPrints "$work/frame.txt")
builds=""
for i in 0 1 2 3; do
  v=$(cpu_us "CrowdedFrameKernels/$i" "$work/frame.txt")
  [ "$v" = "0.0" ] && v="-"
  builds="$builds${builds:+ / }$v"
done
start_h=$(sed -n 's/^start-up, headless: \(.*\) ms/\1/p' "$work/startup.txt")
start_s=$(sed -n 's/^start-up, SDL (dummy.*: \(.*\) ms/\1/p' "$work/startup.txt")
start_s_cpu=$(sed -n 's/^start-up CPU, SDL (dummy.*: \(.*\) ms/\1/p' "$work/startup.txt")
start_x=$(sed -n 's/^start-up, SDL (Xvfb.*: \(.*\) ms/\1/p' "$work/startup.txt")
splay=$(cpu_us GameFrame/crowded:0 "$work/frame_sdl.txt")
scrowd=$(cpu_us GameFrame/crowded:1 "$work/frame_sdl.txt")
sbare=$(cpu_us BareFrame "$work/frame_sdl.txt")
tplay=$(median_us "$work/turns_play.txt")
tbare=$(median_us "$work/turns_bare.txt")
window() { sed -n "s/^recorded game, Xvfb, $1: *//p" "$work/window.txt" | sed 's/; renderer [^;]*//'; }
peak=$(sed -n 's/.*peak memory \([0-9.]*\) MB.*/\1/p' "$work/memory.txt")

echo
echo "| Figure | Measured | Target |"
echo "|---|---|---|"
echo "| UpdateGame, 56 animals | $u56 us | under 20 us |"
echo "| UpdateGame, 560 animals | $u560 us (x$(ratio "$u560" "$u56")) | grows with the animals |"
echo "| UpdateGame, worlds x1 / x10 / x100 (area, features, soil, animals) | $w1 / $w10 / $w100 us (x$(ratio "$w10" "$w1") / x$(ratio "$w100" "$w1")) | linear in the animals: x10 under 60 us, x100 under 1 ms |"
echo "| DrawGame, headless kit: in play / crowded view | $dplay / $dcrowd us | - |"
echo "| Bare frame, compositor / SDL's drawing | $bare / $sbare us | - |"
# Two bare frames: the compositor's has nothing to do (SDL's back buffer keeps the unchanged
# screen); SDL's clears it and draws the picture again, as every frame did before the
# compositor. The ratios are to SDL's.
echo "| Game frame in play, compositor | $fplay us: x$(ratio "$fplay" "$sbare") SDL's bare frame, $(percent "$fplay") % of 16.7 ms; in turns with SDL's bare frame (medians of five): $tplay against $tbare us, x$(ratio "$tplay" "$tbare") | under x3 and 2.5 % |"
echo "| Game frame in play, SDL's drawing | $splay us: x$(ratio "$splay" "$sbare") bare, $(percent "$splay") % | - |"
echo "| Game frame in play without footprints, compositor | $fbare us | - |"
echo "| Crowded game frame, compositor | $fcrowd us: x$(ratio "$fcrowd" "$sbare") SDL's bare frame, $(percent "$fcrowd") % of 16.7 ms | under 15 % (2.5 ms) |"
echo "| Crowded game frame by build of the row loops: plain / SSE2 / AVX2 / AVX-512 | $builds us | - |"
echo "| Crowded game frame, SDL's drawing | $scrowd us: $(percent "$scrowd") % | - |"
echo "| Recorded game in the Xvfb window, default renderer | $(window default) | 60.00 fps, none later than 33 ms |"
echo "| Same, forced software | $(window software) | - |"
echo "| Same, forced OpenGL | $(window OpenGL) | - |"
echo "| Start-up to the first title frame, headless | $start_h ms | under 250 ms |"
echo "| Start-up to the first title frame, SDL dummy drivers | $start_s ms wall, $start_s_cpu ms CPU | CPU under 120 ms |"
echo "| Start-up to the first title frame, Xvfb window | $start_x ms | under 300 ms |"
echo "| Peak memory, $games bot games | $peak MB | under 80 MB |"
