// SPDX-License-Identifier: MIT
#include "game/daily.h"

#include <gtest/gtest.h>

// Values from an independent BLAKE2b-256 ("frostmere daily " + date, first 4 bytes LE).
TEST(DailyRandom, MatchesTheHashOfTheDaysText) {
    const struct {
        const char* date;
        uint32_t value;
    } cases[] = {
        {"2026-12-16", 501462297u},  // bytes 19 b5 e3 1d: the order matters
        {"2000-01-01", 1218679062u},
        {"2026-02-28", 3844842298u},  // above 2^31
        {"1999-12-31", 3694919812u},
    };
    for (const auto& c : cases) EXPECT_EQ(DailyRandom(c.date), c.value) << c.date;
}
