#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CPU time of checking one two-minute hunt with frostmere-verify (as the board runs it, and with
# every state check), beside the plain headless replay of the same recording by the game, each
# the mean of RUNS runs (user + system).
#   bash bench/verify_cost.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=$(cd "${1:-${FROSTMERE_BUILD_DIR:-build}}" && pwd)
runs=${2:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/frostmere" --headless --bot --games 1 --daily "$(date -u +%F)" --record hunt.rec >/dev/null
cpu_ms() {  # mean CPU milliseconds of the command (stdin: the hunt), run $runs times
  local start end me=$BASHPID
  start=$(awk '{print $14 + $15 + $16 + $17}' "/proc/$me/stat")
  # Started straight from this shell, as the board starts a check: no shell's start is counted.
  for _ in $(seq "$runs"); do "$@" <hunt.rec >/dev/null 2>&1 || true; done
  end=$(awk '{print $14 + $15 + $16 + $17}' "/proc/$me/stat")
  echo $(( (end - start) * 1000 / $(getconf CLK_TCK) / runs ))
}
echo "frostmere-verify < hunt:        $(cpu_ms "$build/frostmere-verify") ms CPU"
echo "  with every state check:       $(cpu_ms "$build/frostmere-verify" --checked) ms CPU"
echo "frostmere --headless --replay:  $(cpu_ms "$build/frostmere" --headless --replay hunt.rec) ms CPU"
