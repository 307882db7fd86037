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

void ShowMessage(const std::string& text) {
    PageShowMessage(text.c_str());
}

}  // namespace web
