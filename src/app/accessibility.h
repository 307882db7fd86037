// SPDX-License-Identifier: MIT
// For players who cannot hear the steps, or want to hear where they come from: step captions
// (C toggles them in a game) and steps panned by the maker's place. Both off by default; neither
// changes what the game computes.
#pragma once

#include <cstdint>

extern bool g_step_captions;
extern bool g_positional_steps;

// The kit calls this for every sound played; captions remember the ones they tell of, at the
// game's own clock (g_now), so that nothing extra is asked of the kit.
void NoteSoundPlayed(int sound);
// A game frame's part: C toggles the captions; when on, the captions of the last second are
// drawn in the play field's bottom band.
void StepCaptionsFrame();
// The pan of a step made `dx` world pixels right of the player (-100 .. 100).
int StepPan(float dx);
// No caption showing: a fresh run (tests).
void ForgetCaptions();
// Both helps off, nothing heard and no font made yet, as at the program's start (tests).
void ResetAccessibility();
