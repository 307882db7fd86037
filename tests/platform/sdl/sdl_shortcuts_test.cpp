// SPDX-License-Identifier: MIT
// The SDL video shortcuts (taken when the compositor is off) (draws skipped off the target or fully
// faded, pictures drawn piece by piece, stretched pictures kept) must leave every pixel as drawing
// without them does.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/kit.h"
#include "platform/sdl/sdl_pieces.h"
#include "platform/sdl/sdl_video.h"
#include "sdl_test_drivers.h"
#include "sdl_test_media.h"

namespace {

const bool kDrivers = ChooseHeadlessDrivers();

uint32_t Argb(int a, int r, int g, int b) {
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 |
           static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

// A UI-like picture: an opaque frame, a see-through window with a coloured (invisible) inside,
// a band of every alpha, and speckles too small to be pieces of their own.
uint32_t Frame(int x, int y) {
    const int r = (x * 5) % 256, g = (y * 3) % 256, b = (x + y) % 256;
    if (y >= 100 && y < 112) return Argb((x * 7 + y) % 256, r, g, b);
    if (x >= 40 && x < 150 && y >= 30 && y < 90) return Argb((x + y) % 9 ? 0 : 200, r, 200, b);
    return Argb(255, r, g, b);
}

// Four 30 x 30 cells of soft prints with clear margins.
uint32_t Cells(int x, int y) {
    const int cx = x % 30, cell = x / 30;
    const int d = (cx - 15) * (cx - 15) + (y - 15) * (y - 15);
    if (d > 100 + cell * 20) return Argb(0, 90, 10, 10);
    return Argb(40 + (d * 2 + cell * 30) % 200, 20 * cell, 100, 255 - d);
}

uint32_t Blob(int x, int y) {
    const int d = (x - 32) * (x - 32) + (y - 32) * (y - 32);
    return Argb(d < 400 ? 255 : d < 900 ? 900 - d / 4 : 0, x * 4, 255 - y * 4, 128);
}

uint32_t Back(int x, int y) {
    return Argb(255, (x * 13) % 256, (y * 7) % 256, (x * y) % 256);
}

std::map<std::string, AssetBytes> Pictures() {
    return {{"frame.png", media::Png(200, 150, Frame)},
            {"cells.png", media::Png(120, 30, Cells)},
            {"blob.png", media::Png(64, 64, Blob)},
            {"back.png", media::Png(160, 120, Back)}};
}

// Every kind of draw the game makes, onto a target of 160 x 120, then that target and the frame
// onto the screen; returns the target's pixels and the screen's.
std::vector<uint32_t> DrawScene(bool target_alpha) {
    const int frame = LoadImageFile("frame.png");
    const int blob = LoadImageFile("blob.png");
    const int back = LoadImageFile("back.png");
    int cells[4] = {-1, -1, -1, -1};
    EXPECT_EQ(LoadImageGrid("cells.png", 4, 4, 1, 30, 30, cells), 0);
    const int target = MakeOffscreenImage(160, 120, target_alpha);
    EXPECT_GE(frame, 0);
    EXPECT_GE(target, 0);

    SetDrawTarget(target);
    ClearDrawTarget();
    if (!target_alpha) DrawImage(0, 0, back, false);
    SetBlend(BlendMode::none, 255);
    DrawImage(-50, -20, frame, true);
    SetBlend(BlendMode::alpha, 128);
    DrawImage(30, 40, frame, true);
    SetDrawBrightness(200, 150, 100);
    SetBlend(BlendMode::alpha, 255);
    DrawImage(100, 90, frame, true);
    SetBlend(BlendMode::none, 255);
    DrawImage(-150, 70, frame, true);
    SetDrawBrightness(255, 255, 255);
    // Prints at every alpha, inside, across each edge and wholly outside.
    const int at[][2] = {{10, 10}, {-20, 40}, {145, 100}, {60, -25}, {70, 110},
                         {-30, 0}, {160, 50}, {40, 120},  {50, -30}, {-29, -29}};
    const int alphas[] = {0, 1, 77, 254, 255};
    int n = 0;
    for (const auto& p : at)
        for (int alpha : alphas) {
            SetBlend(BlendMode::alpha, alpha);
            DrawImage(p[0] + n % 7, p[1] + n % 5, cells[n % 4], true);
            ++n;
        }
    SetBlend(BlendMode::none, 255);
    DrawImage(100, 5, cells[1], false);
    // Stretched patches, plain, faded, dimmed, across edges, mirrored, drawn twice.
    DrawImageStretched(10.5f, 20.25f, 90.75f, 70.5f, blob, true);
    DrawImageStretched(10.5f, 20.25f, 90.75f, 70.5f, blob, true);
    DrawImageStretched(-30.5f, 80.2f, 40.1f, 150.7f, blob, true);
    SetBlend(BlendMode::alpha, 200);
    DrawImageStretched(120.9f, -10.5f, 200.2f, 60.0f, blob, true);
    SetDrawBrightness(100, 255, 180);
    DrawImageStretched(60.0f, 60.0f, 100.0f, 100.0f, blob, true);
    SetBlend(BlendMode::none, 255);
    DrawImageStretched(150.0f, 100.0f, 110.0f, 60.0f, blob, true);
    DrawImageStretched(-300.0f, 10.0f, -200.0f, 60.0f, blob, true);
    SetDrawBrightness(255, 255, 255);

    std::vector<uint32_t> pixels(160 * 120 + 800 * 600);
    EXPECT_EQ(SDL_RenderReadPixels(SDL_GetRenderer(static_cast<SDL_Window*>(KitWindowHandle())),
                                   nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), 160 * 4),
              0);
    SetDrawTarget(kBackBuffer);
    ClearDrawTarget();
    DrawImage(30, 70, target, false);
    DrawImage(0, 0, frame, true);
    DrawImage(650, 500, frame, true);
    EXPECT_EQ(
        SDL_RenderReadPixels(SDL_GetRenderer(static_cast<SDL_Window*>(KitWindowHandle())), nullptr,
                             SDL_PIXELFORMAT_ARGB8888, pixels.data() + 160 * 120, 800 * 4),
        0);
    return pixels;
}

std::vector<uint32_t> DrawSceneInAFreshKit(bool shortcuts, bool target_alpha) {
    // SDL's own drawing, which the shortcuts must leave as it is (the compositor is apart).
    SetSdlCompositor(false);
    SetSdlVideoShortcuts(shortcuts);
    SetAssetSource(std::make_unique<media::MemorySource>(Pictures()));
    PrepareSdlKit();
    EXPECT_EQ(KitInit(), 0) << SDL_GetError();
    std::vector<uint32_t> pixels = DrawScene(target_alpha);
    KitEnd();
    SetAssetSource(nullptr);
    SetSdlVideoShortcuts(true);
    SetSdlCompositor(true);
    return pixels;
}

class SdlShortcuts : public ::testing::TestWithParam<bool> {};

TEST_P(SdlShortcuts, LeaveEveryPixelAsItWas) {
    ASSERT_TRUE(kDrivers);
    const std::vector<uint32_t> plain = DrawSceneInAFreshKit(false, GetParam());
    const std::vector<uint32_t> quick = DrawSceneInAFreshKit(true, GetParam());
    ASSERT_EQ(plain.size(), quick.size());
    int differ = 0, first = -1;
    for (size_t i = 0; i < plain.size(); ++i)
        if (plain[i] != quick[i]) {
            if (first < 0) first = static_cast<int>(i);
            ++differ;
        }
    EXPECT_EQ(differ, 0) << "first at " << first << ": " << std::hex << plain[first] << " against "
                         << quick[first];
    // The scene is no blank: the pictures landed.
    EXPECT_NE(plain[160 * 50 + 50], plain[160 * 5 + 150]);
}

INSTANTIATE_TEST_SUITE_P(Targets, SdlShortcuts, ::testing::Values(false, true),
                         [](const auto& param_info) {
                             return param_info.param ? "WithAlpha" : "Opaque";
                         });

// Cutting: what is left out, what is copied, and when a picture is kept whole.
struct CutCase {
    const char* name;
    int w, h;
    uint32_t (*argb)(int x, int y);
    std::vector<Piece> want;
};

std::vector<Piece> Cut(const CutCase& c) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            static_cast<uint32_t*>(s->pixels)[y * s->pitch / 4 + x] = c.argb(x, y);
    std::vector<Piece> pieces = CutIntoPieces(*s, {0, 0, c.w, c.h});
    SDL_FreeSurface(s);
    return pieces;
}

