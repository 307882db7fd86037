// SPDX-License-Identifier: MIT
#include "platform/assets/media_budget.h"

#include <cstdio>

namespace media {
namespace {
// Keeps one running total of decoded bytes, which TakeDecoded raises and ResetDecoded clears;
// nothing lowers it piece by piece.
std::size_t g_total = 0;
}  // namespace

bool TakeDecoded(const std::string& path, std::size_t bytes) {
    // g_total never passes the cap, so this subtraction can't wrap, while g_total + bytes could.
    // With 90 MB counted, 6 MB more still fits and one byte beyond that is refused.
    if (bytes > kMaxDecodedTotal - g_total) {
        SayLeftOut(path, "the decoded pictures and sounds would pass " +
                             std::to_string(kMaxDecodedTotal >> 20) + " MB");
        return false;
    }
    g_total += bytes;
    return true;
}

void ResetDecoded() {
    g_total = 0;
}

std::size_t DecodedTotal() {
    return g_total;
}

void SayLeftOut(const std::string& path, const std::string& why) {
    std::string line = "frostmere: " + path + ": " + why + "; left out\n";
    // A name from a hostile folder stays on its one line.
    for (char& c : line)
        if ((c == '\n' || c == '\r') && &c != &line.back()) c = '?';
    std::fputs(line.c_str(), stderr);
}

}  // namespace media
