// SPDX-License-Identifier: MIT
// Calendar days of the daily hunt, counted from 1970-01-01, and which of them are open.
// A day is open while it is today or yesterday in some time zone (UTC-12 to UTC+14): from
// 10:00 UTC of the day before it until 12:00 UTC two days after it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace calendar {

// "YYYY-MM-DD" of a real day (years 1970..9999), else nothing.
std::optional<int64_t> ParseDay(std::string_view text);
std::string FormatDay(int64_t day);
int64_t DayOf(int64_t unix_seconds);  // the UTC day
int64_t NowSeconds();

bool IsOpen(int64_t day, int64_t unix_seconds);
// Over everywhere: no hunt of it can be sent any more.
bool IsClosed(int64_t day, int64_t unix_seconds);

}  // namespace calendar
