// SPDX-License-Identifier: MIT
// The temporary files being written, kept where a signal handler can read them: fixed slots of
// plain characters, each published by an atomic flag.
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>

#include "platform/files/files.h"

namespace files {
namespace {

struct Slot {
    std::atomic<bool> used{false};
    char path[PATH_MAX] = {};
};
// A run writes a recording, a trace and now and then the best score or the settings at once.
Slot g_slots[16];

}  // namespace

void NoteUnfinished(const std::string& path) {
    if (path.size() >= PATH_MAX) return;
    for (Slot& slot : g_slots) {
        if (slot.used.load()) continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.used.store(true);
        return;
    }
}

void ForgetUnfinished(const std::string& path) {
    for (Slot& slot : g_slots)
        if (slot.used.load() && path == slot.path) {
            slot.used.store(false);
            return;
        }
}

void RemoveUnfinished() {
    for (Slot& slot : g_slots)
        if (slot.used.load()) ::unlink(slot.path);
}

}  // namespace files
