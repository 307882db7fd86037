// SPDX-License-Identifier: MIT
// The single source of keyboard state: the last two snapshots of the whole keyboard.
#pragma once

#include <array>

#include "platform/keys.h"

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
