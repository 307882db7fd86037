#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Remakes the seed inputs of the archive fuzzer with a built packer:
#   bash tests/fuzz/make_archive_corpus.sh BUILD_DIR
# The packer must carry the default key (the fuzzer opens archives with it).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
pack="${1:?usage: make_archive_corpus.sh BUILD_DIR}/tools/archive/frostmere_pack"
out="$here/corpus/archive"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/files/image" "$work/files/sound" "$work/one" "$work/none" "$out"
printf 'not a picture, but bytes' > "$work/files/image/map.png"
printf 'RIFF....WAVEfmt ' > "$work/files/sound/catch.wav"
: > "$work/files/a.png"
head -c 64 /dev/zero > "$work/one/a.png"

"$pack" "$work/files" "$out/valid.data"
"$pack" "$work/one" "$out/single.data"
"$pack" "$work/none" "$out/empty.data"
"$pack" --key "Not-the-key-the-fuzzer-opens-archives-w" "$work/files" "$out/wrong_key.data"
size=$(stat -c %s "$out/valid.data")
head -c $((size - 20)) "$out/valid.data" > "$out/truncated.data"
cp "$out/valid.data" "$out/flipped.data"
printf '\xff' | dd of="$out/flipped.data" bs=1 seek=60 conv=notrunc status=none
# For the opened-index reading: one entry count, then one record "a.png" at the data start.
printf '\x01\x05\x00a.png\x67\x00\x00\x00\x00\x00\x00\x00\x10\x00\x00\x00\x00\x00\x00\x00' \
  > "$out/index.bin"
head -c 24 /dev/zero >> "$out/index.bin"
