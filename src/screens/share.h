// SPDX-License-Identifier: MIT
// Sharing a score: a prefilled post opened in the user's browser.
#pragma once

#include <cstdint>
#include <string>

// The share endpoint + score + the post text, with non-ASCII bytes percent-encoded (UTF-8).
std::string ShareAddress(int32_t score);
// Opens ShareAddress(g_score) through the kit.
void ShareScore();
