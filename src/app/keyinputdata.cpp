// SPDX-License-Identifier: MIT
#include "keyinputdata.h"

#include <utility>

#include "platform/kit.h"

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
