// SPDX-License-Identifier: MIT
// Writers for the three file formats the game reads. Every writer is deterministic: the same
// samples give the same bytes, with no dates, random serials or encoder timestamps.
#pragma once

#include <string>

#include "dsp.h"

namespace sounds {

// 16-bit PCM WAV, mono.
void writeWav(const std::string& path, const Mono& samples);
// Ogg Vorbis, stereo, variable bit rate at the given quality (0.4 is about 128 kbit/s).
void writeOgg(const std::string& path, const Stereo& samples, float quality, int serial);
// MP3, stereo, constant bit rate, no ID3 tag and no Xing header.
void writeMp3(const std::string& path, const Stereo& samples, int kbps);

}  // namespace sounds
