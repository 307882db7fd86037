#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Records a short headless game from the command line and plays it back: the same summary line
# and, call for call, the same kit trace (every picture drawn and sound started).
set -euo pipefail
game=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf 'Z 2 2\nD 10 300\nS 200 500\nA 450 600\n' >walk.keys

# The traces are long (thousands of calls a frame): only their checksum and length are kept.
# With the trace on standard output the summary line goes to standard error.
"$game" --headless --frames 600 --keys walk.keys --record walk.rec --trace - 2>recorded.txt |
  cksum >recorded.sum
"$game" --headless --replay walk.rec --trace - 2>replayed.txt | cksum >replayed.sum
cat recorded.txt
if ! cmp -s recorded.txt replayed.txt; then
  echo "summary differs: $(cat replayed.txt)"
  exit 1
fi
read -r _ bytes <recorded.sum
if [[ $bytes -lt 1000000 ]] || ! cmp -s recorded.sum replayed.sum; then
  echo "traces differ: recorded $(cat recorded.sum), replayed $(cat replayed.sum) (checksum, bytes)"
  exit 1
fi
echo "traces equal: $bytes bytes of kit calls"
