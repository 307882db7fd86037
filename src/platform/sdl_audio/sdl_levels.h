// SPDX-License-Identifier: MIT
// The player's levels on SDL_mixer's own volume and panning calls: music and effects volume,
// the mute, and a step's place left or right. Samples are never rewritten.
#pragma once

#include "platform/backend.h"

// Channel volume (0..128) for a chunk of either kind under these levels.
int ChannelLevel(const SoundLevels& levels, bool music);
// Sets a channel's volume and its pan (-100 left .. 100 right; 0 removes the panning).
void SetChannelLevel(int channel, int volume, int pan);
