// SPDX-License-Identifier: MIT
// PNG files as the game reads them fastest: no row filters, the strongest deflate. Cairo's
// writer picks filters row by row, and undoing them took half of the game's decode time; for
// these drawn pictures unfiltered rows also pack smaller.
#pragma once

#include <string>
#include <vector>

namespace pictures {

// Writes the picture in `png` (any PNG libpng reads) to path, pixel for pixel, unfiltered.
bool WriteUnfilteredPng(const std::vector<unsigned char>& png, const std::string& path);

}  // namespace pictures
