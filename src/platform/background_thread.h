// SPDX-License-Identifier: MIT
// Work the game can wait for (decoding pictures and sounds) gives way to the frame: on a
// two-core machine the decoders and the main loop would otherwise share the cores evenly and
// the first frames would come late. Pictures come before whole sound tracks: a game started at
// once waits for its pictures, while a track only has to be ready when it is played.
#pragma once

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/resource.h>
#include <unistd.h>
#endif

enum class Wanted {
    soon,   // what the next screen draws
    later,  // what plays some time after
};

// Lowers the calling thread's priority: its nice value by 5 (soon) or 15 (later).
inline void GiveWayToTheFrame(Wanted when) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    // A Linux thread has a nice value of its own; raising it needs no privilege.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), when == Wanted::soon ? 5 : 15);
#else
    (void)when;
#endif
}
