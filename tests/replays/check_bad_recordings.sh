#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Damaged, truncated and foreign recordings must end the program before the game starts, with
# one clear line on standard error and exit code 3; one made by other rules with exit code 6; a
# sound recording whose stored outcome was altered (and resealed) must play to the end and then
# fail with exit code 4. Played back and watched again in a review alike.
set -euo pipefail
game=$1 good=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0

# expect CODE MESSAGE_PART FILE, with --replay and with --review
expect() {
  local code=$1 part=$2 file=$3 how status
  for how in --replay --review; do
    status=0
    "$game" --headless "$how" "$file" >out.txt 2>err.txt || status=$?
    if [[ $status -ne $code ]] || ! grep -q "$part" err.txt; then
      echo "FAIL $how $file: exit $status (want $code), stderr: $(cat err.txt)"
      failures=$((failures + 1))
    elif [[ $code -eq 3 && -s out.txt ]]; then
      echo "FAIL $how $file: the game ran: $(cat out.txt)"
      failures=$((failures + 1))
    else
      echo "ok   $how $file: exit $status: $(cat err.txt)"
    fi
  done
}

size=$(stat -c %s "$good")
: >empty.rec
printf 'score 100\n' >text.rec
head -c $((size / 2)) "$good" >half.rec
head -c $((size - 1)) "$good" >short.rec
head -c 40 "$good" >header.rec
cp "$good" long.rec && printf '\0' >>long.rec
cp "$good" flipped.rec && printf '\x5a' | dd of=flipped.rec bs=1 seek=$((size / 2)) conv=notrunc 2>/dev/null
cp "$good" version.rec && printf '\x07' | dd of=version.rec bs=1 seek=8 conv=notrunc 2>/dev/null

expect 3 "cannot read" missing.rec
expect 3 "not a Frostmere recording" empty.rec
expect 3 "not a Frostmere recording" text.rec
expect 3 "cut short" half.rec
expect 3 "cut short" short.rec
expect 3 "cut short" header.rec
expect 3 "too long" long.rec
expect 3 "checksum" flipped.rec
expect 3 "version 7" version.rec

# reseal IN OUT BYTES OFFSET: IN with BYTES (printf escapes) written at OFFSET, its checksum
# made again, so that only playing it shows the change.
reseal() {
  cp "$1" altered.rec
  printf "$3" | dd of=altered.rec bs=1 seek="$4" conv=notrunc 2>/dev/null
  head -c $((size - 32)) altered.rec >"$2"
  sum=$(head -c $((size - 32)) altered.rec | b2sum -l 256 | cut -d' ' -f1)
  printf '%b' "$(sed 's/../\\x&/g' <<<"$sum")" >>"$2"
}

# A recording that promises another score (version 2: the score at byte 20).
reseal "$good" sealed.rec '\x01\x00\x00\x00' 20
expect 4 "ended differently" sealed.rec
# The rules version (byte 12) of another game.
reseal "$good" rules.rec '\x02' 12
expect 6 "recorded by other rules (version 2; this game plays version 1)" rules.rec

[[ $failures -eq 0 ]]
