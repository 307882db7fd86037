// SPDX-License-Identifier: MIT
// PC (set 1) scan codes, the numbers the keyboard table is indexed by: extended keys are their E0
// code with the high bit set. The one place a key's number is written.
#pragma once

#include <optional>
#include <string_view>

namespace key {
// Gives each key's code as a constant for C++ code, and pairs most of them with a text name in
// kNamed for key scripts. ByName searches that table, and the headless kit falls back to reading a
// hex code when it finds nothing. The digits, the keypad Enter and the right Alt have no name, so
// a script reaches them by code only.
constexpr int escape = 0x01;
constexpr int digit1 = 0x02;  // 1 to 9 follow in order
// Equals digit1 + 8, so digit n is digit1 + n - 1: 5 is 0x06.
constexpr int digit9 = 0x0A;
constexpr int tab = 0x0F;
constexpr int w = 0x11;
constexpr int r = 0x13;
constexpr int t = 0x14;
constexpr int u = 0x16;
constexpr int o = 0x18;
constexpr int p = 0x19;
constexpr int enter = 0x1C;
constexpr int a = 0x1E;
constexpr int s = 0x1F;
constexpr int d = 0x20;
constexpr int h = 0x23;
constexpr int z = 0x2C;
constexpr int x = 0x2D;
constexpr int c = 0x2E;
constexpr int v = 0x2F;
constexpr int m = 0x32;
constexpr int comma = 0x33;
constexpr int period = 0x34;
constexpr int left_alt = 0x38;
constexpr int space = 0x39;
constexpr int f11 = 0x57;
// Enter's 0x1C with the high bit set: 0x1C + 0x80.
constexpr int pad_enter = 0x9C;
// The left Alt's 0x38 with the high bit set. The script name "Alt" means the left one.
constexpr int right_alt = 0xB8;
constexpr int pause = 0xC5;
constexpr int home = 0xC7;
constexpr int up = 0xC8;
constexpr int page_up = 0xC9;
constexpr int left = 0xCB;
constexpr int right = 0xCD;
constexpr int down = 0xD0;
constexpr int page_down = 0xD1;

// The names a key script may use.
struct Named {
    // A view is enough, as the table's names are string literals that live as long as the program.
    std::string_view name;
    int code;
};
inline constexpr Named kNamed[] = {{"Esc", escape},
                                   {"W", w},
                                   {"T", t},
                                   {"Enter", enter},
                                   {"A", a},
                                   {"S", s},
                                   {"D", d},
                                   {"H", h},
                                   {"Z", z},
                                   {"X", x},
                                   {"Up", up},
                                   {"Left", left},
                                   {"Right", right},
                                   {"Down", down},
                                   {"P", p},
                                   {"M", m},
                                   {"C", c},
                                   {"Pause", pause},
                                   {"F11", f11},
                                   {"Alt", left_alt},
                                   {"U", u},
                                   {"O", o},
                                   {"R", r},
                                   {"V", v},
                                   {"Space", space},
                                   {"Home", home},
                                   {"Comma", comma},
                                   {"Period", period},
                                   {"PageUp", page_up},
                                   {"PageDown", page_down},
                                   {"Tab", tab}};

// Matches exactly, case included: "Esc" is found, "esc" is not.
inline std::optional<int> ByName(std::string_view name) {
    for (const Named& k : kNamed)
        if (k.name == name) return k.code;
    // Empty rather than some number, so the caller can tell an unknown name from a code and try
    // another reading of it.
    return std::nullopt;
}
}  // namespace key
