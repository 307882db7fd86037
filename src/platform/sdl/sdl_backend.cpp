// SPDX-License-Identifier: MIT
// The kit on SDL2: a window with a renderer, SDL_image, SDL_ttf with fontconfig, SDL_mixer.
#include "platform/sdl/sdl_backend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/backend.h"
#include "platform/comforts.h"
#include "platform/large_pages.h"
#include "platform/sdl/sdl_display.h"
#include "platform/sdl/sdl_frame_stats.h"
#include "platform/sdl/sdl_gamepad.h"
#include "platform/sdl/sdl_hold.h"
#include "platform/sdl/sdl_keyboard.h"
#include "platform/sdl/sdl_pacing.h"
#include "platform/sdl/sdl_renderer_choice.h"
#include "platform/sdl/sdl_text.h"
#include "platform/sdl/sdl_video.h"
#include "platform/sdl/sdl_window_mode.h"
#include "platform/sdl_audio/sdl_audio.h"
#include "platform/trace.h"
#include "platform/web/web_frame.h"
#include "platform/web/web_page.h"

namespace {

// Which renderer draws, as the first line of an SDL run's trace.
void TraceRenderer(const std::string& description) {
    if (!TraceActive("Renderer")) return;
    KitCall call;
    call.name = "Renderer";
    call.args = "\"" + description + "\"";
    call.target = "back";
    TraceRecord(std::move(call));
}

class SdlBackend;
SdlBackend* g_live = nullptr;  // the backend between Init and End, for the probes

// The X library ends the process with exit() when the display goes away, with the window
// still open; SDL's teardown from the exit handlers would then wait forever on the lost
// connection, spinning a core. A normal end has closed the window before exit.
void LeaveWithoutSdl() {
    if (!g_live) return;
    std::fprintf(stderr, "frostmere: the display went away\n");
    std::fflush(nullptr);
    std::_Exit(kExitNoDisplay);
}

class SdlBackend final : public Backend {
public:
    ~SdlBackend() override { End(); }

    int Init(const KitSettings& settings) override {
        End();
        quit_ = false;
        UseLargePages();
        StartRendererProbe();
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
            const std::string why = SDL_GetError();
            SDL_Quit();
            return NoDisplay(why);
        }
        sdl_ = true;
        if (OnUnaskedInvisibleDriver()) {
            const std::string driver = SDL_GetCurrentVideoDriver();
            End();
            return NoDisplay("SDL found only its " + driver + " video driver");
        }
        g_live = this;
        if constexpr (web::kPage) web::StartPage();
        if constexpr (!web::kPage) {
            static const bool leave_hooked = std::atexit(LeaveWithoutSdl) == 0;
            (void)leave_hooked;
        }
        if (!settings.log_output) SDL_LogSetAllPriority(SDL_NUM_LOG_PRIORITIES);
        // The loop goes on while another window has the focus.
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        IMG_Init(IMG_INIT_PNG);
        if (!video_.Open(settings)) {
            const std::string why = std::string("no window: ") + SDL_GetError();
            End();
            return NoDisplay(why);
        }
        TraceRenderer(video_.RendererDescription());
        window_mode_.Start(video_.Window(), settings);
        gamepads_.Open(settings.gamepad_mappings, settings.run_when_inactive);
        text_.Open();
        audio_.Open();  // no device: the game goes on silent
        start_ms_ = SDL_GetTicks64();
        if constexpr (web::kPage) hidden_at_start_ = web::HiddenMs();
        pacer_.Reset();
        stats_.Start();
        return 0;
    }

    void End() override {
        if (!sdl_) return;
        stats_.Finish(video_.RendererDescription());
        held_.Drop();
        gamepads_.Close();
        audio_.Close();  // cancels its decodes at once, then pictures stop after the one in hand
        video_.StopDecoding();
        text_.Close();
        video_.Close();
        audio_.AwaitClosed();
        IMG_Quit();
        SDL_Quit();
        sdl_ = false;
        g_live = nullptr;
    }

    void* WindowHandle() override { return video_.Window(); }

