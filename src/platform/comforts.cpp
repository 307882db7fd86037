// SPDX-License-Identifier: MIT
// Pause, mute and volume in the kit's front, so that every backend has them and the game's
// rules never see them: a pause is time that NowMs leaves out.
#include "platform/comforts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/backend.h"
#include "platform/keys.h"
#include "platform/kit.h"
#include "platform/kit_internal.h"
#include "platform/stop_signals.h"
#include "platform/web/web_frame.h"

namespace {

constexpr int kNoticeFrames = 90;  // a second and a half at 60 frames a second
// Esc quits only when held this long (0.6 s); counted in frames, never read from the clock, so
// that a recording's clock reads are the same whoever holds what.
constexpr int kQuitHoldFrames = 36;
constexpr const char* kFace = "ＭＳ 明朝";

struct State {
    bool pause_allowed = false;
    bool pause_on_focus_loss = false;
    bool pause_asked = false;
    bool paused = false;
    int quit = 0;
    int64_t paused_ms = 0;
    unsigned char previous[256]{};
    int music = 100, effects = 100;
    bool muted = false;
    int notice_frames = 0;
    int esc_frames = 0;  // frames Esc (or a pad's Back) has been held
    int font_big = -1, font_small = -1;
    Backend* backend = nullptr;
};

State& St() {
    static State state;
    return state;
}

bool Pressed(const unsigned char* table, int code) {
    return table[code] != 0 && St().previous[code] == 0;
}

void PushLevels() {
    State& s = St();
    if (!s.backend) return;
    SoundLevels levels;
    levels.music = s.music * 128 / 100;
    levels.effects = s.effects * 128 / 100;
    levels.muted = s.muted;
    s.backend->SetLevels(levels);
}

// One read of Esc: held long enough it quits; true when a shorter hold has just ended (a tap).
bool EscRead(bool down) {
    State& s = St();
    if (down) {
        if (++s.esc_frames >= kQuitHoldFrames) s.quit = 1;
        return false;
    }
    const bool tap = s.esc_frames > 0 && s.quit == 0;
    s.esc_frames = 0;
    return tap;
}

void ToggleMute() {
    St().muted = !St().muted;
    St().notice_frames = kNoticeFrames;
    PushLevels();
}

// IPA Mincho is fixed pitch: half an em for ASCII, a whole one for kana and kanji.
int TextWidth(const char* text, int size) {
    int width = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p < 0x80)
            width += size / 2;
        else if ((*p & 0xC0) != 0x80)
            width += size;
    }
    return width;
}

void Fonts() {
    State& s = St();
    if (s.font_big < 0) s.font_big = CreateFontToHandle(kFace, 44, 4);
    if (s.font_small < 0) s.font_small = CreateFontToHandle(kFace, 20, 2);
}

void DarkBox(int x1, int y1, int x2, int y2, int opacity) {
    SetBlend(BlendMode::alpha, opacity);
    DrawTriangle(x1, y1, x2, y1, x1, y2, 0, true);
    DrawTriangle(x2, y1, x2, y2, x1, y2, 0, true);
    SetBlend(BlendMode::none, 255);
}

void DrawNotice() {
    State& s = St();
    Fonts();
    const char* text = s.muted ? "Sound off / 消音" : "Sound on / 音あり";
    const int w = TextWidth(text, 20);
    DarkBox(800 - w - 24, 6, 794, 38, 170);
    DrawTextFormatted(800 - w - 14, 12, MakeColor(255, 255, 255), s.font_small, "%s", text);
}

// While Esc is held: a ring in the bottom left corner fills, one slice a frame, until it quits.
void DrawQuitRing() {
    State& s = St();
    Fonts();
    const char* text = "Hold Esc to quit / 長押しで終了";
    DarkBox(6, 552, 62 + TextWidth(text, 20), 594, 170);
    const unsigned white = MakeColor(255, 255, 255);
    constexpr int kX = 30, kY = 573, kRadius = 13;
    constexpr double kTurn = 6.283185307179586;
    auto at = [](int slice, int* x, int* y) {
        const double a = kTurn * slice / kQuitHoldFrames - kTurn / 4;
        *x = kX + static_cast<int>(std::lround(kRadius * std::cos(a)));
        *y = kY + static_cast<int>(std::lround(kRadius * std::sin(a)));
    };
    SetBlend(BlendMode::alpha, 255);
    for (int i = 0; i < std::min(s.esc_frames, kQuitHoldFrames); ++i) {
        int x1, y1, x2, y2;
        at(i, &x1, &y1);
        at(i + 1, &x2, &y2);
        DrawTriangle(kX, kY, x1, y1, x2, y2, white, true);
    }
    SetBlend(BlendMode::none, 255);
    DrawCircle(kX, kY, kRadius + 2, white, false, 2);
    DrawTextFormatted(56, 563, white, s.font_small, "%s", text);
}

