#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the .deb from the build folder, unpacks it into a temporary root and checks it as an
# installed game: its files and control fields, the desktop entry and metainfo, and the unpacked
# program run from another folder, with FROSTMERE_DATA_DIR unset, through a game start.
# LINTIAN and READELF judge the package as Debian would ship it: lintian's verdict, and Debian's
# hardening in every program it holds.
#   package_test.sh BUILD_DIR DESKTOP_FILE_VALIDATE APPSTREAMCLI [LINTIAN READELF]
set -euo pipefail
build=$1 desktop_validate=$2 appstream=$3 lintian=${4:-} readelf=${5:-}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack could not build the package"; }
debs=("$work"/out/frostmere_*.deb)
[[ -f ${debs[0]} ]] || fail "no frostmere_*.deb in $(ls "$work/out")"
deb=${debs[0]}
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

# Debian's own checker: no error or warning, and none of its hardening hints (the others are
# printed, not judged).
if [[ -n $lintian ]]; then
  status=0
  said=$("$lintian" --fail-on error,warning --display-info "$deb" 2>&1) || status=$?
  grep -v 'running with root' <<<"$said" || true
  [[ $status -eq 0 ]] || fail "lintian found errors or warnings"
  ! grep -q ' hardening-' <<<"$said" || fail "lintian says a program is not hardened"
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

# Every program in the package hardened as Debian builds its own. lintian sees only some of it:
# it has no word for a missing stack protector, and calls a missing fortify a mere hint.
if [[ -n $readelf ]]; then
  programs=()
  while IFS= read -r -d '' f; do
    [[ $(file -b "$f") == ELF* ]] && programs+=("$f")
  done < <(find "$root" -type f -print0)
  [[ ${#programs[@]} -gt 0 ]] || fail "no program in the package to check"
  for program in "${programs[@]}"; do
    headers=$("$readelf" -W --file-header --program-headers --dynamic "$program")
    imports=$("$readelf" -W --dyn-syms "$program" |
              awk '$7 == "UND" { sub(/@.*/, "", $8); print $8 }')
    while IFS='|' read -r what seen pattern; do
      grep -Eq -- "$pattern" <<<"${!seen}" || fail "${program#"$root"} is not $what"
    done <<'EOF'
position-independent|headers|Type: +DYN
a PIE|headers|\(FLAGS_1\).* PIE
read-only after relocation (relro)|headers|^ *GNU_RELRO
bound at start (now)|headers|\(FLAGS\).* BIND_NOW|\(FLAGS_1\).* NOW
protected by stack canaries|imports|^__stack_chk_fail$
built with fortified functions|imports|^__[a-z0-9_]+_chk$
EOF
    echo "ok: ${program#"$root"} hardened"
  done
fi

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
