// SPDX-License-Identifier: MIT
// What a kit backend provides. kit.cpp owns the shared parts (settings, clamping, tracing,
// formatting, the random generator) and hands the rest to exactly one backend.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/kit.h"

struct KitSettings {
    bool log_output = true;
    bool windowed = true;
    int width = 800;
    int height = 600;
    int colour_bits = 32;
    int refresh_rate = 60;
    int icon_id = 0;
    std::string title;
    bool resizable = false;
    bool scale_on_resize = false;
    std::string archive_extension;
    std::string archive_key;
    bool run_when_inactive = false;
    bool fullscreen = false;
    int window_width = 0;  // 0: width x height
    int window_height = 0;
    std::string gamepad_mappings;  // a gamecontrollerdb.txt, read when it exists
};

// The levels the mixer plays at, each 0..128 (SDL_mixer's scale); muted plays nothing.
struct SoundLevels {
    int music = 128;
    int effects = 128;
    bool muted = false;
};

class Backend {
public:
    virtual ~Backend() = default;

    virtual int Init(const KitSettings& settings) = 0;
    virtual void End() = 0;
    virtual void* WindowHandle() = 0;

    virtual void SetDrawTarget(int image) = 0;
    virtual int PumpMessages() = 0;
    virtual void PresentFrame() = 0;
    virtual void SetFramePacing(bool on) = 0;
    virtual void ClearDrawTarget() = 0;
    virtual int32_t NowMs() = 0;

    // Handles passed in are never -1: kit.cpp filters those out.
    virtual int LoadImage(const std::string& path) = 0;
    virtual int LoadImageGrid(const std::string& path, int count, int columns, int rows, int cell_w,
                              int cell_h, int* handles) = 0;
    virtual int MakeOffscreenImage(int width, int height, bool alpha) = 0;
    // Backends that decode pictures lazily take the hint; the others have nothing to do.
    virtual void DecodeImageSoon(int /*image*/) {}
    virtual void DrawImage(int x, int y, int image, bool transparent) = 0;
    virtual void DrawImageStretched(float x1, float y1, float x2, float y2, int image,
                                    bool transparent) = 0;
    virtual void DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, unsigned colour,
                              bool filled) = 0;
    virtual void DrawCircle(int x, int y, int radius, unsigned colour, bool filled,
                            int thickness) = 0;
    // Values arrive already clamped to 0..255.
    virtual void SetBlend(BlendMode mode, int opacity) = 0;
    virtual void SetDrawBrightness(int r, int g, int b) = 0;

    virtual int CreateFont(const std::string& face, int size, int thickness, int font_type) = 0;
    virtual void DrawText(int x, int y, unsigned colour, int font, const std::string& text) = 0;

    virtual int LoadSound(const std::string& path, int buffers) = 0;
    virtual int LoadMusic(const std::string& path) = 0;
    virtual void PlaySound(int sound, PlayType type, bool from_start) = 0;
    virtual int IsSoundPlaying(int sound) = 0;
    virtual void StopSound(int sound) = 0;
    virtual void SetSoundPosition(int position, int sound) = 0;
    virtual void PlaySoundFile(const std::string& path, PlayType type) = 0;

    virtual void ReadKeyboard(unsigned char table[256]) = 0;
    virtual void ShowMessageBox(void* owner, const std::string& text,
                                const std::string& caption) = 0;
    virtual void OpenUrl(const std::string& url) = 0;

    // Comforts; a backend without a window or a mixer keeps these defaults.
    virtual void HoldFrame() {}       // keeps the back buffer as it is now (before a pause)
    virtual void DrawHeldFrame() {}   // draws it onto the back buffer
    virtual void PauseSound(bool) {}  // every sound and music stream stops where it is
    virtual bool TakeFocusLost() { return false; }  // true once after the window lost the focus
    // True once after the page was hidden: a game pauses then, whatever the settings say.
    virtual bool TakePageHidden() { return false; }
    virtual bool Fullscreen() { return false; }
    virtual void SetFullscreen(bool) {}
    virtual void WindowSize(int* width, int* height) {
        *width = 0;
        *height = 0;
    }
    virtual void SetLevels(const SoundLevels&) {}
    // False when no audio device opened: every sound loads as -1 and nothing is heard.
    virtual bool SoundDevice() { return true; }
    virtual void MarkAsMusic(int) {}
    virtual void SetSoundPan(int, int) {}
};

std::unique_ptr<Backend> MakeHeadlessBackend();
std::unique_ptr<Backend> MakeSdlBackend();
// The SDL renderer in use, or the one a window would get here (sdl_renderer_choice.cpp).
std::string DescribeRenderer();
