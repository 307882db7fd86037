#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The long soak, by hand: builds the game with AddressSanitizer and UndefinedBehaviorSanitizer
# and has the bot play GAMES games (1000: about 35 minutes at 2 s a game), printing the memory
# after games 10, 100 and 1000. Fails on any sanitizer report or on memory that grows.
#   bash scripts/soak.sh [GAMES]
set -euo pipefail
cd "$(dirname "$0")/.."
games=${1:-1000}
build=${FROSTMERE_BUILD_DIR:-build-asan}
bash scripts/install-deps.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFROSTMERE_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target frostmere
# In a home of its own: the bot's games never touch the player's files.
bash tests/support/own_home.sh bash "$PWD/tests/soak/soak_check.sh" "$(realpath "$build/frostmere")" \
  "$games"
