// SPDX-License-Identifier: MIT
#include "board/calendar.h"

#include <gtest/gtest.h>

namespace {

// Pins the calendar's two sides: text to day number and back, and the hours in which a day is
// open. Day numbers count from 1970-01-01 as 0, so -1 can mark refusal in the table, and an
// accepted text must format back to itself exactly.
TEST(Calendar, ReadsRealDaysOnly) {
    const struct {
        const char* text;
        int64_t day;  // -1: refused
    } cases[] = {
        {"1970-01-01", 0},       {"2026-12-16", 20803},
        {"2024-02-29", 19782},   {"2023-02-29", -1},
        {"2026-13-01", -1},      {"2026-00-10", -1},
        {"2026-04-31", -1},      {"1969-12-31", -1},
        {"2026-1-16", -1},       {"2026-12-16 ", -1},
        {"2026/12/16", -1},      {"+026-12-16", -1},
        {"２026-12-16", -1},     {"", -1},
        {"9999-12-31", 2932896},
    };
    for (const auto& c : cases) {
        const auto day = calendar::ParseDay(c.text);
        EXPECT_EQ(day.value_or(-1), c.day) << c.text;
        if (day) {
            EXPECT_EQ(calendar::FormatDay(*day), c.text);
        }
    }
}

TEST(Calendar, ADayIsOpenWhileItIsTodayOrYesterdaySomewhere) {
    const int64_t day = *calendar::ParseDay("2026-12-16");
    // The window runs from the day's start at UTC+14, 14 hours before this, to the end of the
    // following day at UTC-12: 24 + 24 + 12 = 60 hours after.
    const int64_t midnight = day * 86400;  // 00:00 UTC
    const struct {
        int64_t at;
        bool open, closed;
    } cases[] = {
        {midnight - 14 * 3600 - 1, false, false},  // not yet begun at UTC+14
        {midnight - 14 * 3600, true, false},
        {midnight + 60 * 3600 - 1, true, false},  // the day after, just before its end at UTC-12
        {midnight + 60 * 3600, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(calendar::IsOpen(day, c.at), c.open) << c.at - midnight;
        EXPECT_EQ(calendar::IsClosed(day, c.at), c.closed) << c.at - midnight;
    }
    EXPECT_EQ(calendar::DayOf(midnight + 86399), day);
    // One second before 1970 belongs to day -1; division that truncates towards zero would give 0.
    EXPECT_EQ(calendar::DayOf(-1), -1);
}

}  // namespace
