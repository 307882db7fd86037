#!/usr/bin/env bash
# Installs what is missing and builds into ${FROSTMERE_BUILD_DIR:-build}.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${FROSTMERE_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFROSTMERE_WERROR=ON \
      -DFROSTMERE_SANITIZE="${FROSTMERE_SANITIZE:-OFF}" >/dev/null
cmake --build "$build" -j "$(nproc)"
