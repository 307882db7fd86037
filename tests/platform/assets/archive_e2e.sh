#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real game, started from another folder, with an archive beside it that is intact, damaged
# or absent: it must reach the title, run its frames and end with 0; whatever the archive still
# holds intact must load.
#   archive_e2e.sh GAME PACKER ARCHIVE STAGING CASE
# Works on copies in a temporary folder: the build's own archive is never touched.
set -euo pipefail
game=$1 pack=$2 archive=$3 staging=$4 case=$5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/game" "$work/elsewhere" "$work/own/image" "$work/own/sound"
cp "$game" "$work/game/frostmere"
data="$work/game/frostmere.data"
cp "$archive" "$data"

size=$(stat -c %s "$data")
index_size=$(od -An -tu4 -j12 -N4 "$data" | tr -d ' ')
data_start=$((40 + index_size + 16))
flip() {
  local at=$(($1 < size - 1 ? $1 : size - 1))
  local byte
  byte=$(od -An -tu1 -j"$at" -N1 "$data" | tr -d ' ')
  printf "\\x$(printf %02x $((byte ^ 0x5a)))" | dd of="$data" bs=1 seek="$at" conv=notrunc status=none
}
cut_to() { truncate -s "$1" "$data"; }

case "$case" in
  intact) ;;
  own)  # a small archive of our own, to see the seam at work whatever the generators made
    printf 'picture' > "$work/own/image/title.png"
    printf 'sound' > "$work/own/sound/catch.wav"
    "$pack" "$work/own" "$data" ;;
  none) rm "$data" ;;
  empty) cut_to 0 ;;
  garbage) head -c 4096 /dev/urandom > "$data" ;;
  wrong-key) "$pack" --key "Not-the-key-the-game-was-built-with-000" "$staging" "$data" ;;
  flipped-header) flip 20 ;;
  flipped-index) flip 50 ;;
  flipped-entry) flip $(((data_start + size) / 2)) ;;
  truncated-header) cut_to 20 ;;
  truncated-index) cut_to 50 ;;
  truncated-entry) cut_to $(((data_start + size) / 2)) ;;
  *) echo "unknown case $case" >&2; exit 2 ;;
esac

status=0
(cd "$work/elsewhere" && "$work/game/frostmere" --headless --frames 5 --trace "$work/trace.txt") ||
  status=$?
if [[ $status -ne 0 ]]; then
  echo "FAIL: the game ended with $status" >&2
  exit 1
fi
frames=$(grep -c '^PresentFrame' "$work/trace.txt" || true)
if [[ $frames -ne 5 ]]; then
  echo "FAIL: $frames frames shown, not 5" >&2
  exit 1
fi
grep -q '^LoadImageFile "image/title.png"' "$work/trace.txt" ||
  { echo "FAIL: the title was never loaded" >&2; exit 1; }

# Every asset the archive beside the game still lists and reads must load.
expect=()
case "$case" in
  intact) mapfile -t expect < <("$pack" --list "$data") ;;
  own) expect=(image/title.png sound/catch.wav) ;;
esac
failed=0
for path in "${expect[@]}"; do
  line=$(grep -m1 "^Load[A-Za-z]* \"$path\"" "$work/trace.txt" || true)
  [[ -z "$line" ]] && continue  # not one the first frames load
  if [[ "${line%% |*}" =~ \ -1$ ]]; then
    echo "FAIL: $path did not load: $line" >&2
    failed=1
  fi
done
[[ $failed -eq 0 ]] || exit 1
echo "ok: $case"
