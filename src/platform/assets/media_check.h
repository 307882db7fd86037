// SPDX-License-Identifier: MIT
// Structure checks of pictures and sounds before a decoder sees them. The decoders (libpng
// through SDL_image, libvorbisfile, SDL_mixer's WAV reader) trust lengths and sizes a file
// claims; a damaged file could loop them or make them reserve gigabytes. A file that fails a
// check is a missing asset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace media {

// The largest picture the game decodes: each side at most this many pixels.
constexpr uint32_t kMaxPictureSide = 4096;

// A PNG whose every chunk lies within the file with a correct CRC, starting with IHDR of a
// size within kMaxPictureSide and ending with IEND.
bool CheckPng(const unsigned char* data, std::size_t size, std::string* why = nullptr);
// An Ogg stream made of whole pages with correct CRCs and nothing between them.
bool CheckOgg(const unsigned char* data, std::size_t size, std::string* why = nullptr);
// A RIFF WAVE whose chunks lie within the file, with a sane PCM "fmt " before its "data".
bool CheckWav(const unsigned char* data, std::size_t size, std::string* why = nullptr);

// Dispatches on the file's signature: PNG for pictures (nothing else is a picture of ours);
// for sounds Ogg and WAV are checked and anything else (MP3) is left to the decoder.
bool CheckPicture(const unsigned char* data, std::size_t size, std::string* why = nullptr);
bool CheckSound(const unsigned char* data, std::size_t size, std::string* why = nullptr);

}  // namespace media
