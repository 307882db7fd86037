#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Plays GAMES bot games headless and checks the run: exit 0, no sanitizer report, and memory
# after the last game no larger than after game 10. The state a game leaves behind differs from
# game to game by tens of KiB (loose prints, trail lengths, a container's high-water mark), so
# "no larger" allows 256 KiB of heap in use (a leak of 300 bytes a game shows over 990 games)
# and 2 MiB of resident memory. Under AddressSanitizer the resident size is shown, not judged:
# its allocator keeps freed memory apart to catch late uses, and creeps up with no leak (1000
# games: heap in use +35 KiB, resident +2.9 MiB; the plain build: +54 KiB, +0.1 MiB).
#   bash tests/soak/soak_check.sh GAME_BINARY GAMES
set -euo pipefail
game=$1 games=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"  # each time-up may write the best-score file here

# AddressSanitizer keeps freed memory in a quarantine of 256 MB by default, resident until it is
# full, which would hide any growth for a hundred games; 16 MB fills within the first game.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16}

status=0
start=$(date +%s)
"$game" --headless --bot --games "$games" --soak-report >out.txt 2>err.txt || status=$?
seconds=$(($(date +%s) - start))
grep -E '^(after|bot:)' out.txt || true
echo "$games games in $seconds s"

failed=0
if [[ $status -ne 0 ]]; then
  echo "FAIL: exit code $status"
  failed=1
fi
if grep -qE 'Sanitizer|runtime error' err.txt; then
  echo "FAIL: sanitizer report:"
  head -40 err.txt
  failed=1
fi
played=$(grep -c '^game ' out.txt || true)
if [[ $played -ne $games ]]; then
  echo "FAIL: $played games played of $games"
  failed=1
fi
# "after game N: heap in use H MB, resident R MB, peak P MB"
read -r heap10 rss10 < <(awk '/^after game 10:/ {print $7, $10}' out.txt)
read -r heap_end rss_end < <(awk '/^after game/ {h = $7; r = $10} END {print h, r}' out.txt)
if [[ -n ${heap10:-} && -n ${heap_end:-} ]]; then
  sanitized=0
  if ldd "$game" 2>/dev/null | grep -q libasan; then sanitized=1; fi
  verdict=$(awk -v h0="$heap10" -v h1="$heap_end" -v r0="$rss10" -v r1="$rss_end" \
    -v asan="$sanitized" 'BEGIN {
    printf "heap in use %+.1f KiB, resident %+.1f MiB from game 10 to the last", (h1 - h0) * 1024, r1 - r0
    if (asan) printf " (resident not judged under AddressSanitizer)"
    if ((h1 - h0) * 1024 > 256 || (!asan && r1 - r0 > 2)) printf ": GROWS"
  }')
  echo "$verdict"
  if [[ $verdict == *GROWS ]]; then failed=1; fi
elif [[ $games -ge 10 ]]; then
  echo "FAIL: no memory figures"
  failed=1
fi
exit $failed