bool operator==(const Piece& a, const Piece& b) {
    return SDL_RectEquals(&a.src, &b.src) && a.opaque == b.opaque;
}

class CutIntoPiecesTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutIntoPiecesTest, GivesThePieces) {
    const std::vector<Piece> got = Cut(GetParam());
    ASSERT_EQ(got.size(), GetParam().want.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_TRUE(got[i] == GetParam().want[i])
            << i << ": " << got[i].src.x << "," << got[i].src.y << " " << got[i].src.w << "x"
            << got[i].src.h << (got[i].opaque ? " opaque" : " blended");
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, CutIntoPiecesTest,
    ::testing::Values(
        CutCase{"Clear", 40, 30, [](int, int) { return Argb(0, 255, 255, 255); }, {}},
        CutCase{"Opaque",
                40,
                30,
                [](int, int) { return Argb(255, 1, 2, 3); },
                {{{0, 0, 40, 30}, true}}},
        // A window in an opaque frame: above, left, right, below.
        CutCase{"Window",
                100,
                60,
                [](int x, int y) {
                    return Argb(x >= 20 && x < 80 && y >= 10 && y < 50 ? 0 : 255, 9, 9, 9);
                },
                {{{0, 0, 100, 10}, true},
                 {{0, 10, 20, 40}, true},
                 {{80, 10, 20, 40}, true},
                 {{0, 50, 100, 10}, true}}},
        // Short runs go to the blend; clear rows are left out.
        CutCase{"ClearMarginsAndShortRuns",
                40,
                30,
                [](int x, int y) {
                    return Argb(y < 5 || y >= 25 ? 0 : x < 4 ? 0 : 128, 1, 1, 1);
                },
                {{{0, 5, 40, 20}, false}}},
        // Too many pieces: one blended box around what shows.
        CutCase{"Scattered",
                600,
                600,
                [](int x, int y) {
                    return Argb(((x + 23 * (y / 16)) / 20) % 2 && x > 10 && y > 30 ? 255 : 0, 1, 1,
                                1);
                },
                {{{11, 31, 589, 569}, false}}},
        // Every row differs: strips of 16 rows, blended where their rows differ.
        CutCase{"Diagonal",
                64,
                32,
                [](int x, int y) { return Argb(x < 2 * y ? 255 : 0, 1, 1, 1); },
                {{{0, 0, 30, 16}, false}, {{0, 16, 32, 16}, true}, {{32, 16, 32, 16}, false}}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
