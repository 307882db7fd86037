// SPDX-License-Identifier: MIT
#include "game/daily_hunt.h"

#include <cstdio>
#include <ctime>

#include "game/daily.h"

// Converts between calendar dates and day numbers, which serves both to check a typed date and to
// step through days. ParseHuntDate accepts a date only if it survives the trip to a day number and
// back. FindDailyDate walks back over day numbers and hashes each date until one gives the value
// sought.
std::string g_daily_date;

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years run from March here, so a leap day comes last in its year: 2024-02-29 counts to year
    // 2023 with doy 365.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

std::string CivilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(y), m, d);
    return text;
}

// Gives -1 at the first character that is no digit. The callers pass at most four characters, so
// the sum cannot overflow.
int Digits(std::string_view s) {
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

}  // namespace

bool ParseHuntDate(std::string_view text, std::string& date) {
    if (text == "today") {
        date = LocalDate();
        return true;
    }
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    const int y = Digits(text.substr(0, 4));
    const int m = Digits(text.substr(5, 2));
    const int d = Digits(text.substr(8, 2));
    // Also drops the -1 of Digits before the casts to unsigned. A day too large passes here and
    // fails below: 2023-02-30 comes back as 2023-03-02.
    if (y < 1 || m < 1 || m > 12 || d < 1) return false;
    // The day must exist: written back from its day number it reads the same.
    if (CivilFromDays(DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d))) != text)
        return false;
    date = text;
    return true;
}

std::string LocalDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

std::string FindDailyDate(uint32_t value) {
    std::string today;
    ParseHuntDate(LocalDate(), today);
    const int64_t tomorrow =
        DaysFromCivil(Digits(today.substr(0, 4)), static_cast<unsigned>(Digits(today.substr(5, 2))),
                      static_cast<unsigned>(Digits(today.substr(8, 2)))) +
        1;
    // Tries 1098 days, newest first, beginning with tomorrow, which a time zone ahead of the local
    // one may already have reached.
    for (int64_t day = tomorrow; day > tomorrow - 3 * 366; --day) {
        const std::string date = CivilFromDays(day);
        if (DailyRandom(date) == value) return date;
    }
    return "";
}

std::string ShortDate(const std::string& date) {
    return date.size() == 10 ? date.substr(5) : date;
}
