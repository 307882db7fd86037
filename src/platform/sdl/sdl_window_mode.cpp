// SPDX-License-Identifier: MIT
#include "platform/sdl/sdl_window_mode.h"

#include "platform/sdl/sdl_keyboard.h"

void WindowMode::Start(SDL_Window* window, const KitSettings& settings) {
    width_ = settings.window_width > 0 ? settings.window_width : settings.width;
    height_ = settings.window_height > 0 ? settings.window_height : settings.height;
    fullscreen_ = false;
    focus_lost_ = enter_taken_ = false;
    restoring_ = 0;
    if (!window) return;
    if (width_ != settings.width || height_ != settings.height) {
        SDL_SetWindowSize(window, width_, height_);
        SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    if (settings.fullscreen) Toggle(window);
}

void WindowMode::Toggle(SDL_Window* window) {
    if (!window) return;
    const bool want = !fullscreen_;
    if (SDL_SetWindowFullscreen(window, want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
    fullscreen_ = want;
    if (want) return;
    // Without a window manager the X server leaves SDL believing the window is still the
    // screen's size: the picture was drawn for it and cropped, and that size was saved. The
    // window's own size is set again, and so are the screen-sized reports that may follow.
    restoring_ = kRestoreTries;
    SDL_SetWindowSize(window, width_, height_);
}

void WindowMode::Event(SDL_Window* window, const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN && e.key.repeat == 0) {
        const SDL_Scancode code = e.key.keysym.scancode;
        const bool enter = code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
        if (enter && (e.key.keysym.mod & KMOD_ALT) != 0) {
            enter_taken_ = true;
            Toggle(window);
        } else if (code == SDL_SCANCODE_F11) {
            Toggle(window);
        }
    } else if (e.type == SDL_WINDOWEVENT) {
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focus_lost_ = true;
        // A fullscreen window's size is the screen's, not the one to come back to.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !fullscreen_ && window &&
            (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) == 0) {
            const bool windowed_size = e.window.data1 == width_ && e.window.data2 == height_;
            if (restoring_ > 0 && !windowed_size) {
                --restoring_;
                SDL_SetWindowSize(window, width_, height_);
                return;
            }
            restoring_ = 0;
            width_ = e.window.data1;
            height_ = e.window.data2;
        }
    }
}

void WindowMode::Mask(unsigned char table[256]) {
    MaskWindowKeys(table, enter_taken_);
}

bool WindowMode::TakeFocusLost() {
    const bool lost = focus_lost_;
    focus_lost_ = false;
    return lost;
}
