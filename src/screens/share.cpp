// SPDX-License-Identifier: MIT
#include "screens/share.h"

#include "build_settings.h"
#include "game/state.h"
#include "platform/kit.h"

namespace {
// The ASCII part is already escaped; the Japanese words must reach the browser as UTF-8.
std::string EscapeNonAscii(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}
}  // namespace

std::string ShareAddress(int32_t score) {
    return FROSTMERE_SHARE_ENDPOINT + std::to_string(score) +
           EscapeNonAscii("点です！%20%23Frostmere%20%23Kobblefest%20VER1.1.0.2");
}

void ShareScore() {
    OpenUrl(ShareAddress(g_score).c_str());
}
