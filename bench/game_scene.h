// SPDX-License-Identifier: MIT
// Game states for the benchmarks, built the way a game builds them.
#pragma once

// The fixed map and `animals` creatures (a multiple of 56: that many spawns side by side), then
// `warm_up` frames of play with the player walking a square, so that every trail is full.
void PlayedGame(int animals, int warm_up);
// One frame of that play: the clock moves on a 60 Hz frame, the walking keys, UpdateGame.
// A stun is shrugged off at once, so that the animal count stays what it was.
void PlayFrame();
// The heaviest picture a game draws: every creature within the view, each with a full trail
// (27 prints at 375 ms, 80 for mice at 125 ms), half of them fading, and the player's own.
void CrowdedView();
