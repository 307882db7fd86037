// SPDX-License-Identifier: MIT
#include "board/server/names.h"

#include <cstdint>
#include <string>

namespace board {

namespace {

// The next code point of well-formed UTF-8 (shortest form, no surrogates), or -1.
int32_t Next(std::string_view s, std::size_t& i) {
    // The lead byte tells how many bytes follow (n) and gives the top bits; each following byte
    // adds six. For e2 82 ac, n is 2 and cp goes 2, 130, 8364, which is U+20AC. On failure `i`
    // stays where it was.
    const auto b = static_cast<unsigned char>(s[i]);
    int n = 0;
    int32_t cp = 0;
    if (b < 0x80) {
        ++i;
        return b;
    } else if ((b & 0xe0) == 0xc0) {
        n = 1, cp = b & 0x1f;
    } else if ((b & 0xf0) == 0xe0) {
        n = 2, cp = b & 0x0f;
    } else if ((b & 0xf8) == 0xf0) {
        n = 3, cp = b & 0x07;
    } else {
        return -1;
    }
    // Checked before the loop reads ahead: a sequence cut off by the end of the text is refused.
    if (i + static_cast<std::size_t>(n) >= s.size()) return -1;
    for (int k = 1; k <= n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((c & 0xc0) != 0x80) return -1;
        cp = (cp << 6) | (c & 0x3f);
    }
    // The least value that needs n following bytes. The pair c0 80 decodes to 0, below 0x80, so
    // this longer spelling of NUL is refused.
    static constexpr int32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return -1;
    i += static_cast<std::size_t>(n) + 1;
    return cp;
}

// Controls (C0, DEL, C1), line and paragraph separators, bidirectional controls, noncharacters.
bool Printable(int32_t cp) {
    if (cp < 0x20 || (cp >= 0x7f && cp < 0xa0)) return false;
    if (cp == 0x2028 || cp == 0x2029) return false;
    if ((cp >= 0x202a && cp <= 0x202e) || (cp >= 0x2066 && cp <= 0x2069)) return false;
    if (cp == 0x200e || cp == 0x200f || cp == 0x061c || cp == 0xfeff) return false;
    // The mask catches the last two code points of every plane, such as 0xfffe and 0x1ffff.
    if ((cp >= 0xfdd0 && cp <= 0xfdef) || (cp & 0xfffe) == 0xfffe) return false;
    return true;
}

}  // namespace

bool IsGoodName(std::string_view name) {
    std::size_t i = 0;
    int count = 0;
    while (i < name.size()) {
        const int32_t cp = Next(name, i);
        // The limit counts code points, not bytes, so a good name may take up to 96 bytes. The
        // test for -1 must come before Printable.
        if (cp < 0 || !Printable(cp) || ++count > 24) return false;
    }
    if (count == 0) return false;
    // Blanks alone are no name.
    return name.find_first_not_of(' ') != std::string_view::npos;
}

// One pass over the input, so the ampersands it writes are not escaped again. Bytes of longer
// UTF-8 sequences match no case and pass unchanged.
std::string EscapeHtml(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace board
