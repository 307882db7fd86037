// SPDX-License-Identifier: MIT
// The kit front's comforts: pause, mute and volume, the notices drawn over the game. kit.cpp
// calls these at its seams; the game reaches them through kit.h.
#pragma once

#include <cstdint>

class Backend;

namespace comforts {

// KitInit: a fresh run (no pause, no quit asked); the levels set before it reach the mixer.
void Start(Backend* backend);
// KitEnd: the backend is gone.
void End();
// The keyboard as the backend reports it, before a replay stands in for it: the pause, mute
// and quit keys are the player's, never the recording's. Esc held 36 frames quits; let go
// sooner, it asks for a pause.
void LiveKeys(const unsigned char table[256]);
// Around the backend's present: the notices, and the whole pause when one was asked for.
bool BeforePresent(Backend* backend);
void Pause(Backend* backend);
// Time spent paused since KitInit, left out of NowMs.
int64_t PausedMs();
// Nonzero once the player held Esc long enough, in a frame or on the pause screen.
int QuitAsked();

}  // namespace comforts
