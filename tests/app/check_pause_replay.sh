#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A game recorded across a pause (and a mute) plays back to the same line: the pause is time
# the recorded clock already leaves out, and its keys are the player's, never the recording's.
set -euo pipefail
game=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export XDG_CONFIG_HOME="$work/config"
printf 'Z 2 2\nD 10 300\nP 100 100\nM 150 150\nP 400 400\nS 350 800\n' >walk.keys
"$game" --headless --frames 900 --keys walk.keys --record walk.rec >recorded.txt
"$game" --headless --replay walk.rec >replayed.txt
cat recorded.txt
if ! cmp -s recorded.txt replayed.txt; then
  echo "summary differs: $(cat replayed.txt)"
  exit 1
fi
# 900 frames presented, 299 of them paused: the game itself saw 601.
grep -q ' frames 601 ' recorded.txt || { echo "expected 601 game frames"; exit 1; }
