// SPDX-License-Identifier: MIT
#include "screens/daily_best.h"

#include <cstdlib>
#include <filesystem>
#include <map>

#include "game/daily_hunt.h"
#include "platform/files/files.h"
#include "platform/notice.h"
#include "screens/highscore.h"

namespace {

// Far above 60 lines of "YYYY-MM-DD -2147483648"; a larger file is not ours.
constexpr std::size_t kMaxBytes = 16 * 1024;

// A file that cannot be read or is too large gives an empty map. A malformed line is skipped and
// the others still count; of two lines for one date, the later wins.
std::map<std::string, int32_t> ReadDays(const std::string& path) {
    std::map<std::string, int32_t> days;
    const files::ReadResult r = files::ReadBounded(path, kMaxBytes);
    if (!r.ok) return days;
    const std::string text(r.bytes.begin(), r.bytes.end());
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        // The last line may lack its newline; at then moves past the end of the text and the loop
        // stops.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        std::string date;
        // Twelve is the shortest line: ten characters of date, a space and one digit. The parsed
        // date must equal the text, so the map's keys keep one spelling and sort by day.
        if (line.size() < 12 || line[10] != ' ' || !ParseHuntDate(line.substr(0, 10), date) ||
            date != line.substr(0, 10))
            continue;
        const std::string number = line.substr(11);
        char* stop = nullptr;
        const long score = std::strtol(number.c_str(), &stop, 10);
        // In "12x" the number stops at the x, which is not the end of the text, so the line is
        // dropped.
        if (number.empty() || *stop != '\0' || score < INT32_MIN || score > INT32_MAX) continue;
        days[date] = static_cast<int32_t>(score);
    }
    return days;
}

}  // namespace

std::optional<int32_t> ReadDailyBest(const std::string& date, const std::string& path) {
    const auto days = ReadDays(path);
    const auto found = days.find(date);
    if (found == days.end()) return std::nullopt;
    return found->second;
}

bool WriteDailyBest(const std::string& date, int32_t score, const std::string& path) {
    // With saving off, nothing is read or written and the call counts as a success.
    if (!HighScoreSaving()) return true;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    const std::string shown = ec ? path : absolute.string();
    const std::string target = files::ResolveLinks(shown);

    // Held until the return, so that reading, comparing and writing form one step among those who
    // take this lock. It goes by the resolved target, so that different links to one file share
    // it, or by the path itself when resolving gives nothing.
    ScoreLock lock(target.empty() ? shown : target);
    auto days = ReadDays(shown);
    const auto found = days.find(date);
    // An equal score is no improvement, so the file is left alone.
    if (found != days.end() && found->second >= score) return true;
    // When the list is full and this date is older than all the others, the trim below removes it
    // again.
    days[date] = score;
    // The latest days (dates sort as text) are the ones a player comes back to.
    while (days.size() > kDailyBestDays) days.erase(days.begin());
    std::string text;
    for (const auto& [day, best] : days) text += day + " " + std::to_string(best) + "\n";
    const files::WriteResult written = files::WriteWholeFile(shown, text);
    if (!written.message.empty()) Notice(written.message);
    return written.ok;
}
