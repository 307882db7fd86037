// SPDX-License-Identifier: MIT
#include "game/daily.h"

#include <sodium.h>

#include <string>

// Hashes a fixed prefix and the date without a key; building the value by shifts makes it
// independent of the machine's byte order.
uint32_t DailyRandom(std::string_view date) {
    std::string text = "frostmere daily ";
    text.append(date);
    unsigned char hash[32];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(text.data()),
                       text.size(), nullptr, 0);
    return uint32_t{hash[0]} | uint32_t{hash[1]} << 8 | uint32_t{hash[2]} << 16 |
           uint32_t{hash[3]} << 24;
}
