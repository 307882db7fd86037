// SPDX-License-Identifier: MIT
#include "game/daily_hunt.h"

#include <gtest/gtest.h>

#include "game/daily.h"

namespace {

TEST(HuntDate, OnlyRealDaysWrittenInFull) {
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"2026-12-16", true},  {"2024-02-29", true},   {"2000-02-29", true},
        {"2026-02-29", false}, {"1900-02-29", false},  {"2026-04-31", false},
        {"2026-13-01", false}, {"2026-00-10", false},  {"2026-12-00", false},
        {"2026-12-32", false}, {"2026-1-16", false},   {"26-12-16", false},
        {"2026/12/16", false}, {"2026-12-16x", false}, {" 2026-12-16", false},
        {"+026-12-16", false}, {"0000-01-01", false},  {"", false},
        {"tomorrow", false},
    };
    for (const auto& c : cases) {
        std::string date = "unchanged";
        EXPECT_EQ(ParseHuntDate(c.text, date), c.ok) << c.text;
        EXPECT_EQ(date, c.ok ? c.text : "unchanged") << c.text;
    }
    std::string today;
    ASSERT_TRUE(ParseHuntDate("today", today));
    EXPECT_EQ(today, LocalDate());
    EXPECT_TRUE(ParseHuntDate(today, today)) << today;
}

TEST(HuntDate, ARecordedValueNamesItsDay) {
    const std::string today = LocalDate();
    EXPECT_EQ(FindDailyDate(DailyRandom(today)), today);
    // Across a month and a year boundary from today, counting back day by day.
    std::string year_ago = std::to_string(std::stoi(today.substr(0, 4)) - 1) + "-12-31";
    EXPECT_EQ(FindDailyDate(DailyRandom(year_ago)), year_ago);
    // Too old to be a day anyone still plays, and a value that is no day's.
    EXPECT_EQ(FindDailyDate(DailyRandom("2019-05-05")), "");
    EXPECT_EQ(FindDailyDate(DailyRandom(today) ^ 1u), "");
}

TEST(HuntDate, ShortForm) {
    EXPECT_EQ(ShortDate("2026-12-16"), "12-16");
}

}  // namespace
