// SPDX-License-Identifier: MIT
// The compositor redraws only what changed since the last frame: a frame drawn after others must
// come out exactly as the same frame drawn on a fresh screen, whatever changed in between.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/kit.h"
#include "platform/sdl/sdl_backend.h"
#include "sdl_test_drivers.h"
#include "sdl_test_media.h"

namespace {

uint32_t Argb(int a, int r, int g, int b) {
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 |
           static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

std::map<std::string, AssetBytes> Pictures() {
    // A full-screen frame with an opening, as the game's interface has.
    auto frame = [](int x, int y) {
        const bool opening = x >= 30 && x < 330 && y >= 70 && y < 270;
        return opening ? Argb(0, 0, 0, 0) : Argb(x % 3 ? 255 : 120, x % 256, y % 256, 90);
    };
    auto blob = [](int x, int y) {
        const int d = (x - 20) * (x - 20) + (y - 20) * (y - 20);
        return Argb(d < 100 ? 255 : d < 400 ? 400 - d / 2 : 0, 200, x * 6, y * 6);
    };
    auto ground = [](int x, int y) { return Argb(255, (x * 7) % 256, (y * 5) % 256, 40); };
    return {{"frame.png", media::Png(800, 600, frame)},
            {"blob.png", media::Png(40, 40, blob)},
            {"ground.png", media::Png(300, 200, ground)}};
}

// What changes from frame to frame.
struct Frame {
    int blob_x = 10, blob_y = 10;  // on the field
    int mark_x = 5;                // on the small target
    int field_opacity = 255;       // the field's draw onto the screen
    bool extra = false;            // one more draw onto the screen
    bool triangle = false;         // a shape SDL draws over the composed screen
    int triangle_dx = 0;           // moved right by this
    bool triangle_last = false;    // drawn after the text: nothing composed follows it
    const char* score = "01234";   // text over the frame, beside what changes every frame
    bool small = true;             // the small target drawn again
    // After the frame is shown, one more picture drawn over the field without a clear, with
    // the field drawn again first or not.
    enum class Then { nothing, draw, field_then_draw } then = Then::nothing;
};

struct Handles {
    int frame, blob, ground, field, small, font;
};

Handles Load() {
    Handles h{LoadImageFile("frame.png"),        LoadImageFile("blob.png"),
              LoadImageFile("ground.png"),       MakeOffscreenImage(300, 200, false),
              MakeOffscreenImage(60, 40, false), CreateFontToHandle("ＭＳ 明朝", 40, 3)};
    EXPECT_GE(h.frame, 0);
    EXPECT_GE(h.field, 0);
    EXPECT_GE(h.font, 0);
    return h;
}

void DrawField(const Handles& h, int blob_x, int blob_y) {
    SetDrawTarget(h.field);
    DrawImage(0, 0, h.ground, false);
    SetBlend(BlendMode::alpha, 180);
    DrawImage(blob_x, blob_y, h.blob, true);
    SetBlend(BlendMode::none, 255);
}

void DrawSmall(const Handles& h, int mark_x) {
    SetDrawTarget(h.small);
    ClearDrawTarget();
    DrawImage(mark_x, 0, h.blob, true);
}

std::vector<uint32_t> ReadScreen() {
    sdl_probe::SyncPixels();
    std::vector<uint32_t> px(800 * 600);
    EXPECT_EQ(SDL_RenderReadPixels(SDL_GetRenderer(static_cast<SDL_Window*>(KitWindowHandle())),
                                   nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), 800 * 4),
              0);
    return px;
}

// One frame as the game draws one: off-screen images first, then the screen; returns the screen.
std::vector<uint32_t> Draw(const Handles& h, const Frame& f) {
    DrawField(h, f.blob_x, f.blob_y);
    if (f.small) DrawSmall(h, f.mark_x);
    SetDrawTarget(kBackBuffer);
    ClearDrawTarget();
    DrawImage(20, 60, h.blob, true);  // under the field: hidden where the field is
    SetBlend(f.field_opacity == 255 ? BlendMode::none : BlendMode::alpha, f.field_opacity);
    DrawImage(30, 70, h.field, false);
    SetBlend(BlendMode::none, 255);
    DrawImage(0, 0, h.frame, true);
    DrawImage(600, 400, h.small, false);
    if (f.extra) DrawImage(700, 20, h.blob, true);
    const auto triangle = [&] {
        const int dx = f.triangle_dx;
        DrawTriangle(100 + dx, 100, 200 + dx, 120, 150 + dx, 250, MakeColor(255, 0, 0), true);
    };
    if (f.triangle && !f.triangle_last) triangle();
    DrawTextFormatted(680, 520, MakeColor(231, 202, 75), h.font, "%s", f.score);
    if (f.triangle && f.triangle_last) triangle();
    if (f.then == Frame::Then::nothing) {
        std::vector<uint32_t> px = ReadScreen();
        PresentFrame();
        return px;
    }
    PresentFrame();
    if (f.then == Frame::Then::field_then_draw) {
        DrawField(h, f.blob_x + 40, f.blob_y);
        SetDrawTarget(kBackBuffer);
    }
    // Over where the field's blob was and is.
    DrawImage(30 + f.blob_x + 20, 70 + f.blob_y, h.blob, true);
    std::vector<uint32_t> px = ReadScreen();
    PresentFrame();
    return px;
}

class ComposeFrames : public ::testing::Test {
protected:
    void SetUp() override {
        ChooseHeadlessDrivers();
        SetAssetSource(std::make_unique<media::MemorySource>(Pictures()));
        PrepareSdlKit();
        ASSERT_EQ(KitInit(), 0) << SDL_GetError();
        h_ = Load();
    }
    void TearDown() override {
        KitEnd();
        SetAssetSource(nullptr);
    }
    // The frame drawn on a screen that has shown nothing yet.
    std::vector<uint32_t> Fresh(const Frame& f) {
        KitEnd();
        EXPECT_EQ(KitInit(), 0);
        h_ = Load();
        if (!f.small) DrawSmall(h_, f.mark_x);  // as the frames before left it
        return Draw(h_, f);
    }
    Handles h_{};
};

TEST_F(ComposeFrames, EachFrameAsIfDrawnAlone) {
    struct Step {
        const char* what;
        Frame frame;
    };
    const Step steps[] = {
        {"first frame", {}},
        {"a print moved on the field", {.blob_x = 200, .blob_y = 120}},
        {"nothing changed", {.blob_x = 200, .blob_y = 120}},
        {"both targets changed", {.blob_x = 90, .mark_x = 20}},
        {"only the small target changed", {.blob_x = 90, .mark_x = 30}},
        {"one more draw", {.blob_x = 90, .mark_x = 30, .extra = true}},
        {"one draw fewer", {.blob_x = 90, .mark_x = 30}},
        {"the field faded", {.blob_x = 90, .mark_x = 30, .field_opacity = 100}},
        {"a shape by SDL", {.blob_x = 60, .mark_x = 30, .triangle = true}},
        {"and gone again", {.blob_x = 61, .mark_x = 30}},
        {"the text changed", {.blob_x = 61, .mark_x = 30, .score = "01240"}},
        {"to a shorter one", {.blob_x = 61, .mark_x = 30, .score = "7"}},
        {"and only the text", {.blob_x = 61, .mark_x = 30, .score = "77777"}},
        // Only the field changes: SDL takes it from the field's own canvas. A draw after the
        // frame without a clear comes once the screen has been redrawn whole again.
        {"only the field changed", {.blob_x = 150, .mark_x = 30, .score = "77777", .small = false}},
        {"and again", {.blob_x = 160, .mark_x = 30, .score = "77777", .small = false}},
        {"then drawn on after the field changed",
         {.blob_x = 170,
          .mark_x = 30,
          .score = "77777",
          .small = false,
          .then = Frame::Then::field_then_draw}},
        {"the field changed once more",
         {.blob_x = 180, .mark_x = 30, .score = "77777", .small = false}},
        {"and again", {.blob_x = 190, .mark_x = 30, .score = "77777", .small = false}},
        {"then drawn on",
         {.blob_x = 200,
          .mark_x = 30,
          .score = "77777",
          .small = false,
          .then = Frame::Then::draw}},
        {"a shape by SDL after it",
         {.blob_x = 190, .mark_x = 30, .triangle = true, .small = false}},
        {"and the text over it again", {.blob_x = 220, .mark_x = 30, .score = "1", .small = false}},
        // SDL's back buffer keeps its pixels between frames; a shape SDL drew goes with the
        // next frame although nothing composed changed there.
        {"a shape by SDL beside the field",
         {.blob_x = 230,
          .mark_x = 30,
          .triangle = true,
          .triangle_dx = 500,
          .triangle_last = true,
          .score = "1",
          .small = false}},
        {"and gone again", {.blob_x = 240, .mark_x = 30, .score = "1", .small = false}},
    };
    std::vector<std::vector<uint32_t>> running;
    for (const Step& s : steps) running.push_back(Draw(h_, s.frame));
    for (size_t i = 0; i < std::size(steps); ++i) {
        const std::vector<uint32_t> alone = Fresh(steps[i].frame);
        size_t differ = 0, first = 0;
        for (size_t p = 0; p < alone.size(); ++p)
            if (alone[p] != running[i][p] && differ++ == 0) first = p;
        EXPECT_EQ(differ, 0u) << steps[i].what << ": first at " << first % 800 << ","
                              << first / 800;
    }
    // The frames are no blank: the field and the frame landed.
    EXPECT_NE(running[0][80 * 800 + 40], running[0][5 * 800 + 5]);
}

TEST_F(ComposeFrames, AWindowResizedGetsAWholeFrame) {
    // A new size gives SDL a new back buffer, black: what it kept from the frame before is gone.
    KitEnd();
    SetWindowResizable(true, true);
    ASSERT_EQ(KitInit(), 0);
    h_ = Load();
    Draw(h_, {});
    SDL_SetWindowSize(static_cast<SDL_Window*>(KitWindowHandle()), 1000, 600);
    SDL_PumpEvents();
    const Frame next{.blob_x = 40};
    const std::vector<uint32_t> resized = Draw(h_, next);
    const std::vector<uint32_t> alone = Fresh(next);
    SetWindowResizable(false, false);
    size_t differ = 0;
    for (size_t p = 0; p < alone.size(); ++p) differ += alone[p] != resized[p];
    EXPECT_EQ(differ, 0u);
}

}  // namespace
