#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real game (SDL, offscreen video, dummy audio) with an assets folder beside it in which one
# file is hostile: a folder, a FIFO, a link to a huge sparse file, a PNG with a flipped chunk
# length, a PNG claiming 65535 x 65535, an Ogg or a WAV claiming 1 Hz; or every picture is of the
# largest size. The game must reach the title and run on, with that asset missing: no hang, no
# abort, no error box, and (outside a sanitizer build) a peak memory under 300 MB.
#   hostile_folder_e2e.sh GAME STAGING CASE [FORGE_MEDIA]
set -euo pipefail
game=$1 staging=$2 case=$3 forge=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/game" "$work/elsewhere"
cp "$game" "$work/game/frostmere"
cp -r "$staging" "$work/game/assets"
assets="$work/game/assets"

# A PNG byte at `at` xor `mask`, in place.
flip() {
  local file=$1 at=$2 mask=$3 byte
  byte=$(od -An -tu1 -j"$at" -N1 "$file" | tr -d ' ')
  printf "\\x$(printf %02x $((byte ^ mask)))" | dd of="$file" bs=1 seek="$at" conv=notrunc status=none
}
# The IHDR's width and height set to 65535, its CRC made right (gzip's trailer holds the CRC-32).
huge_header() {
  local file=$1
  printf '\x00\x00\xff\xff\x00\x00\xff\xff' | dd of="$file" bs=1 seek=16 conv=notrunc status=none
  local crc
  crc=$(dd if="$file" bs=1 skip=12 count=17 status=none | gzip -c | tail -c8 | head -c4 |
    od -An -tx1 | tr -d ' \n')
  printf "\\x${crc:6:2}\\x${crc:4:2}\\x${crc:2:2}\\x${crc:0:2}" |
    dd of="$file" bs=1 seek=29 conv=notrunc status=none
}

asset=image/title.png
case "$case" in
  folder) rm "$assets/$asset" && mkdir "$assets/$asset" ;;
  fifo) asset=sound/decision.wav && rm "$assets/$asset" && mkfifo "$assets/$asset" ;;
  sparse)
    truncate -s 1T "$work/huge"
    rm "$assets/$asset" && ln -s "$work/huge" "$assets/$asset" ;;
  flipped-length) flip "$assets/$asset" 35 0x40 ;;  # the second chunk's length, one bit
  huge-header) huge_header "$assets/$asset" ;;
  ogg-at-1hz)
    asset=sound/Frostmere.ogg
    "$forge" ogg-rate "$staging/$asset" "$assets/$asset" 1 ;;
  wav-at-1hz)
    asset=sound/catch.wav
    "$forge" wav "$assets/$asset" 1 1 33000 ;;
  huge-pictures)
    # The first fits in the cap on decoded pictures and sounds (a picture counts 8 bytes a
    # pixel); the second does not.
    asset=image/UI/UI.png
    "$forge" png "$work/huge.png" 2896
    find "$assets/image" -name '*.png' ! -name 'icon*' -exec cp "$work/huge.png" {} \; ;;
  *) echo "unknown case $case" >&2; exit 2 ;;
esac

# The game plays a recording of a second of idle frames, made headless beforehand, and ends
# with it; its peak memory is read while it runs, and a hang is cut off after a minute and fails.
frames_wanted=60
: >"$work/none.keys"
(cd "$work/elsewhere" && "$work/game/frostmere" --headless --frames $frames_wanted \
  --keys "$work/none.keys" --record "$work/idle.rec" >/dev/null)
cd "$work/elsewhere"
SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy \
  FROSTMERE_NO_MESSAGE_BOX=1 "$work/game/frostmere" --replay "$work/idle.rec" \
  --trace "$work/trace.txt" >/dev/null 2>"$work/err.txt" &
pid=$!
trap 'kill -KILL "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
peak_kb=0
for _ in $(seq 600); do
  kb=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
  [[ -n $kb ]] && peak_kb=$kb
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
status=0
if kill -0 "$pid" 2>/dev/null; then
  kill -KILL "$pid"
  status=124
else
  wait "$pid" || status=$?
fi
if [[ $status -ne 0 ]]; then
  echo "FAIL $case: exit $status: $(head -3 "$work/err.txt")" >&2
  exit 1
fi
if ! ldd "$game" | grep -q libasan && [[ $peak_kb -gt $((300 * 1024)) ]]; then
  echo "FAIL $case: peak memory $((peak_kb / 1024)) MB" >&2
  exit 1
fi
frames=$(grep -c '^PresentFrame' "$work/trace.txt" || true)
line=$(grep -m1 "^Load[A-Za-z]* \"$asset\"" "$work/trace.txt" || true)
if [[ $frames -lt $frames_wanted || ! "${line%% |*}" =~ \ -1$ ]]; then
  echo "FAIL $case: $frames frames; $asset: ${line:-never loaded}" >&2
  exit 1
fi
echo "ok: $case: $frames frames, $asset missing, peak memory $((peak_kb / 1024)) MB"
