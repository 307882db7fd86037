#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh test
build=${FROSTMERE_BUILD_DIR:-build}
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
