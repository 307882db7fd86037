// SPDX-License-Identifier: MIT
// The single source of keyboard state: the last two snapshots of the whole keyboard.
#pragma once

#include <array>

// PC keyboard scan codes of the keys the game reads.
namespace key {
constexpr int escape = 0x01;
constexpr int w = 0x11;
constexpr int t = 0x14;
constexpr int enter = 0x1C;
constexpr int a = 0x1E;
constexpr int s = 0x1F;
constexpr int d = 0x20;
constexpr int h = 0x23;
constexpr int z = 0x2C;
constexpr int x = 0x2D;
constexpr int c = 0x2E;
constexpr int up = 0xC8;
constexpr int left = 0xCB;
constexpr int right = 0xCD;
constexpr int down = 0xD0;
}  // namespace key

class KeyInputData {
public:
    static KeyInputData& Instance();

    // A new snapshot: the pointers swap, then the older table is overwritten.
    void Refresh();
    bool IsHeld(int code) const { return (*current)[Index(code)] == 1; }
    // Down now and not down at the snapshot before.
    bool IsTriggered(int code) const {
        return (*current)[Index(code)] == 1 && (*previous)[Index(code)] != 1;
    }
    // Back to "no key down", as at creation; for a fresh run in tests.
    void Clear();

    KeyInputData(const KeyInputData&) = delete;
    KeyInputData& operator=(const KeyInputData&) = delete;

private:
    using Table = std::array<unsigned char, 256>;
    KeyInputData() = default;
    static int Index(int code) { return code & 0xff; }

    Table tables[2]{};
    Table* current = &tables[0];
    Table* previous = &tables[1];
};
