// SPDX-License-Identifier: MIT
#include "keyinputdata.h"

#include <algorithm>
#include <utility>

#include "platform/kit.h"

// Keeps the last two keyboard snapshots in two fixed tables, reached through swapped pointers.
KeyInputData& KeyInputData::Instance() {
    static KeyInputData instance;
    return instance;
}

void KeyInputData::Refresh() {
    std::swap(current, previous);
    ReadKeyboard(current->data());
}

void KeyInputData::Clear() {
    tables[0].fill(0);
    tables[1].fill(0);
    current = &tables[0];
    previous = &tables[1];
}

// Equal tables make IsTriggered false for any code until the next Refresh.
void KeyInputData::HoldAll(const unsigned char table[256]) {
    std::copy(table, table + 256, tables[0].begin());
    tables[1] = tables[0];
}