void DrawPauseScreen(Backend* b) {
    State& s = St();
    Fonts();
    SetDrawTarget(kBackBuffer);
    SetDrawBrightness(255, 255, 255);
    b->DrawHeldFrame();
    DarkBox(0, 0, 800, 600, 150);
    const char* title = "Paused / 一時停止";
    // A page has nothing to quit to; its pause button sends P.
    const char* keys = web::kPage ? "P, Pause, Start or the pause button: resume"
                                  : "P, Esc or Start: resume   Esc (hold): quit";
    const unsigned white = MakeColor(255, 255, 255);
    DrawTextFormatted(400 - TextWidth(title, 44) / 2, 250, white, s.font_big, "%s", title);
    DrawTextFormatted(400 - TextWidth(keys, 20) / 2, 320, white, s.font_small, "%s", keys);
    if (s.notice_frames > 0) {
        --s.notice_frames;
        DrawNotice();
    }
    if (s.esc_frames > 0) DrawQuitRing();
}

}  // namespace

namespace comforts {

void Start(Backend* backend) {
    State& s = St();
    s.backend = backend;
    s.pause_allowed = s.pause_asked = s.paused = false;
    s.quit = 0;
    s.esc_frames = 0;
    s.paused_ms = 0;
    std::memset(s.previous, 0, sizeof s.previous);
    s.notice_frames = 0;
    s.font_big = s.font_small = -1;
    PushLevels();
}

void End() {
    St().backend = nullptr;
    St().paused = false;
}

void LiveKeys(const unsigned char table[256]) {
    State& s = St();
    if (Pressed(table, key::p) || Pressed(table, key::pause)) s.pause_asked = true;
    if (Pressed(table, key::m)) ToggleMute();
    // A tap of Esc pauses a game (BeforePresent knows whether one may pause now).
    if (EscRead(table[key::escape] != 0)) s.pause_asked = true;
    std::memcpy(s.previous, table, sizeof s.previous);
}

bool BeforePresent(Backend* backend) {
    State& s = St();
    const bool focus_lost = backend->TakeFocusLost();
    const bool hidden = backend->TakePageHidden();
    const bool pause =
        s.pause_allowed && (s.pause_asked || hidden || (s.pause_on_focus_loss && focus_lost));
    s.pause_asked = false;
    if (s.notice_frames > 0 || s.esc_frames > 0) {
        KitSaveDrawState();
        SetDrawTarget(kBackBuffer);
        if (s.notice_frames > 0) {
            --s.notice_frames;
            DrawNotice();
        }
        if (s.esc_frames > 0) DrawQuitRing();
        KitRestoreDrawState();
    }
    if (pause) backend->HoldFrame();
    return pause;
}

void Pause(Backend* b) {
    State& s = St();
    s.paused = true;
    b->PauseSound(true);
    KitSaveDrawState();
    const int32_t start = b->NowMs();
    unsigned char keys[256];
    for (;;) {
        if (b->PumpMessages() != 0 || StopSignal() != 0) {
            s.quit = 1;
            break;
        }
        b->ReadKeyboard(keys);
        bool resume = Pressed(keys, key::p) || Pressed(keys, key::pause);
        if (Pressed(keys, key::m)) ToggleMute();
        std::memcpy(s.previous, keys, sizeof s.previous);
        // Tapped, Esc resumes as it paused; held, it quits from here too.
        if (EscRead(keys[key::escape] != 0)) resume = true;
        if (s.quit != 0) break;
        if (resume) break;
        DrawPauseScreen(b);
        b->PresentFrame();
        b->ClearDrawTarget();
    }
    s.paused_ms += b->NowMs() - start;
    KitRestoreDrawState();
    b->PauseSound(false);
    s.paused = false;
}

int64_t PausedMs() {
    return St().paused_ms;
}

int QuitAsked() {
    return St().quit;
}

}  // namespace comforts

void SetPauseAllowed(bool allowed) {
    St().pause_allowed = allowed;
}
void SetPauseOnFocusLoss(bool on) {
    St().pause_on_focus_loss = on;
}
bool KitPaused() {
    return St().paused;
}
void SetVolumes(int music, int effects) {
    St().music = std::clamp(music, 0, 100);
    St().effects = std::clamp(effects, 0, 100);
    PushLevels();
}
void SetMute(bool muted) {
    St().muted = muted;
    PushLevels();
}
bool KitMuted() {
    return St().muted;
}
