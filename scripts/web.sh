#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the game for the browser into build-web/site/ (index.html, .js, .wasm, .data).
#
# Emscripten and every library come from Debian: emscripten's own ports download their sources,
# so the libraries are built here from Debian's source packages (`apt-get source`, which needs a
# deb-src entry: one is added for the archive and suites of the machine's binary entries). Each
# library is built once into a cache outside the clone, keyed by emscripten's version and the
# source packages' versions; later runs (and CI) only build the game.
#
#   FROSTMERE_WEB_CACHE   the cache (default /var/cache/frostmere-web, else ~/.cache/frostmere-web)
#   FROSTMERE_BUILD_DIR   the desktop build that makes the asset archive (default build)
#   FROSTMERE_WEB_DIR     the web build (default build-web)
set -euo pipefail
cd "$(dirname "$0")/.."

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)

# ---- Debian packages ------------------------------------------------------------------------
# The desktop build's packages first: the asset archive is the desktop build's own.
bash scripts/install-deps.sh
web_packages=(emscripten dpkg-dev fonttools chromium python3 python3-websocket python3-pil)
missing=()
for p in "${web_packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
fi

# Emscripten's tools load Debian's JavaScript modules (acorn), which a node from elsewhere
# does not look for.
export NODE_PATH=/usr/share/nodejs:/usr/lib/nodejs${NODE_PATH:+:$NODE_PATH}

# ---- Source packages ------------------------------------------------------------------------
# Source package of each library, in build order.
# zlib is pinned to the release's own version: the security archive's source of its update is
# not served to these machines, while the release's is.
sources=(libsdl2 libogg libvorbis freetype libsodium libsdl2-image libsdl2-mixer libsdl2-ttf
  zlib=1:1.2.13.dfsg-1)
recipe=3  # raise when a build recipe below changes: the cache is then rebuilt

# The deb-src twin of every binary entry (deb822 stanzas and one-line entries alike).
add_source_entries() {
  local list=/etc/apt/sources.list.d/frostmere-web-src.sources
  local stanzas=""
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -e "$f" && "$f" != "$list" ]] || continue
    stanzas+=$(awk 'BEGIN { RS = ""; ORS = "\n\n" }
      /(^|\n)Types:[^\n]*(^|[ \t])deb([ \t]|\n|$)/ && !/(^|\n)Enabled:[ \t]*no/ {
        sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f")
    stanzas+=$'\n\n'
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -e "$f" ]] || continue
    while read -r line; do
      [[ -n "$line" ]] || continue
      stanzas+=$(awk '{ $1 = "deb-src"; print }' <<<"$line")
      stanzas+=$'\n'
    done < <(grep -E '^[[:space:]]*deb[[:space:]]' "$f" || true)
  done
  [[ -n "${stanzas//[[:space:]]/}" ]] || { echo "web.sh: no binary apt entry to mirror" >&2; exit 1; }
  echo "web.sh: adding deb-src entries for the machine's archive and suites: $list"
  printf '%s\n' "$stanzas" | "${sudo[@]}" tee "$list" >/dev/null
  "${sudo[@]}" apt-get update -qq
}

# The .dsc that `apt-get source` would fetch, e.g. libsdl2_2.26.5+dfsg-1.dsc.
source_dsc() {
  apt-get source --print-uris -qq "$1" 2>/dev/null | awk '$2 ~ /\.dsc$/ { print $2; exit }'
}
if [[ -z "$(source_dsc libsdl2)" ]]; then
  add_source_entries
  [[ -n "$(source_dsc libsdl2)" ]] || { echo "web.sh: apt-get source finds no libsdl2" >&2; exit 1; }
fi

# ---- The library cache ----------------------------------------------------------------------
if [[ -n "${FROSTMERE_WEB_CACHE:-}" ]]; then
  cache=$FROSTMERE_WEB_CACHE
elif mkdir -p /var/cache/frostmere-web 2>/dev/null && [[ -w /var/cache/frostmere-web ]]; then
  cache=/var/cache/frostmere-web
else
  cache=${XDG_CACHE_HOME:-$HOME/.cache}/frostmere-web
