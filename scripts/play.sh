#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds, and starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh play
exec ./"${FROSTMERE_BUILD_DIR:-build}"/frostmere "$@"
