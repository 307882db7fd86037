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
    // Both snapshots become `table`: a key down as a screen comes back counts as held, not as
    // pressed (the key that left a review does nothing on the screen it returns to).
    void HoldAll(const unsigned char table[256]);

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
