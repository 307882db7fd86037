// SPDX-License-Identifier: MIT
// Structure checks of pictures and sounds before a decoder sees them. The decoders (libpng
// through SDL_image, libvorbisfile, SDL_mixer's WAV and MP3 readers) trust lengths, sizes and
// rates a file claims; a damaged file could loop them or make them reserve gigabytes, and a
// sample rate of 1 Hz is stretched 44,100-fold on its way to the device. What a decoder would
// make is bounded here from the headers alone. A file that fails a check is a missing asset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace media {

// The largest picture the game decodes: each side at most this many pixels.
constexpr uint32_t kMaxPictureSide = 4096;

// What a sound may be: its rate, its channels, and its length per slot (the longest music is
// about two minutes; a sound decoded whole is far shorter).
constexpr uint32_t kMinSampleRate = 8000;
constexpr uint32_t kMaxSampleRate = 192000;
constexpr uint32_t kMaxSoundChannels = 2;
constexpr double kMaxMusicSeconds = 180;  // streamed while it plays
constexpr double kMaxWholeSeconds = 90;   // decoded whole into memory

// What the headers say a sound decodes to.
struct SoundShape {
    uint32_t rate = 0;
    uint32_t channels = 0;
    double seconds = 0;
};

// A PNG whose every chunk lies within the file with a correct CRC, starting with IHDR of a
// size within kMaxPictureSide and ending with IEND.
bool CheckPng(const unsigned char* data, std::size_t size, std::string* why = nullptr);
// An Ogg stream made of whole pages with correct CRCs and nothing between them, every logical
// stream in it Vorbis. `shape` gets the largest rate and channels of its streams and the
// length their last granule positions add up to.
bool CheckOgg(const unsigned char* data, std::size_t size, std::string* why = nullptr,
              SoundShape* shape = nullptr);
// A RIFF WAVE whose chunks lie within the file, with a sane PCM "fmt " before its "data".
bool CheckWav(const unsigned char* data, std::size_t size, std::string* why = nullptr,
              SoundShape* shape = nullptr);
// MPEG audio layer III after an optional ID3v2 tag: frames back to back to the end (an ID3v1
// tag may close it), all of one rate and channel mode, none of free bit rate.
bool CheckMp3(const unsigned char* data, std::size_t size, std::string* why = nullptr,
              SoundShape* shape = nullptr);

// Dispatches on the file's signature: PNG for pictures, Ogg Vorbis, WAV or MP3 for sounds
// (nothing else is a picture or sound of ours). A sound must also lie within the rate and
// channel bounds and last at most `max_seconds`.
bool CheckPicture(const unsigned char* data, std::size_t size, std::string* why = nullptr);
bool CheckSound(const unsigned char* data, std::size_t size, std::string* why = nullptr,
                double max_seconds = kMaxMusicSeconds, SoundShape* shape = nullptr);

}  // namespace media