    void SetDrawTarget(int image) override { video_.SetDrawTarget(image); }

    int PumpMessages() override {
        SDL_Event e;
        while (sdl_ && SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT ||
                (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
                quit_ = true;
            } else if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) {
                video_.RebuildTextures(e.type == SDL_RENDER_DEVICE_RESET);
                text_.DropCache();
            }
            // A key pressed and let go before the next read is still seen by it.
            if (e.type == SDL_KEYDOWN && e.key.repeat == 0)
                MarkScanCode(e.key.keysym.scancode, taps_);
            window_mode_.Event(video_.Window(), e);
            gamepads_.Event(e);
        }
        audio_.ReleaseFinished();
        // Without a window there is nothing to run in.
        return quit_ || !video_.Window() ? 1 : 0;
    }

    void PresentFrame() override {
        if constexpr (!web::kPage) pacer_.Wait();
        video_.Present();
        pacer_.Shown();
        audio_.FramePresented();
        stats_.Presented();
        text_.EndFrame();
        // A page shows the frame only once the browser has control: it paces after presenting.
        if constexpr (web::kPage) {
            web::FeedSound();
            // The game's clock, for the page's tests: while paused, where the pause began.
            if (!KitPaused()) game_clock_ = static_cast<int32_t>(NowMs() - comforts::PausedMs());
            web::EndFrame(pacer_.Enabled(), game_clock_, KitPaused());
        }
    }

    void SetFramePacing(bool on) override { pacer_.SetEnabled(on); }
    void ClearDrawTarget() override { video_.Clear(); }
    int32_t NowMs() override {
        int64_t ms = static_cast<int64_t>(SDL_GetTicks64() - start_ms_);
        // A hidden page's time is no game's: its clock stands still from the moment it hid.
        if constexpr (web::kPage) ms -= web::HiddenMs() - hidden_at_start_;
        return static_cast<int32_t>(ms);
    }

    int LoadImage(const std::string& path) override { return video_.LoadImage(path); }
    int LoadImageGrid(const std::string& path, int count, int columns, int rows, int cell_w,
                      int cell_h, int* handles) override {
        return video_.LoadImageGrid(path, count, columns, rows, cell_w, cell_h, handles);
    }
    void DecodeImageSoon(int image) override { video_.DecodeSoon(image); }
    int MakeOffscreenImage(int width, int height, bool alpha) override {
        return video_.MakeOffscreenImage(width, height, alpha);
    }
    void DrawImage(int x, int y, int image, bool transparent) override {
        video_.DrawImage(x, y, image, transparent);
    }
    void DrawImageStretched(float x1, float y1, float x2, float y2, int image,
                            bool transparent) override {
        video_.DrawImageStretched(x1, y1, x2, y2, image, transparent);
    }
    void DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, unsigned colour,
                      bool filled) override {
        video_.DrawTriangle(x1, y1, x2, y2, x3, y3, colour, filled);
    }
    void DrawCircle(int x, int y, int radius, unsigned colour, bool filled,
                    int thickness) override {
        video_.DrawCircle(x, y, radius, colour, filled, thickness);
    }
    void SetBlend(BlendMode mode, int opacity) override { video_.SetBlend(mode, opacity); }
    void SetDrawBrightness(int r, int g, int b) override { video_.SetBrightness(r, g, b); }

    int CreateFont(const std::string& face, int size, int thickness, int) override {
        return text_.CreateFont(face, size, thickness);
    }
    void DrawText(int x, int y, unsigned colour, int font, const std::string& text) override {
        text_.Draw(x, y, colour, font, text);
    }

    int LoadSound(const std::string& path, int buffers) override {
        return audio_.LoadSound(path, buffers);
    }
    int LoadMusic(const std::string& path) override { return audio_.LoadMusic(path); }
    void PlaySound(int sound, PlayType type, bool from_start) override {
        audio_.Play(sound, type, from_start);
    }
    int IsSoundPlaying(int sound) override { return audio_.IsPlaying(sound); }
    void StopSound(int sound) override { audio_.Stop(sound); }
    void SetSoundPosition(int position, int sound) override { audio_.SetPosition(position, sound); }
    void PlaySoundFile(const std::string& path, PlayType type) override {
        audio_.PlayFile(path, type);
    }

    void ReadKeyboard(unsigned char table[256]) override {
        int count = 0;
        const Uint8* state = sdl_ ? SDL_GetKeyboardState(&count) : nullptr;
        FillScanCodeTable(state, count, table);
        for (int k = 0; k < 256; ++k) table[k] |= taps_[k];
        std::memset(taps_, 0, sizeof taps_);
        gamepads_.AddKeys(table);
        window_mode_.Mask(table);
        if constexpr (web::kPage) web::AddPageKeys(table);
    }

    void ShowMessageBox(void* owner, const std::string& text, const std::string& caption) override {
        // Tests and headless runs must not wait for a click.
        if (std::getenv("FROSTMERE_NO_MESSAGE_BOX") ||
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(),
                                     static_cast<SDL_Window*>(owner)) != 0)
            std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    }

    // SDL forks xdg-open with the address as its one argument; no shell sees it.
    void OpenUrl(const std::string& url) override { SDL_OpenURL(url.c_str()); }

    void HoldFrame() override { held_.Capture(video_.Renderer()); }
    void DrawHeldFrame() override {
        video_.DrawOnScreenBySdl([&](SDL_Renderer* r) { held_.Draw(r); });
    }
    void PauseSound(bool paused) override { audio_.Pause(paused); }
    bool TakeFocusLost() override { return window_mode_.TakeFocusLost(); }
    bool TakePageHidden() override {
        if constexpr (web::kPage) return web::TakeHidden();
        return false;
    }
    bool Fullscreen() override { return window_mode_.Fullscreen(); }
    void SetFullscreen(bool on) override { window_mode_.Set(video_.Window(), on); }
    void WindowSize(int* width, int* height) override { window_mode_.WindowedSize(width, height); }
    void SetLevels(const SoundLevels& levels) override { audio_.SetLevels(levels); }
    // A page's sound waits for the player's first touch; it is not missing before it.
    bool SoundDevice() override { return web::kPage || audio_.IsOpen(); }
    void MarkAsMusic(int sound) override { audio_.MarkAsMusic(sound); }
    void SetSoundPan(int sound, int pan) override { audio_.SetPan(sound, pan); }

    int FileSoundsHeld() const { return audio_.FileSoundsHeld(); }
    int CachedTextLines() const { return static_cast<int>(text_.CachedLines()); }
    int SoundsDecoding() const { return audio_.SoundsDecoding(); }
    int GamepadCount() const { return gamepads_.Count(); }
    int PicturesDecoding() const { return video_.PicturesDecoding(); }
    void SyncPixels() { video_.SyncPixels(); }

private:
    bool sdl_ = false;
    bool quit_ = false;
    uint64_t start_ms_ = 0;
    int64_t hidden_at_start_ = 0;
    int32_t game_clock_ = 0;
    SdlVideo video_;
    SdlText text_{video_};
    SdlAudio audio_;
    FramePacer pacer_;
    FrameStats stats_;
    WindowMode window_mode_;
    Gamepads gamepads_;
    HeldFrame held_;
    unsigned char taps_[256]{};  // keys pressed since the last read
};

}  // namespace

std::unique_ptr<Backend> MakeSdlBackend() {
    return std::make_unique<SdlBackend>();
}

namespace sdl_probe {
int FileSoundsHeld() {
    return g_live ? g_live->FileSoundsHeld() : 0;
}
int CachedTextLines() {
    return g_live ? g_live->CachedTextLines() : 0;
}
int SoundsDecoding() {
    return g_live ? g_live->SoundsDecoding() : 0;
}
int PicturesDecoding() {
    return g_live ? g_live->PicturesDecoding() : 0;
}
int Gamepads() {
    return g_live ? g_live->GamepadCount() : 0;
}
void SyncPixels() {
    if (g_live) g_live->SyncPixels();
}
}  // namespace sdl_probe
