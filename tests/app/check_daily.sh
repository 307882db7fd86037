#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The daily hunt from the command line, headless: the same keys on the same day give the same
# game, another day other animals, and a recording of it begins at the game and plays back.
#   check_daily.sh GAME
set -euo pipefail
game=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
fail() { echo "FAIL: $*" >&2; exit 1; }

printf 'D 5 400\nS 401 900\nA 901 1500\nW 1501 2600\n' >walk.keys
hunt() {  # DATE RECORDING: the summary line
  "$game" --headless --daily "$1" --keys walk.keys --frames 7300 --record "$2"
}
one=$(hunt 2026-12-16 one.rec)
two=$(hunt 2026-12-16 two.rec)
other=$(hunt 2026-12-17 other.rec)
echo "2026-12-16: $one"
echo "2026-12-17: $other"
[[ $one == score* ]] || fail "no summary line: $one"
[[ $one == "$two" ]] || fail "the same day twice: $two"
cmp -s one.rec two.rec || fail "the same day twice recorded differently"
[[ ${one##* } != "${other##* }" ]] || fail "two days, one state"

# The recording begins at the game (header flags, bit 0) and plays back to the same line.
[[ $(od -An -tu2 -j10 -N2 one.rec | tr -d ' ') == 1 ]] || fail "the recording begins at the title"
again=$("$game" --headless --replay one.rec) || fail "the replay ended with $?"
[[ $again == "$one" ]] || fail "replayed: $again"
# The day's best beside the best score: the better of the two days' games of 2026-12-16.
read -r _ score _ <<<"$one"
grep -qx "2026-12-16 $score" daily.txt || fail "the day's best: $(cat daily.txt)"

for bad in 2026-02-29 2026-13-01 26-12-16 2026/12/16 tomorrow ""; do
  status=0
  "$game" --headless --daily "$bad" --frames 1 >out.txt 2>err.txt || status=$?
  [[ $status -eq 2 ]] || fail "--daily '$bad' ended with $status"
  [[ $(wc -l <err.txt) -eq 1 ]] || fail "--daily '$bad' said: $(cat err.txt)"
done
status=0
"$game" --headless --daily today --replay one.rec >/dev/null 2>&1 || status=$?
[[ $status -eq 2 ]] || fail "--daily with --replay ended with $status"
echo ok
