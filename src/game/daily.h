// SPDX-License-Identifier: MIT
// The daily hunt: one random value per calendar day, the same on every machine, so that everyone
// who plays a day's hunt meets the same animals and their scores compare.
#pragma once

#include <cstdint>
#include <string_view>

// The first 4 bytes, little-endian, of BLAKE2b-256 of "frostmere daily YYYY-MM-DD".
// `date` is the day as YYYY-MM-DD.
uint32_t DailyRandom(std::string_view date);
