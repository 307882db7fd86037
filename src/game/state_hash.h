// SPDX-License-Identifier: MIT
// A fingerprint of the game in progress, so that two runs can be compared in one number.
#pragma once

#include <cstdint>

// FNV-1a over everything that play changes: the clock fields, score, catch counters, stun,
// camera, the player and every animal (kind, position, facing, trail, pace and mind: a prey's
// hiding, target and deadlines, a predator's mode and its deadline), the loose prints, the map
// features and the kit's generator. Floats enter by their bit patterns, so "the same" means bit
// for bit.
uint64_t HashGameState();
// The narrower hash version 1 recordings hold: without the minds, the paces and the generator.
uint64_t HashGameStateOfVersion1();
