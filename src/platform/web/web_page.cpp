// SPDX-License-Identifier: MIT
#include "platform/web/web_page.h"

#include <SDL2/SDL.h>
#include <emscripten.h>

namespace {

// The page's scripts (page.js, sound.js) keep the state; these read it.
EM_JS(double, PageHiddenMs, (),
      { return Module.frostmerePage ? Module.frostmerePage.hiddenMs() : 0; });
EM_JS(int, PageHides, (), { return Module.frostmerePage ? Module.frostmerePage.hides : 0; });
EM_JS(void, PageKeys, (unsigned char* table), {
    if (Module.frostmerePage) Module.frostmerePage.readKeys(HEAPU8.subarray(table, table + 256));
});
EM_JS(void, PageFeedSound, (), {
    if (Module.frostmereSound) Module.frostmereSound.pump();
});
EM_JS(void, PagePutFrame, (const uint32_t* pixels, int w, int h), {
    var P = Module.frostmereFrame || (Module.frostmereFrame = {});
    if (P.canvas != Module.canvas) {
        P.canvas = Module.canvas;
        P.context = P.canvas.getContext("2d");
        P.image = null;
    }
    // A view of the memory, made again only when the memory grew (its buffer is then another).
    if (!P.image || P.image.data.buffer != HEAPU8.buffer || P.at != pixels || P.image.width != w ||
        P.image.height != h) {
        P.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, w * h * 4), w, h);
        P.at = pixels;
    }
    P.context.putImageData(P.image, 0, 0);
});
EM_JS(void, PageShowMessage, (const char* text), {
    if (Module.frostmereSay) Module.frostmereSay(UTF8ToString(text));
});

int g_hides_seen = 0;

}  // namespace

namespace web {

void StartPage() {
    // The frame loop gives the browser its turn itself (web_frame.cpp); SDL's own extra yield
    // in every present would be a second one.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
    g_hides_seen = PageHides();
}

int64_t HiddenMs() {
    return static_cast<int64_t>(PageHiddenMs());
}

bool TakeHidden() {
    const int hides = PageHides();
    if (hides == g_hides_seen) return false;
    g_hides_seen = hides;
    return true;
}

void AddPageKeys(unsigned char table[256]) {
    PageKeys(table);
}

void FeedSound() {
    PageFeedSound();
}

void PutFrame(uint32_t* pixels, int width, int height) {
    const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (std::size_t i = 0; i < n; ++i) pixels[i] |= 0xFF000000u;
    PagePutFrame(pixels, width, height);
}

void ShowMessage(const std::string& text) {
    PageShowMessage(text.c_str());
}

}  // namespace web
