// SPDX-License-Identifier: MIT
// The SDL kit on SDL's own headless drivers: dummy video with the software renderer, and the
// disk audio driver, so that what the mixer produced can be read back.
#include "platform/sdl/sdl_backend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/kit.h"
#include "platform/sdl/sdl_keyboard.h"
#include "platform/sdl/sdl_text.h"
#include "sdl_disk_audio.h"
#include "sdl_test_media.h"
#include "support/forged_media.h"

namespace {

using disk_audio::OnDiskDriver;
using disk_audio::RecentPeak;
using disk_audio::RunFor;

// Runs the SDL kit against a window, a renderer and a mixer without real devices and checks the
// pixels, channels and samples that come out. The fixture serves made-up media from memory, starts
// the kit for each test and ends it afterwards; tests draw or play through kit calls, then look at
// the result through SDL itself, the sdl_probe counters or the recorded audio. Time passes only as
// a test presents frames, pumps messages or waits, so background decodes and finished sounds are
// waited for rather than assumed.
constexpr uint32_t kWhite = 0xFFFFFFFF;

// Channels from 0 to 255 with alpha left out, kept as int so that they print as numbers and
// compare with a tolerance.
struct Rgb {
    int r, g, b;
};

// Begins with the four letters that open an Ogg page and goes on with filler, so a check of the
// signature alone would accept it. The resize keeps those four bytes and fills only what follows.
AssetBytes NotVorbis() {
    AssetBytes b{'O', 'g', 'g', 'S'};
    b.resize(4096, 0x5A);
    return b;
}

const std::map<std::string, AssetBytes>& TestFiles() {
    // Built on the first call and kept for the whole run, so the 20-second tones are encoded once
    // and not for every test.
    static const std::map<std::string, AssetBytes> files{
        {"white.png", media::SolidPng(40, 40, kWhite)},
        // Red with alpha 0: invisible when transparent, red when copied opaque.
        {"clear_red.png", media::SolidPng(20, 20, 0x00C80A0A)},
        {"half_blue.png", media::SolidPng(20, 20, 0x800000FF)},
        {"red.png", media::SolidPng(20, 20, 0xFFFF0000)},
        // Four 10 x 10 cells: red, green, blue, yellow.
        {"cells.png",
         media::Png(
             40, 10,
             [](int x, int) {
                 static const uint32_t c[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
                 // Columns 0 to 9 give cell 0 and column 39 gives cell 3, so a width of 40 keeps
                 // the index inside the table.
                 return c[x / 10];
             })},
        // 2 x 2: red, green / blue, white.
        {"quad.png",
         media::Png(
             2, 2,
             [](int x, int y) {
                 static const uint32_t c[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
                 // Row by row: (0, 1) is entry 2, blue.
                 return c[y * 2 + x];
             })},
        {"broken.png", AssetBytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'}},
        {"tone.wav", media::Wav(1.0, 440)},
        {"blip.wav", media::Wav(0.1, 880)},
        {"long_tone.ogg", media::Ogg(3.0, 330)},
        {"other_tone.ogg", media::Ogg(3.0, 550)},
        {"short_tone.ogg", media::Ogg(0.3, 660)},
        {"silence.ogg", media::Ogg(3.0, 330, 0.0)},
        // Title music: long enough to be decoded in the background.
        {"title.ogg", media::Ogg(20.0, 440)},
        {"title_mono_22k.ogg", media::Ogg(20.0, 440, 0.5, 22050, 1)},
        {"not_vorbis.ogg", NotVorbis()},
        // Whole and well formed, but beyond what a sound may be.
        {"at_4khz.ogg", forged::OggClaiming(media::Ogg(0.5, 440, 0.5, 22050, 1), 4000)},
        {"at_4khz.mp3", forged::OggClaiming(media::Ogg(0.5, 440, 0.5, 22050, 1), 4000)},
        {"long.wav", forged::Wav(8000, 1, 8, 100 * 8000)},
    };
    return files;
}

class SdlKitTest : public ::testing::Test {
protected:
    // The files, the backend and the screen mode have to be chosen before KitInit, which opens the
    // window from them. Window and renderer exist only after it. A failed ASSERT here skips the
    // test's body, but TearDown still runs.
    void SetUp() override {
        ASSERT_TRUE(disk_audio::DriversChosen());
        SetAssetSource(std::make_unique<media::MemorySource>(TestFiles()));
        ChooseKitBackend(KitBackend::sdl);
        SetLogOutput(false);
        SetScreenMode(800, 600, 32, 60);
        SetWindowTitle("Frostmere");
        SetWindowResizable(true, true);
        SetFramePacing(false);
        ASSERT_EQ(KitInit(), 0) << SDL_GetError();
        window_ = static_cast<SDL_Window*>(KitWindowHandle());
        ASSERT_NE(window_, nullptr);
        renderer_ = SDL_GetRenderer(window_);
        ASSERT_NE(renderer_, nullptr);
    }
    // The kit ends while its asset source is still there; only then is the source taken away. A
    // test that ends the kit itself starts it again before it returns.
    void TearDown() override {
        KitEnd();
        SetAssetSource(nullptr);
    }

    // What the current draw target holds at (x, y).
    Rgb Pixel(int x, int y) const {
        uint32_t p = 0;
        const SDL_Rect r{x, y, 1, 1};
        // SDL reads what its renderer holds, so the kit's composed draws have to be brought there
        // first.
        sdl_probe::SyncPixels();
        EXPECT_EQ(SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_ARGB8888, &p, 4), 0);
        // ARGB8888 keeps red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0xFFC80A0A
        // reads as 200, 10, 10.
        return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255),
                static_cast<int>(p & 255)};
    }
    // Pixels in a rectangle that are not black.
    int Lit(int x, int y, int w, int h) const {
        // Widened before the multiplication, so the product is worked out in size_t. Each row
        // below is w * 4 bytes, with no padding between rows.
        std::vector<uint32_t> p(static_cast<size_t>(w) * h);
        const SDL_Rect r{x, y, w, h};
        sdl_probe::SyncPixels();
        EXPECT_EQ(SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_ARGB8888, p.data(), w * 4),
                  0);
        int n = 0;
        // The mask drops alpha: opaque black is 0xFF000000, not zero as a word, and must not count
        // as lit.
        for (uint32_t v : p) n += (v & 0xFFFFFF) != 0;
        return n;
    }
    // The default of 3 leaves room for rounding when colours are blended or scaled. Copies that
    // must be exact pass 0, stretched pictures pass 8.
    static void ExpectNear(Rgb got, Rgb want, int tolerance = 3) {
        EXPECT_NEAR(got.r, want.r, tolerance);
        EXPECT_NEAR(got.g, want.g, tolerance);
        EXPECT_NEAR(got.b, want.b, tolerance);
    }
    // Waits for what the audio thread does in its own time; a loaded machine may take seconds.
    template <typename Done>
    static bool RunUntil(Done done, int limit_ms = 10000) {
        const uint32_t start = SDL_GetTicks();
        while (!done()) {
            // Unsigned subtraction gives the right elapsed time even if the tick counter wraps
            // round. The condition is tested before the limit, so a result that is already there
            // counts whatever the time.
            if (SDL_GetTicks() - start > static_cast<uint32_t>(limit_ms)) return false;
            // The kit gets its turn in every round; sleeping alone would leave undone whatever it
            // does in the pump.
            PumpMessages();
            SDL_Delay(10);
        }
        return true;
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

// ---- Window and frame ---------------------------------------------------------------------

TEST_F(SdlKitTest, WindowHasTheCaptionAndAScaledResizablePicture) {
    EXPECT_STREQ(SDL_GetWindowTitle(window_), "Frostmere");
    EXPECT_NE(SDL_GetWindowFlags(window_) & SDL_WINDOW_RESIZABLE, 0u);
    int w = 0, h = 0;
    SDL_RenderGetLogicalSize(renderer_, &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
}

TEST_F(SdlKitTest, ClosingTheWindowEndsThePumpForGood) {
    EXPECT_EQ(PumpMessages(), 0);
    // A close request is a window event with its own sub-code and has to carry this window's ID to
    // be taken as meant for it.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = SDL_GetWindowID(window_);
    SDL_PushEvent(&e);
    EXPECT_NE(PumpMessages(), 0);
    // The queue holds no second close by now, so the kit itself must remember that the window was
    // closed.
    EXPECT_NE(PumpMessages(), 0);
}

TEST_F(SdlKitTest, QuitEventEndsThePump) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    EXPECT_NE(PumpMessages(), 0);
}

TEST_F(SdlKitTest, ClockCountsFromStartUp) {
    // Read before any pump, so the clock must already be set when KitInit returns. The upper bound
    // shows that it counts from about then.
    const int32_t first = NowMs();
    EXPECT_GE(first, 0);
    EXPECT_LT(first, 5000);
    SDL_Delay(30);
    PumpMessages();  // the next frame's clock
    EXPECT_GE(NowMs() - first, 30);
}

// ---- Images -------------------------------------------------------------------------------

struct DrawCase {
    const char* name;
    const char* image;
    bool transparent;
    BlendMode blend;
    // Counts only under BlendMode::alpha: BlendNoneIgnoresTheOpacity passes 10 and still expects
    // full red.
    int opacity;
    // Factors for red, green and blue, where 255 leaves a channel as it is and 0 turns it off.
    std::array<int, 3> bright;
    Rgb want;  // over a white background
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DrawCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const DrawCase& c, std::ostream* os) {
    *os << c.name;
}

class SdlDrawTest : public SdlKitTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(SdlDrawTest, ImageOverWhiteGivesTheExpectedPixel) {
    const DrawCase& c = GetParam();
    const int white = LoadImageFile("white.png");
    const int image = LoadImageFile(c.image);
    ASSERT_GE(white, 0);
    ASSERT_GE(image, 0);
    // The backdrop goes down before the case's blend and brightness are set, because they apply to
    // every later draw and would tint the white too.
    DrawImage(0, 0, white, false);
    SetBlend(c.blend, c.opacity);
    SetDrawBrightness(c.bright[0], c.bright[1], c.bright[2]);
    // The 20 x 20 picture covers 10 to 29 both ways, so (15, 15) lies in it and (5, 5) on the
    // backdrop alone.
    DrawImage(10, 10, image, c.transparent);
    // Red at opacity 128 over white leaves 255 * (255 - 128) / 255 = 127 in green and blue; at 64
    // it leaves 191. White at brightness 0 is black, and at opacity 128 that gives 127 in each
    // channel.
    ExpectNear(Pixel(15, 15), c.want);
    ExpectNear(Pixel(5, 5), {255, 255, 255});  // outside the image: untouched
}

INSTANTIATE_TEST_SUITE_P(Cases, SdlDrawTest,
                         ::testing::Values(
                             // An opaque copy shows even pixels whose alpha is 0.
                             DrawCase{"OpaqueCopiesClearPixels",
                                      "clear_red.png",
                                      false,
                                      BlendMode::none,
                                      255,
                                      {255, 255, 255},
                                      {200, 10, 10}},
                             DrawCase{"TransparentSkipsClearPixels",
                                      "clear_red.png",
                                      true,
                                      BlendMode::none,
                                      255,
                                      {255, 255, 255},
                                      {255, 255, 255}},
                             DrawCase{"TransparentBlendsByAlpha",
                                      "half_blue.png",
                                      true,
                                      BlendMode::none,
                                      255,
                                      {255, 255, 255},
                                      {127, 127, 255}},
                             DrawCase{"BlendOpacityFadesTheImage",
                                      "red.png",
                                      true,
                                      BlendMode::alpha,
                                      128,
                                      {255, 255, 255},
                                      {255, 127, 127}},
                             DrawCase{"BlendOpacityFadesAnOpaqueDraw",
                                      "red.png",
                                      false,
                                      BlendMode::alpha,
                                      64,
                                      {255, 255, 255},
                                      {255, 191, 191}},
                             DrawCase{"BlendNoneIgnoresTheOpacity",
                                      "red.png",
                                      false,
                                      BlendMode::none,
                                      10,
                                      {255, 255, 255},
                                      {255, 0, 0}},
                             DrawCase{"BrightnessScalesEachChannel",
                                      "white.png",
                                      false,
                                      BlendMode::none,
                                      255,
                                      {128, 255, 0},
                                      {128, 255, 0}},
                             DrawCase{"BrightnessAndBlendTogether",
                                      "white.png",
                                      true,
                                      BlendMode::alpha,
                                      128,
                                      {0, 0, 0},
                                      {127, 127, 127}}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(SdlKitTest, FailedLoadsGiveMinusOne) {
    EXPECT_EQ(LoadImageFile("missing.png"), -1);
    EXPECT_EQ(LoadImageFile("broken.png"), -1);
    // Filled with 7 so that a -1 afterwards shows the failed load wrote to the array, and did not
    // merely return.
    int cells[4] = {7, 7, 7, 7};
    EXPECT_EQ(LoadImageGrid("missing.png", 4, 4, 1, 10, 10, cells), -1);
    EXPECT_EQ(cells[0], -1);
    // Cells that would reach past the picture.
    EXPECT_EQ(LoadImageGrid("cells.png", 4, 4, 1, 20, 10, cells), -1);
    EXPECT_EQ(cells[3], -1);
}

TEST_F(SdlKitTest, GridCellDrawsOnlyItsOwnCell) {
    int cells[4] = {-1, -1, -1, -1};
    // The arguments are four cells in all, four across and one down, each 10 x 10, which uses up
    // the 40 x 10 picture exactly.
    ASSERT_EQ(LoadImageGrid("cells.png", 4, 4, 1, 10, 10, cells), 0);
    const Rgb want[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    for (int i = 0; i < 4; ++i) {
        ASSERT_GE(cells[i], 0);
        // Cleared for each cell, so the count of lit pixels belongs to this one alone. A cell is
        // 10 x 10 = 100 pixels; a strip of its neighbour drawn beside it would raise the count, as
        // no cell is black.
        ClearDrawTarget();
        DrawImage(100, 100, cells[i], true);
        ExpectNear(Pixel(105, 105), want[i], 0);
        ExpectNear(Pixel(109, 109), want[i], 0);
        EXPECT_EQ(Lit(95, 95, 30, 30), 100) << "cell " << i;
    }
}

TEST_F(SdlKitTest, StretchedImageFillsTheRectangle) {
    const int quad = LoadImageFile("quad.png");
    ASSERT_GE(quad, 0);
    // The corners span 40 pixels each way, so each pixel of the 2 x 2 source grows to 20 x 20.
    // Samples are taken near the outer corners, away from the middle where smoothing may mix the
    // colours.
    DrawImageStretched(100.0f, 100.0f, 140.0f, 140.0f, quad, true);
    ExpectNear(Pixel(101, 101), {255, 0, 0}, 8);
    ExpectNear(Pixel(138, 101), {0, 255, 0}, 8);
    ExpectNear(Pixel(101, 138), {0, 0, 255}, 8);
    ExpectNear(Pixel(138, 138), {255, 255, 255}, 8);
    // Looks at the rows just above the picture, and the next check at the columns to its right, so
    // spill over those edges is caught.
    EXPECT_EQ(Lit(90, 90, 60, 10), 0);
    EXPECT_EQ(Lit(141, 100, 9, 40), 0);
}

TEST_F(SdlKitTest, OffscreenImageIsATargetDrawnLikeAnyImage) {
    const int field = MakeOffscreenImage(50, 50, false);
    ASSERT_GE(field, 0);
    SetDrawTarget(field);
    DrawCircle(25, 25, 3, MakeColor(255, 0, 0), true, 1);
    SetDrawTarget(kBackBuffer);
    SetDrawBrightness(255, 128, 255);
    // (225, 225) is the disc's centre, 200 + 25. Pure red has no green to dim, so this brightness
    // leaves it alone; the second half of the test uses white to see the effect.
    DrawImage(200, 200, field, false);
    ExpectNear(Pixel(225, 225), {255, 0, 0});
    ExpectNear(Pixel(201, 201), {0, 0, 0});
    // Back to full before the field is filled again. Otherwise green would be dimmed twice, once
    // going in and once coming out, and end near 64 instead of 128.
    SetDrawBrightness(255, 255, 255);
    // Dimmed by the brightness: it applies to the off-screen image as to any other.
    const int white = LoadImageFile("white.png");
    SetDrawTarget(field);
    DrawImage(0, 0, white, false);
    SetDrawTarget(kBackBuffer);
    SetDrawBrightness(255, 128, 255);
    DrawImage(200, 200, field, false);
    ExpectNear(Pixel(210, 210), {255, 128, 255});
}

TEST_F(SdlKitTest, ShapesAreFilledWithTheColourUnderBlendAndBrightness) {
    // The slanted edge runs where x + y = 240: (105, 105) adds up to 210 and is inside, (135, 135)
    // to 270 and is outside.
    DrawTriangle(100, 100, 140, 100, 100, 140, MakeColor(0, 255, 0), true);
    ExpectNear(Pixel(105, 105), {0, 255, 0}, 0);
    ExpectNear(Pixel(135, 135), {0, 0, 0}, 0);
    DrawCircle(300, 300, 3, MakeColor(255, 0, 0), true, 1);
    ExpectNear(Pixel(300, 300), {255, 0, 0}, 0);
    // Three pixels from the centre still belongs to the disc, while the corner at (303, 303) does
    // not. The count of 37 fits rows of 3, 5, 7, 7, 7, 5 and 3 pixels.
    ExpectNear(Pixel(303, 300), {255, 0, 0}, 0);
    ExpectNear(Pixel(303, 303), {0, 0, 0}, 0);
    EXPECT_EQ(Lit(290, 290, 20, 20), 37);  // a round disc of radius 3
    SetBlend(BlendMode::alpha, 128);
    SetDrawBrightness(255, 255, 0);
    // Brightness first turns the grey into 200, 200, 0; half opacity over black then leaves 100,
    // 100, 0.
    DrawCircle(400, 400, 5, MakeColor(200, 200, 200), true, 1);
    ExpectNear(Pixel(400, 400), {100, 100, 0});
}

// In a window scaled from 800 x 600 SDL's back buffer cannot be read back into the compositor's
// canvas: a dark box SDL drew there vanished under the next composed draw (the mute notice on
// the title, the captions' band).
TEST_F(SdlKitTest, ABlendedBoxStaysUnderLaterDrawsInAScaledWindow) {
    // 1000 / 800 and 750 / 600 are both 1.25, so the picture fills the window without bars and its
    // positions scale by that factor alone. The pump lets the kit take in the new size.
    SDL_SetWindowSize(window_, 1000, 750);
    PumpMessages();
    float sx = 0, sy = 0;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    ASSERT_FLOAT_EQ(sx, 1.25f);
    const int white = LoadImageFile("white.png");
    ASSERT_GE(white, 0);
    DrawImage(380, 280, white, false);
    SetBlend(BlendMode::alpha, 128);
    // Two black triangles make one box from (370, 270) to (430, 330). The sampled point (400, 300)
    // lies on their shared diagonal, so a seam blended twice would show there as about 63 instead
    // of 127.
    DrawTriangle(370, 270, 430, 270, 370, 330, 0, true);
    DrawTriangle(430, 270, 430, 330, 370, 330, 0, true);
    // This disc is drawn over bare black, where the white picture later covers it. If the order of
    // draws were lost, it would show through at (775, 150).
    DrawCircle(620, 120, 8, 0, true, 1);
    SetBlend(BlendMode::none, 255);
    DrawImage(600, 100, white, false);  // composed after them
    SetBlend(BlendMode::alpha, 128);
    DrawCircle(630, 130, 6, 0, true, 1);
    SetBlend(BlendMode::none, 255);
    // Read in the window's own pixels: (400, 300) of the picture is (500, 375) there.
    ExpectNear(Pixel(500, 375), {127, 127, 127}, 4);
    ExpectNear(Pixel(787, 162), {127, 127, 127}, 4);  // the last disc, over the white
    ExpectNear(Pixel(775, 150), {255, 255, 255}, 0);  // the first disc, under it
}

TEST_F(SdlKitTest, ImagesSurviveADeviceReset) {
    const int red = LoadImageFile("red.png");
    const int field = MakeOffscreenImage(20, 20, false);
    ASSERT_GE(red, 0);
    ASSERT_GE(field, 0);
    // Stands in for the driver losing its textures. The pump has to handle it without reporting
    // the end of the program, and handles given out earlier must go on working.
    SDL_Event e{};
    e.type = SDL_RENDER_DEVICE_RESET;
    SDL_PushEvent(&e);
    EXPECT_EQ(PumpMessages(), 0);
    // The field is filled after the reset: the test asks that its handle can still be drawn to and
    // drawn from, not that earlier contents come back.
    SetDrawTarget(field);
    DrawImage(0, 0, red, false);
    SetDrawTarget(kBackBuffer);
    DrawImage(50, 50, field, false);
    ExpectNear(Pixel(55, 55), {255, 0, 0}, 0);
}

// ---- Text ---------------------------------------------------------------------------------

TEST(SdlFontLookup, TheMinchoFaceResolvesToAFaceWithKana) {
    // There is no kit here, so SDL_ttf is started and shut down by hand, with each font closed
    // before TTF_Quit.
    ASSERT_EQ(TTF_Init(), 0);
    // The second name is made up: the lookup must still end at a font that can show Japanese, or
    // text would come out as empty boxes.
    for (const char* face : {"ＭＳ 明朝", "No Such Face"}) {
        const std::string file = FindFontFile(face);
        ASSERT_FALSE(file.empty()) << face;
        TTF_Font* font = TTF_OpenFont(file.c_str(), 20);
        ASSERT_NE(font, nullptr) << file;
        // 0x3042 is the hiragana letter あ.
        EXPECT_TRUE(TTF_GlyphIsProvided32(font, 0x3042)) << face << " -> " << file;
        EXPECT_TRUE(TTF_GlyphIsProvided32(font, '0'));
        TTF_CloseFont(font);
    }
    TTF_Quit();
}

TEST_F(SdlKitTest, TextIsDrawnInItsColourAtItsTopLeft) {
    const int font = CreateFontToHandle("ＭＳ 明朝", 50, 2);
    ASSERT_GE(font, 0);
    DrawTextFormatted(100, 100, MakeColor(255, 255, 255), font, "%s", "あ");
    // The position is the text's top left corner, so the ink falls inside a 50-pixel square from
    // there. The two checks below find nothing well above it or to its right.
    EXPECT_GT(Lit(100, 100, 50, 50), 100);
    EXPECT_EQ(Lit(0, 0, 800, 95), 0);
    EXPECT_EQ(Lit(160, 0, 640, 600), 0);
    // The brightness reaches text too: dimmed to black, nothing shows.
    ClearDrawTarget();
    SetDrawBrightness(0, 0, 0);
    DrawTextFormatted(100, 100, MakeColor(255, 255, 255), font, "%s", "あ");
    EXPECT_EQ(Lit(90, 90, 80, 80), 0);
}

TEST_F(SdlKitTest, ThickerFontsPutMoreInk) {
    const int thin = CreateFontToHandle("ＭＳ 明朝", 70, 0);
    const int thick = CreateFontToHandle("ＭＳ 明朝", 70, 10);
    ASSERT_GE(thin, 0);
    ASSERT_GE(thick, 0);
    DrawTextFormatted(10, 10, MakeColor(255, 255, 255), thin, "00000");
    DrawTextFormatted(10, 200, MakeColor(255, 255, 255), thick, "00000");
    // Both areas are 400 x 110 and do not overlap, so the counts compare directly. The thick
    // digits need more than a quarter more ink; multiplying before dividing keeps the integer
    // result from losing much.
    EXPECT_GT(Lit(0, 190, 400, 110), Lit(0, 0, 400, 110) * 5 / 4);
}

TEST_F(SdlKitTest, UnchangedTextIsCachedAndOldLinesAreDropped) {
    const int font = CreateFontToHandle("ＭＳ 明朝", 25, 3);
    ASSERT_GE(font, 0);
    for (int frame = 0; frame < 10; ++frame) {
        // This line is the same in every frame and needs one cache entry, while the next one
        // changes each time. Without dropping old lines, ten frames would leave 1 + 10 = 11
        // entries; the limit of 6 lets a few recent ones stay.
        DrawTextFormatted(10, 10, MakeColor(0, 0, 0), font, "x%d", 3);
        DrawTextFormatted(10, 50, MakeColor(0, 0, 0), font, "%05d", frame);
        PresentFrame();
        EXPECT_LE(sdl_probe::CachedTextLines(), 6);
    }
    // Lines no longer drawn must leave the cache as frames go by, so none is left after ten frames
    // without text.
    for (int frame = 0; frame < 10; ++frame) PresentFrame();
    EXPECT_EQ(sdl_probe::CachedTextLines(), 0);
    DrawTextFormatted(10, 10, MakeColor(0, 0, 0), font, "%s", "");  // empty: nothing, no harm
}

// ---- Sound --------------------------------------------------------------------------------

TEST_F(SdlKitTest, TwoMusicTracksPlayAtOnce) {
    const int play = LoadMusic("long_tone.ogg");
    const int result = LoadMusic("other_tone.ogg");
    ASSERT_GE(play, 0);
    ASSERT_GE(result, 0);
    PlaySoundHandle(play, PlayType::once, true);
    PlaySoundHandle(result, PlayType::loop, true);
    RunFor(300);
    EXPECT_EQ(IsSoundPlaying(play), 1);
    EXPECT_EQ(IsSoundPlaying(result), 1);
    // Each handle is stopped on its own: silencing one track must leave the other playing.
    StopSound(play);
    EXPECT_EQ(IsSoundPlaying(play), 0);
    EXPECT_EQ(IsSoundPlaying(result), 1);
    StopSound(result);
    EXPECT_EQ(IsSoundPlaying(result), 0);
}

TEST_F(SdlKitTest, TheSecondTrackIsHeard) {
    if (!OnDiskDriver()) GTEST_SKIP() << "needs SDL_AUDIODRIVER=disk to listen";
    // The first track is silent, so whatever is heard comes from the second.
    const int quiet = LoadMusic("silence.ogg");
    const int tone = LoadMusic("long_tone.ogg");
    ASSERT_GE(quiet, 0);
    ASSERT_GE(tone, 0);
    PlaySoundHandle(quiet, PlayType::loop, true);
    RunFor(300);
    // Sets the baseline before the tone starts. The limit is above zero because encoded silence
    // need not decode to exact zeros.
    EXPECT_LT(RecentPeak(100), 200);
    PlaySoundHandle(tone, PlayType::loop, true);
    RunFor(400);
    EXPECT_GT(RecentPeak(100), 4000);
    StopSound(tone);
    // Time has to pass after the stop, so that the recent stretch RecentPeak looks at no longer
    // contains the tone.
    RunFor(300);
    EXPECT_LT(RecentPeak(100), 200);
}

TEST_F(SdlKitTest, MusicPlayedOnceEndsOnEitherStream) {
    const int first = LoadMusic("short_tone.ogg");
    const int second = LoadMusic("long_tone.ogg");
    const int third = LoadMusic("short_tone.ogg");
    PlaySoundHandle(second, PlayType::loop, true);  // takes SDL_mixer's music
    PlaySoundHandle(first, PlayType::once, true);   // decoded beside it
    EXPECT_EQ(IsSoundPlaying(first), 1);
    // The end comes from the audio side in its own time, so it is polled for. The looping track
    // beside it must not end with it.
    EXPECT_TRUE(RunUntil([&] { return IsSoundPlaying(first) == 0; }));
    EXPECT_EQ(IsSoundPlaying(second), 1);
    StopSound(second);
    // With the second track stopped, SDL_mixer's own music is free again, so this play ends on the
    // other of the two streams.
    PlaySoundHandle(third, PlayType::once, true);
    EXPECT_EQ(IsSoundPlaying(third), 1);
    EXPECT_TRUE(RunUntil([&] { return IsSoundPlaying(third) == 0; }));
}

TEST_F(SdlKitTest, LoopedMusicGoesOnPastItsEnd) {
    const int first = LoadMusic("long_tone.ogg");
    const int looped = LoadMusic("short_tone.ogg");
    PlaySoundHandle(first, PlayType::loop, true);
    PlaySoundHandle(looped, PlayType::loop, true);
    // 900 ms is three times the length of the 0.3-second tone, so a track that did not loop would
    // have ended. Started second, it is the one decoded beside SDL_mixer's music.
    RunFor(900);
    EXPECT_EQ(IsSoundPlaying(looped), 1);
}

TEST_F(SdlKitTest, ASoundOverlapsUpToItsBuffers) {
    const int tone = LoadSound("tone.wav", 3);
    ASSERT_GE(tone, 0);
    // Five plays are asked for but the sound was loaded with 3 buffers, so three channels sound at
    // once. Mix_Playing(-1) counts the busy channels of the whole mixer.
    for (int i = 0; i < 5; ++i) PlaySoundHandle(tone, PlayType::once, true);
    EXPECT_EQ(Mix_Playing(-1), 3);
    EXPECT_EQ(IsSoundPlaying(tone), 1);
    // Not from the start while it plays: it goes on, no further play.
    StopSound(tone);
    EXPECT_EQ(IsSoundPlaying(tone), 0);
    EXPECT_EQ(Mix_Playing(-1), 0);
    // The last argument asks whether to start over. With false, the first call starts the sound
    // and the second finds it playing and adds no channel.
    PlaySoundHandle(tone, PlayType::once, false);
    PlaySoundHandle(tone, PlayType::once, false);
    EXPECT_EQ(Mix_Playing(-1), 1);
}

TEST_F(SdlKitTest, LoopedChunkStopsRewindsAndPlaysAgain) {
    // How the title music is used: an Ogg loaded whole, looped, stopped and played again.
    const int title = LoadSound("short_tone.ogg", 3);
    ASSERT_GE(title, 0);
    PlaySoundHandle(title, PlayType::loop, false);
    // Longer than the 0.3-second sound, so it is still playing only because it loops.
    RunFor(500);
    EXPECT_EQ(IsSoundPlaying(title), 1);
    StopSound(title);
    // Rewinding must not start the sound by itself, which the next check confirms.
    SetSoundPosition(0, title);
    EXPECT_EQ(IsSoundPlaying(title), 0);
    PlaySoundHandle(title, PlayType::loop, false);
    EXPECT_EQ(IsSoundPlaying(title), 1);
    // One channel, so the stop really gave up the earlier one and the new play did not add to it.
    EXPECT_EQ(Mix_Playing(-1), 1);
}

// Frames until the background decodes are done (they start with the first frame); false if
// they never end.
bool WaitForDecodes() {
    // Gives up after 1000 rounds of at least 10 ms each, so a stuck decode fails the test instead
    // of hanging it.
    for (int i = 0; i < 1000 && sdl_probe::SoundsDecoding() > 0; ++i) {
        PresentFrame();
        PumpMessages();
        SDL_Delay(10);
    }
    PumpMessages();
    // Counted again because the loop also ends when its rounds run out.
    return sdl_probe::SoundsDecoding() == 0;
}

TEST_F(SdlKitTest, ALongSoundPlayedWhileDecodingCountsAsPlayingAndIsHeardOnceDecoded) {
    // The mono 22 kHz file is converted to the device's 44.1 kHz stereo on the worker.
    for (const char* name : {"title.ogg", "title_mono_22k.ogg"}) {
        SCOPED_TRACE(name);
        const int title = LoadSound(name, 3);
        ASSERT_GE(title, 0);
        // Loading a long sound gives its handle at once with the decode still outstanding, even
        // before a frame has been presented.
        EXPECT_EQ(sdl_probe::SoundsDecoding(), 1);
        PlaySoundHandle(title, PlayType::loop, false);
        PlaySoundHandle(title, PlayType::loop, false);
        // The kit answers from what was asked for: the play is only noted so far, yet it counts as
        // playing.
        EXPECT_EQ(IsSoundPlaying(title), 1);
        EXPECT_EQ(Mix_Playing(-1), 0);  // nothing reaches the mixer before the samples
        ASSERT_TRUE(WaitForDecodes());
        EXPECT_EQ(IsSoundPlaying(title), 1);
        ASSERT_EQ(Mix_Playing(-1), 1);  // the two plays asked for while decoding are one
        // The search needs no upper limit because the check above has just made sure that one
        // channel is busy.
        int channel = 0;
        while (!Mix_Playing(channel)) ++channel;
        const Mix_Chunk* chunk = Mix_GetChunk(channel);
        ASSERT_NE(chunk, nullptr);
        // 20 s at 44,100 frames of 4 bytes (two 16-bit channels) is 3,528,000 bytes, give or take
        // a tenth of a second, 17,640. Left unconverted, the mono 22 kHz file would hold only
        // 882,000.
        EXPECT_NEAR(static_cast<double>(chunk->alen), 20.0 * 44100 * 4, 44100 * 4 / 10.0);
        if (OnDiskDriver()) {
            RunFor(300);
            EXPECT_GT(RecentPeak(100), 4000);
        }
        // Also empties the mixer for the next file, whose round expects to find no channel
        // playing.
        StopSound(title);
        EXPECT_EQ(IsSoundPlaying(title), 0);
        EXPECT_EQ(Mix_Playing(-1), 0);
    }
}

TEST_F(SdlKitTest, StoppingALongSoundBeforeItsDecodeEndsLeavesItSilent) {
    const int title = LoadSound("title.ogg", 3);
    ASSERT_GE(title, 0);
    PlaySoundHandle(title, PlayType::loop, false);
    // Comes before any frame, so the play is still only a wish. The stop has to cancel it, or the
    // sound would start by itself when the decode ends.
    StopSound(title);
    EXPECT_EQ(IsSoundPlaying(title), 0);
    ASSERT_TRUE(WaitForDecodes());
    RunFor(300);
    EXPECT_EQ(IsSoundPlaying(title), 0);
    EXPECT_EQ(Mix_Playing(-1), 0);
    if (OnDiskDriver()) {
        EXPECT_LT(RecentPeak(100), 200);
    }
    // Decoded now: a play starts at once.
    PlaySoundHandle(title, PlayType::once, true);
    EXPECT_EQ(Mix_Playing(-1), 1);
    EXPECT_EQ(IsSoundPlaying(title), 1);
}

TEST_F(SdlKitTest, EndingTheKitWhileLongSoundsDecodeCancelsThem) {
    const int title = LoadSound("title.ogg", 3);
    const int other = LoadSound("title_mono_22k.ogg", 1);
    ASSERT_GE(title, 0);
    ASSERT_GE(other, 0);
    PlaySoundHandle(title, PlayType::loop, true);
    PresentFrame();  // the workers start
    // Decodes run side by side, and the one nobody asked to play counts too.
    EXPECT_EQ(sdl_probe::SoundsDecoding(), 2);
    // Ends the kit with both workers busy: nothing may be left decoding, and the old handle no
    // longer plays. The fixture's window_ and renderer_ belong to this first kit, so the rest of
    // the test must not read pixels.
    KitEnd();
    EXPECT_EQ(sdl_probe::SoundsDecoding(), 0);
    EXPECT_EQ(IsSoundPlaying(title), 0);
    // A fresh kit starts clean.
    ASSERT_EQ(KitInit(), 0);
    // The loop asked for under the first kit must not carry over into the new one.
    EXPECT_EQ(Mix_Playing(-1), 0);
    const int again = LoadSound("title.ogg", 3);
    ASSERT_GE(again, 0);
    PlaySoundHandle(again, PlayType::once, true);
    ASSERT_TRUE(WaitForDecodes());
    EXPECT_EQ(Mix_Playing(-1), 1);
}

TEST_F(SdlKitTest, PlaySoundFileReleasesItsSoundWhenDone) {
    // The caller gets no handle to release, so the kit has to hold the sound while it plays and
    // let it go when it is done.
    PlaySoundFile("blip.wav", PlayType::once);
    EXPECT_EQ(sdl_probe::FileSoundsHeld(), 1);
    EXPECT_TRUE(RunUntil([] { return sdl_probe::FileSoundsHeld() == 0; }));
    PlaySoundFile("missing.wav", PlayType::once);
    // A file that cannot be loaded leaves nothing held.
    EXPECT_EQ(sdl_probe::FileSoundsHeld(), 0);
}

// A sound at 4 kHz (the forged one was at 1 Hz and was stretched 44,100-fold) or longer than its
// slot is missing, with one line; the path that plays a file once, which skipped every check,
// is held to the same bounds whatever the file's name says.
TEST_F(SdlKitTest, SoundsBeyondTheirBoundsAreMissingWithOneLine) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadSound("at_4khz.ogg", 3), -1);
    EXPECT_EQ(LoadMusic("at_4khz.ogg"), -1);
    PlaySoundFile("at_4khz.mp3", PlayType::once);
    EXPECT_EQ(sdl_probe::FileSoundsHeld(), 0);
    EXPECT_EQ(LoadSound("long.wav", 3), -1);  // decoded whole: 100 s is too long
    // Capture ends here, before the load that should succeed, so only the four refusals are in the
    // text.
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_GE(LoadMusic("long.wav"), 0);  // streamed: it may be
    std::vector<std::string> lines;
    // Cuts the text at each newline and leaves the newline out; anything after the last one would
    // not count as a line.
    for (std::size_t at = 0, end; (end = said.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(said.substr(at, end - at));
    // Four refused loads, one line each and in the order of the calls, so lines[3] is the one for
    // long.wav. at_4khz.ogg is refused twice, once as a sound and once as music.
    ASSERT_EQ(lines.size(), 4u) << said;
    for (const char* name : {"at_4khz.ogg", "at_4khz.mp3", "long.wav"})
        EXPECT_NE(said.find(std::string(name) + ": "), std::string::npos) << said;
    EXPECT_NE(lines[3].find("longer"), std::string::npos) << lines[3];
}

TEST_F(SdlKitTest, HandlesThatAreNotSoundsDoNothing) {
    const int image = LoadImageFile("red.png");
    const int sound = LoadSound("blip.wav", 3);
    // One negative number, one large one and one far past a real handle: each must be turned down
    // before it is used as an index.
    for (int h : {-1, 9999, sound + 1000}) {
        PlaySoundHandle(h, PlayType::loop, true);
        EXPECT_EQ(IsSoundPlaying(h), 0);
        StopSound(h);
        SetSoundPosition(0, h);
    }
    DrawImage(0, 0, -1, true);
    DrawImage(0, 0, 12345, true);
    DrawImageStretched(0, 0, 10, 10, 12345, true);
    SetDrawTarget(image);  // not a render target: ignored
    DrawTextFormatted(0, 0, 0, 12345, "x");
    EXPECT_EQ(LoadSound("missing.wav", 3), -1);
    EXPECT_EQ(LoadSound("not_vorbis.ogg", 3), -1);
    EXPECT_EQ(LoadMusic("missing.ogg"), -1);
    EXPECT_EQ(LoadMusic("broken.png"), -1);
    // After all these calls no channel may be busy, so none of them started a sound by mistake.
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST(SdlKitWithoutAudio, SoundCallsDoNothingWhenNoDeviceOpens) {
    const char* before = std::getenv("SDL_AUDIODRIVER");
    // Copied because the pointer from getenv may stop being valid once setenv changes the
    // variable.
    const std::string saved = before ? before : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SetAssetSource(std::make_unique<media::MemorySource>(TestFiles()));
    ChooseKitBackend(KitBackend::sdl);
    SetFramePacing(false);
    // Having no audio device is not a failure to start: KitInit still returns 0, and sound loads
    // give -1 instead.
    ASSERT_EQ(KitInit(), 0);
    EXPECT_EQ(LoadSound("tone.wav", 3), -1);
    EXPECT_EQ(LoadMusic("long_tone.ogg"), -1);
    PlaySoundFile("blip.wav", PlayType::once);
    // No load has succeeded up to here, so even handle 0 names no sound.
    PlaySoundHandle(0, PlayType::once, true);
    EXPECT_EQ(IsSoundPlaying(0), 0);
    EXPECT_GE(LoadImageFile("red.png"), 0);  // the rest of the kit runs on
    EXPECT_EQ(PumpMessages(), 0);
    KitEnd();
    SetAssetSource(nullptr);
    // Put back because the environment belongs to the whole process and later tests start the kit
    // from it.
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
}

// ---- Keyboard and desktop -----------------------------------------------------------------

TEST(SdlKeyboard, GameKeysLandOnTheirPcScanCodes) {
    // The arrow keys sit in the upper half of the table: up is 0x48 + 0x80 = 0xC8, the PC code
    // that follows an 0xE0 prefix. Both Enter keys must reach 0x1C.
    const std::pair<SDL_Scancode, int> keys[] = {
        {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_W, 0x11},        {SDL_SCANCODE_T, 0x14},
        {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_KP_ENTER, 0x1C}, {SDL_SCANCODE_A, 0x1E},
        {SDL_SCANCODE_S, 0x1F},      {SDL_SCANCODE_D, 0x20},        {SDL_SCANCODE_H, 0x23},
        {SDL_SCANCODE_Z, 0x2C},      {SDL_SCANCODE_X, 0x2D},        {SDL_SCANCODE_UP, 0xC8},
        {SDL_SCANCODE_LEFT, 0xCB},   {SDL_SCANCODE_RIGHT, 0xCD},    {SDL_SCANCODE_DOWN, 0xD0},
        {SDL_SCANCODE_SPACE, 0x39},  {SDL_SCANCODE_1, 0x02},        {SDL_SCANCODE_0, 0x0B},
    };
    for (const auto& [sdl, pc] : keys) {
        std::array<Uint8, SDL_NUM_SCANCODES> state{};
        state[sdl] = 1;
        unsigned char table[256];
        // Filled with 7 first, so any of the 256 entries the function fails to write raises the
        // sum below.
        std::memset(table, 7, sizeof table);
        FillScanCodeTable(state.data(), SDL_NUM_SCANCODES, table);
        int down = 0;
        for (int k = 0; k < 256; ++k) down += table[k];
        EXPECT_EQ(table[pc], 1) << SDL_GetScancodeName(sdl);
        // The sum shows that no other key is down. Keypad Enter sets two entries, 0x1C and one
        // more, so code that looks at only the main Enter key sees it too.
        EXPECT_EQ(down, sdl == SDL_SCANCODE_KP_ENTER ? 2 : 1) << SDL_GetScancodeName(sdl);
    }
}

TEST_F(SdlKitTest, NoKeyIsDownAtStart) {
    unsigned char table[256];
    // Stale values again: only a full write of zeros passes.
    std::memset(table, 7, sizeof table);
    ReadKeyboard(table);
    for (int k = 0; k < 256; ++k) EXPECT_EQ(table[k], 0) << k;
}

TEST_F(SdlKitTest, ErrorBoxGoesToStandardErrorUnderTests) {
    // Set before the call, since a real box would wait for somebody to close it.
    setenv("FROSTMERE_NO_MESSAGE_BOX", "1", 1);
    ::testing::internal::CaptureStderr();
    ShowMessageBox(KitWindowHandle(), "エラーが起こりました。終了します", "unknown");
    const std::string said = ::testing::internal::GetCapturedStderr();
    // Title and message must both reach standard error, the Japanese text unchanged in UTF-8.
    EXPECT_NE(said.find("unknown"), std::string::npos);
    EXPECT_NE(said.find("エラーが起こりました。終了します"), std::string::npos);
}

}  // namespace
