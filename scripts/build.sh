#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing and builds into ${FROSTMERE_BUILD_DIR:-build}: `play` the game alone
# (no tests, so no test tools needed), `test` (the default) everything.
#   build.sh [play|test]
set -euo pipefail
cd "$(dirname "$0")/.."
set=${1:-test}
bash scripts/install-deps.sh "$set"
testing=ON
[[ $set == play ]] && testing=OFF
build=${FROSTMERE_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFROSTMERE_WERROR=ON \
      -DBUILD_TESTING=$testing -DFROSTMERE_SANITIZE="${FROSTMERE_SANITIZE:-OFF}" >/dev/null
cmake --build "$build" -j "$(nproc)"
