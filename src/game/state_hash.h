// SPDX-License-Identifier: MIT
// A fingerprint of the game in progress, so that two runs can be compared in one number.
#pragma once

#include <cstdint>

// FNV-1a over everything that play changes: the clock fields, score, catch counters, stun,
// camera, the player and every animal (kind, position, facing, trail), the loose prints and the
// map features. Floats enter by their bit patterns, so "the same" means bit for bit.
uint64_t HashGameState();
