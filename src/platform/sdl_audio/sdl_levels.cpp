// SPDX-License-Identifier: MIT
#include "platform/sdl_audio/sdl_levels.h"

#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cstdlib>

int ChannelLevel(const SoundLevels& levels, bool music) {
    if (levels.muted) return 0;
    return std::clamp(music ? levels.music : levels.effects, 0, MIX_MAX_VOLUME);
}

void SetChannelLevel(int channel, int volume, int pan) {
    if (channel < 0) return;
    Mix_Volume(channel, volume);
    // The far ear keeps 30 %: a step at the side is still heard with both.
    const int far = 255 - std::abs(std::clamp(pan, -100, 100)) * 178 / 100;
    // 255/255 unregisters the effect, so a channel once panned plays the next sound centred.
    Mix_SetPanning(channel, static_cast<Uint8>(pan > 0 ? far : 255),
                   static_cast<Uint8>(pan < 0 ? far : 255));
}
