// SPDX-License-Identifier: MIT
// The window's own comforts: F11 and Alt+Enter toggle desktop fullscreen (the letterboxed
// picture stays 800 x 600), the windowed size is kept for the next start, and a lost focus is
// reported once.
#pragma once

#include <SDL2/SDL.h>

#include "platform/backend.h"

class WindowMode {
public:
    // The size and mode the settings ask for, on a window just made.
    void Start(SDL_Window* window, const KitSettings& settings);
    void Event(SDL_Window* window, const SDL_Event& event);
    // Hides from the game the keys the window took (sdl_keyboard.h).
    void Mask(unsigned char table[256]);
    bool Fullscreen() const { return fullscreen_; }
    void WindowedSize(int* width, int* height) const {
        *width = width_;
        *height = height_;
    }
    bool TakeFocusLost();
    // Fullscreen or windowed, whichever it is now.
    void Set(SDL_Window* window, bool fullscreen) {
        if (fullscreen != fullscreen_) Toggle(window);
    }

private:
    void Toggle(SDL_Window* window);

    bool fullscreen_ = false;
    bool focus_lost_ = false;
    bool enter_taken_ = false;
    int width_ = 0, height_ = 0;
    // Just back from fullscreen: how many more size reports that are not the windowed size are
    // taken for the screen's and answered with the windowed size again.
    static constexpr int kRestoreTries = 3;
    int restoring_ = 0;
};
