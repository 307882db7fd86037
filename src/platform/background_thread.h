// SPDX-License-Identifier: MIT
// Work the game can wait for (decoding pictures and sounds) gives way to the frame: on a
// two-core machine the decoders and the main loop would otherwise share the cores evenly and
// the first frames would come late.
#pragma once

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/resource.h>
#include <unistd.h>
#endif

// Lowers the calling thread's priority (its nice value by 10).
inline void GiveWayToTheFrame() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    // A Linux thread has a nice value of its own; raising it needs no privilege.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
#endif
}
