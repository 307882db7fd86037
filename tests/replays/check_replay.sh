#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Plays a recorded game back headless and compares its summary line (score, catches, frames,
# state hash) with the one stored beside the recording.
set -euo pipefail
game=$1 recording=$2 expected=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"  # a replayed time-up may write the best-score file here
actual=$("$game" --headless --replay "$recording")
wanted=$(cat "$expected")
echo "replayed: $actual"
if [[ "$actual" != "$wanted" ]]; then
  echo "expected: $wanted"
  exit 1
fi
