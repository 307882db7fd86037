// SPDX-License-Identifier: MIT
// What each group of the generator hands to main: finished signals under their asset paths.
#pragma once

#include <string>
#include <vector>

#include "dsp.h"

namespace sounds {

struct MonoClip {
    std::string path;
    Mono samples;
};

struct StereoClip {
    std::string path;
    Stereo samples;
};

std::vector<MonoClip> footstepClips();  // footsteps.cpp
std::vector<MonoClip> effectClips();    // effects.cpp
StereoClip fanfareClip();               // fanfare.cpp

// Rendered one at a time, so that each piece's time can be reported.
struct MusicPiece {
    const char* path;
    Stereo (*render)();
};
const std::vector<MusicPiece>& musicPieces();  // music.cpp

}  // namespace sounds
