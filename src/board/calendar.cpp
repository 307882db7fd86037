// SPDX-License-Identifier: MIT
#include "board/calendar.h"

#include <chrono>
#include <cstdio>

namespace calendar {

namespace {

constexpr int64_t kDaySeconds = 86400;
// The earliest zone (UTC+14) starts a day 14 hours before UTC; the latest (UTC-12) ends the day
// after it 12 hours after UTC.
constexpr int64_t kOpensBefore = 14 * 3600;
// The window is 74 hours long in all, so three days are open at once, and four between 10:00 and
// 12:00 UTC.
constexpr int64_t kClosesAfter = 2 * kDaySeconds + 12 * 3600;

// Needs at + n to lie within `s`, which ParseDay's length check ensures. The -1 for a non-digit
// falls below each lower bound tested there.
int Digits(std::string_view s, std::size_t at, std::size_t n) {
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

}  // namespace

std::optional<int64_t> ParseDay(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const int y = Digits(text, 0, 4), m = Digits(text, 5, 2), d = Digits(text, 8, 2);
    if (y < 1970 || m < 1 || m > 12 || d < 1) return std::nullopt;
    using namespace std::chrono;
    const year_month_day ymd{year{y}, month{static_cast<unsigned>(m)},
                             day{static_cast<unsigned>(d)}};
    // Catches days the month does not have: 2023-02-29 passes the tests above and is refused here.
    if (!ymd.ok()) return std::nullopt;
    return sys_days{ymd}.time_since_epoch().count();
}

std::string FormatDay(int64_t day) {
    using namespace std::chrono;
    const year_month_day ymd{sys_days{days{day}}};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return text;
}

int64_t DayOf(int64_t unix_seconds) {
    // Rounds down, where plain division rounds towards zero: -1 gives 0 / 86400 - 1 = -1, the last
    // day of 1969.
    return unix_seconds >= 0 ? unix_seconds / kDaySeconds : (unix_seconds + 1) / kDaySeconds - 1;
}

int64_t NowSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

bool IsOpen(int64_t day, int64_t unix_seconds) {
    const int64_t start = day * kDaySeconds;
    // The start is included and the end is not: IsClosed turns true at that very second. A day
    // that has not opened yet is neither open nor closed.
    return unix_seconds >= start - kOpensBefore && unix_seconds < start + kClosesAfter;
}

bool IsClosed(int64_t day, int64_t unix_seconds) {
    return unix_seconds >= day * kDaySeconds + kClosesAfter;
}

}  // namespace calendar
