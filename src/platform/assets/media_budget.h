// SPDX-License-Identifier: MIT
// A cap on what the pictures and sounds of one run take once decoded, together: each is bounded
// by its own checks, but twenty pictures of the largest size still cost gigabytes. What would
// pass the cap is a missing asset, said in one line on standard error.
#pragma once

#include <cstddef>
#include <string>

namespace media {

// Every picture and sound of the game, counted as they are held, comes to about 32 MB.
constexpr std::size_t kMaxDecodedTotal = 96u << 20;

// Counts `bytes` for the asset `path`; false, with one line on standard error and nothing
// counted, when the total would pass the cap.
bool TakeDecoded(const std::string& path, std::size_t bytes);
// Back to nothing counted: the kit does this when it starts.
void ResetDecoded();
std::size_t DecodedTotal();

// One line on standard error: the asset `path` is left out, and why.
void SayLeftOut(const std::string& path, const std::string& why);

}  // namespace media
