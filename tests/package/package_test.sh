#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the .deb from the build folder, unpacks it into a temporary root and checks it as an
# installed game: its files and control fields, the desktop entry and metainfo, and the unpacked
# program run from another folder, with FROSTMERE_DATA_DIR unset, through a game start.
#   package_test.sh BUILD_DIR DESKTOP_FILE_VALIDATE APPSTREAMCLI [LINTIAN]
set -euo pipefail
build=$1 desktop_validate=$2 appstream=$3 lintian=${4:-}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack could not build the package"; }
debs=("$work"/out/frostmere_*.deb)
[[ -f ${debs[0]} ]] || fail "no frostmere_*.deb in $(ls "$work/out")"
deb=${debs[0]}
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

# Debian's own checker: no error or warning (its hints are printed, not judged).
if [[ -n $lintian ]]; then
  status=0
  said=$("$lintian" --fail-on error,warning --display-info "$deb" 2>&1) || status=$?
  grep -v 'running with root' <<<"$said" || true
  [[ $status -eq 0 ]] || fail "lintian found errors or warnings"
fi

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == frostmere ]] || fail "package name $(field Package)"
[[ $(field Section) == games ]] || fail "section $(field Section)"
depends=$(field Depends)
[[ $depends == *fonts-ipafont-mincho* ]] || fail "Depends lacks the font: $depends"
[[ $depends == *libsdl2-2.0-0* ]] || fail "Depends lacks what the program links: $depends"

root="$work/root"
dpkg-deb -x "$deb" "$root"
# Debian's games layout: the program in /usr/games, its data where it finds it from there.
bin="$root/usr/games/frostmere"
[[ -x $bin ]] || fail "no program in /usr/games: $(dpkg-deb -c "$deb" | grep -v /$ | head -n3)"
for f in usr/share/applications/frostmere.desktop \
         usr/share/metainfo/io.github.frostmere.Frostmere.metainfo.xml \
         usr/share/mime/packages/frostmere.xml \
         usr/share/man/man6/frostmere.6.gz \
         usr/share/doc/frostmere/copyright usr/share/doc/frostmere/changelog.gz \
         usr/share/icons/hicolor/scalable/apps/frostmere.svg; do
  [[ -s "$root/$f" ]] || fail "$f is not in the package"
done
for size in 16 32 48 64 128 256; do
  icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/frostmere.png"
  [[ $(file -b "$icon") == "PNG image data, $size x $size,"* ]] || fail "icon $size: $(file -b "$icon")"
done
[[ -n $(find "$root/usr/share" -name frostmere.data -size +1M) ]] || fail "no data archive"
gzip -t "$root/usr/share/man/man6/frostmere.6.gz" || fail "the manual page is not gzip"
"$desktop_validate" "$root/usr/share/applications/frostmere.desktop"
"$appstream" validate --no-net "$root/usr/share/metainfo/io.github.frostmere.Frostmere.metainfo.xml"
grep -q '^Exec=frostmere --user-dir' "$root/usr/share/applications/frostmere.desktop" ||
  fail "the desktop entry does not start the game in the player's folder"

# From another folder, with the data found only through the path compiled into the program.
mkdir "$work/elsewhere"
printf 'Z 30 32\n' >"$work/start.keys"
status=0
(cd "$work/elsewhere" && env -u FROSTMERE_DATA_DIR "$bin" --headless --frames 400 \
  --keys "$work/start.keys" --trace "$work/trace.txt" 2>"$work/err.txt") || status=$?
[[ $status -eq 0 ]] || { cat "$work/err.txt" >&2; fail "the packaged game ended with $status"; }
! grep -q 'no game data' "$work/err.txt" || { cat "$work/err.txt" >&2; fail "no data found"; }
loads=$(grep -c '^Load' "$work/trace.txt" || true)
failed=$(grep -c '^Load.* -1 |' "$work/trace.txt" || true)
[[ $loads -gt 30 && $failed -eq 0 ]] || fail "$failed of $loads loads failed"
# A game start reseeds twice: the fixed map's seed, then the system's random value.
[[ $(grep -c '^SeedRandom' "$work/trace.txt" || true) -ge 2 ]] || fail "no game started"
echo "ok: $loads loads from the package's own data, a game started"
"$bin" --version
