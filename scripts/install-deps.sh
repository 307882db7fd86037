#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that Frostmere needs: `play` what building and playing need,
# `test` (the default) that and what the tests, benchmarks and the package check need on top.
# Does nothing slow when everything is already there.
#   install-deps.sh [play|test]
set -euo pipefail

# Every package, with what it is for, is listed in docs/building.md.
play=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libfontconfig-dev fonts-ipafont-mincho fonts-dejavu-core
  libvorbis-dev libogg-dev libmp3lame-dev libcairo2-dev libfreetype-dev libstb-dev
  libsodium-dev libinih-dev zlib1g-dev libpng-dev libebur128-dev
  nlohmann-json3-dev libcpp-httplib-dev libsqlite3-dev libpqxx-dev libseccomp-dev
  libcurl4-openssl-dev
)
test=(
  git clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool imagemagick evilwm xfonts-base
  dpkg-dev file desktop-file-utils appstream lintian
  postgresql-15 chromium curl
)

case "${1:-test}" in
  play) packages=("${play[@]}") ;;
  test) packages=("${play[@]}" "${test[@]}") ;;
  *) echo "usage: install-deps.sh [play|test]" >&2; exit 2 ;;
esac

if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
  echo "install-deps: no dpkg or apt-get here; these Debian packages (or your system's own" \
       "names for them) are needed: ${packages[*]}" >&2
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
