// SPDX-License-Identifier: MIT
// The browser's side of the frame loop. The page shows what was drawn only once the game hands
// control back, so the SDL backend calls this after presenting, instead of its own pacer: the
// game keeps its loop, and ASYNCIFY unwinds it into the browser and back once a frame.
#pragma once

#include <cstdint>

namespace web {

#ifdef __EMSCRIPTEN__
constexpr bool kPage = true;
#else
constexpr bool kPage = false;
#endif

// After the frame is presented: gives the browser its turn and returns at this frame's deadline
// (60 a second, on absolute deadlines), or at once-but-yielding when pacing is off or the loop
// is behind. Also saves the save folder when something in it changed.
// clock_ms and paused: the kit's clock as the game reads it and whether a pause holds it, for
// the page's tests.
void EndFrame(bool paced, int32_t clock_ms, bool paused);

}  // namespace web
