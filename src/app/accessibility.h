// SPDX-License-Identifier: MIT
// For players who cannot hear the steps, or want to hear where they come from: step captions
// (C toggles them in a game) and steps panned by the maker's place. Both off by default; neither
// changes what the game computes.
#pragma once

#include <cstdint>

extern bool g_step_captions;
extern bool g_positional_steps;

// The game asks for one of its sounds (the handle's variable, so that a sound that could not be
// loaded is still known): captions remember the ones they tell of, at the game's own clock
// (g_now), whether or not anything is heard.
void NoteSoundAsked(const int& sound);
// What the player is told once when no audio device opened.
inline constexpr const char* kNoSoundNotice = "No sound device: captions on (C)";
// No audio device: the captions go on for this run, and the player is told once.
void CaptionsForSilence();
// Whether this run turned the captions on for that (not the player's choice, so not saved).
bool CaptionsFromSilence();
// A game frame's part: C toggles the captions; when on, the captions of the last second are
// drawn in the play field's bottom band.
void StepCaptionsFrame();
// The pan of a step made `dx` world pixels right of the player (-100 .. 100).
int StepPan(float dx);
// No caption showing: a fresh run (tests).
void ForgetCaptions();
// Both helps off, nothing heard, no silence noticed and no font made yet, as at the program's start
// (tests).
void ResetAccessibility();