fi
em_version=$(dpkg-query -W -f='${Version}' emscripten)
dscs=()
for p in "${sources[@]}"; do dscs+=("$(source_dsc "$p")"); done
key=$(printf '%s\n' "emscripten $em_version" "recipe $recipe" "${dscs[@]}" | sha256sum | cut -c1-16)
deps=$cache/deps-$key
prefix=$deps/prefix

# Emscripten builds its own system libraries into a writable cache, seeded from Debian's.
export EM_CACHE=$cache/emcache-$em_version EM_FROZEN_CACHE=0
if [[ ! -e "$EM_CACHE/.seeded" ]]; then
  rm -rf "$EM_CACHE"
  mkdir -p "$EM_CACHE"
  cp -a /usr/share/emscripten/cache/. "$EM_CACHE/"
  touch "$EM_CACHE/.seeded"
fi

jobs=$(nproc)
# Each library is compiled straight from its source list, as emscripten's own ports do, with the
# flags emcc would give clang: a configure step runs hundreds of emcc checks, each a few seconds.
cc=(clang-14 $(emcc --cflags) -O2 -ffp-contract=off -w)

compile() {  # library name, source folder, compile flags, "--", sources relative to the folder
  local name=$1 dir=$2
  shift 2
  local flags=() files=()
  while [[ $1 != -- ]]; do flags+=("$1"); shift; done
  shift
  files=("$@")
  local obj=$deps/obj/$name mk=$deps/obj/$name.mk
  rm -rf "$obj"
  mkdir -p "$obj" "$prefix/lib"
  {
    echo "SHELL := /bin/bash"
    printf 'all:'
    for i in "${!files[@]}"; do printf ' %s' "$obj/$i.o"; done
    echo
    for i in "${!files[@]}"; do
      echo "$obj/$i.o:"
      printf '\t%s\n' "$(printf '%q ' "${cc[@]}" "${flags[@]}" -c "$dir/${files[$i]}" -o "$obj/$i.o")"
    done
  } >"$mk"
  if ! nice make -s -f "$mk" -j "$jobs"; then
    echo "web.sh: compiling $name failed" >&2
    exit 1
  fi
  rm -f "$prefix/lib/lib$name.a"
  llvm-ar-14 rcs "$prefix/lib/lib$name.a" "$obj"/*.o
}

# Files matching the patterns under the folder, relative to it.
sources_in() {
  local dir=$1
  shift
  (cd "$dir" && for pattern in "$@"; do ls $pattern 2>/dev/null; done)
}

pc() {  # name, requires, cflags, libs
  mkdir -p "$prefix/lib/pkgconfig"
  cat >"$prefix/lib/pkgconfig/$1.pc" <<PC
prefix=$prefix
includedir=\${prefix}/include
libdir=\${prefix}/lib

Name: $1
Description: $1 for the browser, built by Frostmere's web.sh
Version: 0
Requires: $2
Cflags: $3
Libs: -L\${libdir} $4
PC
}

build_library() {  # source package, its unpacked folder
  local pkg=$1 src=$2
  case $pkg in
    libsdl2)
      local dirs="atomic audio cpuinfo dynapi events file haptic joystick libm locale misc power
        render sensor stdlib thread timer video audio/emscripten audio/disk audio/dummy
        video/emscripten video/dummy video/yuv2rgb render/opengles2 render/software
        joystick/emscripten joystick/virtual haptic/dummy sensor/dummy power/emscripten
        filesystem/emscripten timer/unix thread/generic loadso/dlopen locale/emscripten
        misc/emscripten"
      local patterns=("*.c")
      for d in $dirs; do patterns+=("$d/*.c"); done
      mapfile -t files < <(sources_in "$src/src" "${patterns[@]}")
      compile SDL2 "$src/src" -I"$src/include" -idirafter "$src/src/video/khronos" -- "${files[@]}"
      mkdir -p "$prefix/include/SDL2"
      cp "$src"/include/*.h "$prefix/include/SDL2/"
      pc sdl2 "" "-I\${includedir} -I\${includedir}/SDL2" "-lSDL2" ;;
    libogg)
      mkdir -p "$prefix/include/ogg"
      cp "$src"/include/ogg/{ogg.h,os_types.h} "$prefix/include/ogg/"
      printf '%s\n' "#ifndef __CONFIG_TYPES_H__" "#define __CONFIG_TYPES_H__" \
        "#include <stdint.h>" "typedef int16_t ogg_int16_t;" "typedef uint16_t ogg_uint16_t;" \
        "typedef int32_t ogg_int32_t;" "typedef uint32_t ogg_uint32_t;" \
        "typedef int64_t ogg_int64_t;" "typedef uint64_t ogg_uint64_t;" "#endif" \
        >"$prefix/include/ogg/config_types.h"
      compile ogg "$src/src" -I"$prefix/include" -- bitwise.c framing.c
      pc ogg "" "-I\${includedir}" "-logg" ;;
    libvorbis)
      mapfile -t files < <(sources_in "$src/lib" "*.c" | grep -vxE 'barkmel.c|psytune.c|tone.c')
      compile vorbis "$src/lib" -I"$src/include" -I"$src/lib" -I"$prefix/include" -- "${files[@]}"
      mkdir -p "$prefix/include/vorbis"
      cp "$src"/include/vorbis/*.h "$prefix/include/vorbis/"
      pc vorbis "ogg" "-I\${includedir}" "-lvorbis"
      pc vorbisfile "vorbis" "-I\${includedir}" "" ;;
    freetype)
      # Its CMakeLists' list, with the system and debug parts it adds for Unix.
      mapfile -t files < <(sed -n '/^set(BASE_SRCS/,/^)/p' "$src/CMakeLists.txt" |
        sed -n 's/^ *\(src\/.*\.c\)$/\1/p')
      files+=(src/base/ftsystem.c src/base/ftdebug.c)
      compile freetype "$src" -DFT2_BUILD_LIBRARY -I"$src/include" -- "${files[@]}"
      mkdir -p "$prefix/include/freetype2"
      cp -r "$src"/include/* "$prefix/include/freetype2/"
      pc freetype2 "" "-I\${includedir}/freetype2" "-lfreetype" ;;
    libsodium)
      # What its configure finds for emscripten with dist-build/emscripten.sh's options (no
      # threads, no stack protector, no assembly): portable C and the JavaScript random source.
      local inc=$src/src/libsodium/include/sodium
      cp "$src/builds/msvc/version.h" "$inc/version.h"
      mapfile -t files < <(cd "$src/src/libsodium" && find . -name '*.c' | sort)
      compile sodium "$src/src/libsodium" -DCONFIGURED=1 -DNATIVE_LITTLE_ENDIAN=1 \
        -DHAVE_C_VARARRAYS=1 -DHAVE_STDINT_H=1 -DHAVE_INTTYPES_H=1 -DHAVE_UNISTD_H=1 \
        -I"$inc" -I"$inc/private" -- "${files[@]}"
      mkdir -p "$prefix/include/sodium"
      cp "$src/src/libsodium/include/sodium.h" "$prefix/include/"
      cp "$inc"/*.h "$prefix/include/sodium/"
      pc libsodium "" "-I\${includedir}" "-lsodium" ;;
    libsdl2-image)
      # stb_image decodes the PNGs: no libpng.
      mapfile -t files < <(sources_in "$src" "IMG*.c" | grep -vx IMG_WIC.c)
      compile SDL2_image "$src" -DLOAD_PNG -DUSE_STBIMAGE -I"$src" -I"$prefix/include/SDL2" \
        -- "${files[@]}"
      cp "$src/SDL_image.h" "$prefix/include/SDL2/"
      pc SDL2_image "sdl2" "-I\${includedir}/SDL2" "-lSDL2_image" ;;
    libsdl2-mixer)
      # stb_vorbis and dr_mp3 from SDL_mixer's own source: no libvorbis or mpg123 here.
      mapfile -t files < <(sources_in "$src/src" "*.c" "codecs/*.c")
      compile SDL2_mixer "$src/src" -DMUSIC_WAV -DMUSIC_OGG -DOGG_USE_STB -DMUSIC_MP3_DRMP3 \
        -I"$src/include" -I"$src/src" -I"$src/src/codecs" -I"$prefix/include/SDL2" \
        -- "${files[@]}"
      cp "$src/include/SDL_mixer.h" "$prefix/include/SDL2/"
      pc SDL2_mixer "sdl2" "-I\${includedir}/SDL2" "-lSDL2_mixer" ;;
    libsdl2-ttf)
      compile SDL2_ttf "$src" -DTTF_USE_HARFBUZZ=0 -I"$prefix/include/SDL2" \
        -I"$prefix/include/freetype2" -- SDL_ttf.c
      cp "$src/SDL_ttf.h" "$prefix/include/SDL2/"
      pc SDL2_ttf "sdl2 freetype2" "-I\${includedir}/SDL2" "-lSDL2_ttf" ;;
    zlib=*)
      # The CRC-32 of the picture checks; the library's own list, without the gz* file layer.
      # Z_PREFIX: FreeType carries its own copy of zlib's functions, under the same names.
      compile z "$src" -DZ_PREFIX -DHAVE_UNISTD_H -DHAVE_STDARG_H -- adler32.c crc32.c deflate.c \
        infback.c inffast.c inflate.c inftrees.c trees.c zutil.c compress.c uncompr.c
      cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
      pc zlib "" "-I\${includedir} -DZ_PREFIX" "-lz" ;;
  esac
}

if [[ ! -e "$deps/.done" ]]; then
  echo "web.sh: building the libraries into $deps (once for these versions)"
  started=$SECONDS
  mkdir -p "$deps/src" "$prefix"
  for i in "${!sources[@]}"; do
    pkg=${sources[$i]}
    dsc=${dscs[$i]}
    # An interrupted run goes on from the first library it had not finished.
    [[ -e "$deps/.built-$pkg" ]] && continue
    t=$SECONDS
    rm -rf "${deps:?}/src/"*
    (cd "$deps/src" && apt-get source -qq "$pkg" >"$pkg.fetch.log" 2>&1) || {
      echo "web.sh: apt-get source $pkg failed:" >&2
      cat "$deps/src/$pkg.fetch.log" >&2
      exit 1
    }
    # dpkg-source unpacked it into the one folder there.
    src=$(find "$deps/src" -mindepth 1 -maxdepth 1 -type d | head -n1)
    [[ -n "$src" ]] || { echo "web.sh: no unpacked source for $pkg" >&2; exit 1; }
    build_library "$pkg" "$src"  # stops the script on a failure
    touch "$deps/.built-$pkg"
    echo "  $pkg ($dsc): $((SECONDS - t)) s"
  done
  rm -rf "$deps/src"
  printf '%s\n' "${dscs[@]}" >"$deps/versions"
  touch "$deps/.done"
  echo "web.sh: libraries built in $((SECONDS - started)) s"
fi

# ---- The game -------------------------------------------------------------------------------
# The asset archive comes from the desktop build, byte for byte the same.
native=${FROSTMERE_BUILD_DIR:-build}
native=$(realpath -m "$native")
cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFROSTMERE_WERROR=ON \
  -DFROSTMERE_SANITIZE="${FROSTMERE_SANITIZE:-OFF}" >/dev/null
cmake --build "$native" -j "$jobs" --target frostmere_archive

web=${FROSTMERE_WEB_DIR:-build-web}
# CMake keeps what pkg-config said: a build made against other libraries starts over.
if [[ -e "$web/CMakeCache.txt" && "$(cat "$web/deps-key" 2>/dev/null)" != "$key" ]]; then
  rm -rf "$web"
fi
mkdir -p "$web"
echo "$key" >"$web/deps-key"
export EM_PKG_CONFIG_PATH=$prefix/lib/pkgconfig:$prefix/share/pkgconfig
emcmake cmake -S . -B "$web" -DCMAKE_BUILD_TYPE=Release -DFROSTMERE_WERROR=ON \
  -DFROSTMERE_WEB_ARCHIVE="$native/frostmere.data" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" >/dev/null
cmake --build "$web" -j "$jobs"
# The figures the browser doc quotes: each file as served, and gzipped as most servers send it.
echo "web.sh: the site is in $web/site:"
for f in index.html frostmere.js frostmere.wasm frostmere.data; do
  echo "$f $(stat -c %s "$web/site/$f") $(gzip -9c "$web/site/$f" | wc -c)"
done | awk '{ printf "  %-15s %6.2f MiB, gzipped %6.2f MiB\n", $1, $2 / 1048576, $3 / 1048576
              size += $2; gz += $3 }
            END { printf "  %-15s %6.2f MiB, gzipped %6.2f MiB\n", "total", size / 1048576,
                         gz / 1048576 }'
