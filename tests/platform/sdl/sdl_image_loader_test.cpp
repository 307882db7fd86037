// SPDX-License-Identifier: MIT
// Pictures are decoded on a worker after the first frame: whenever a picture is first drawn
// (before the worker began, while it runs, after it finished) it comes out whole, at its size,
// under the handle it was given at load; a picture that fails on the worker is lost alone; and
// the kit can end while the worker is busy.
#include "platform/sdl/sdl_image_loader.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/kit.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_compose.h"
#include "sdl_test_drivers.h"
#include "sdl_test_media.h"

namespace {

const bool kDrivers = ChooseHeadlessDrivers();

uint32_t Crc32(const unsigned char* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// A PNG whose chunks are all sound (so it passes every check at load) but whose image data
// is no deflate stream: only the decoder finds out.
AssetBytes UndecodablePng() {
    AssetBytes png = media::SolidPng(30, 30, 0xFF00FF00);
    for (size_t at = 8; at + 12 <= png.size();) {
        const size_t length = size_t{png[at]} << 24 | size_t{png[at + 1]} << 16 |
                              size_t{png[at + 2]} << 8 | png[at + 3];
        if (std::memcmp(&png[at + 4], "IDAT", 4) == 0 && length > 3) {
            png[at + 8 + 2] = 0x07;  // after the zlib header: a final block of the reserved type
            const uint32_t crc = Crc32(&png[at + 4], length + 4);
            for (int i = 0; i < 4; ++i)
                png[at + 8 + length + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
            break;
        }
        at += length + 12;
    }
    return png;
}

struct Picture {
    const char* path;
    int w, h;
    uint32_t argb;
    int cells = 0;  // a grid of this many cells in a row, each w x h
};

// Opaque pictures light exactly their own pixels; half_blue is blended over black.
const std::vector<Picture>& Pictures() {
    static const std::vector<Picture> pictures{
        {"wide.png", 37, 23, 0xFFFF0000}, {"tall.png", 12, 61, 0xFF00FF00},
        {"dot.png", 1, 1, 0xFFFFFFFF},    {"half_blue.png", 20, 20, 0x800000FF},
        {"cells.png", 10, 10, 0, 4},      {"big.png", 400, 300, 0xFF808080},
    };
    return pictures;
}

constexpr uint32_t kCellColours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};

const std::map<std::string, AssetBytes>& Files() {
    static std::map<std::string, AssetBytes> files;
    if (!files.empty()) return files;
    for (const Picture& p : Pictures())
        files[p.path] = p.cells ? media::Png(p.w * p.cells, p.h,
                                             [](int x, int) { return kCellColours[x / 10]; })
                                : media::SolidPng(p.w, p.h, p.argb);
    files["undecodable.png"] = UndecodablePng();
    return files;
}

// Large, varied pictures keep the worker busy for a while; only the test of an end in their
// midst pays for encoding them.
constexpr int kNoisePictures = 3;
std::string NoisePath(int i) {
    return "noise" + std::to_string(i) + ".png";
}
std::map<std::string, AssetBytes> FilesWithNoise() {
    std::map<std::string, AssetBytes> files = Files();
    for (int i = 0; i < kNoisePictures; ++i)
        files[NoisePath(i)] = media::Png(800, 600, [i](int x, int y) {
            return 0xFF000000u | static_cast<uint32_t>((x * 2654435761u) ^ (y * 40503u) ^ i);
        });
    return files;
}

void StartKit(bool compositor, const std::map<std::string, AssetBytes>& files = Files()) {
    SetSdlCompositor(compositor);
    SetAssetSource(std::make_unique<media::MemorySource>(files));
    PrepareSdlKit();
    ASSERT_EQ(KitInit(), 0) << SDL_GetError();
}

void EndKit() {
    KitEnd();
    SetAssetSource(nullptr);
    SetSdlCompositor(true);
}

// Frames until the worker has handed every picture over.
bool PresentUntilDecoded() {
    for (int i = 0; i < 1000 && sdl_probe::PicturesDecoding() > 0; ++i) {
        PresentFrame();
        SDL_Delay(10);
    }
    return sdl_probe::PicturesDecoding() == 0;
}

uint32_t ReadPixel(int x, int y) {
    uint32_t p = 0;
    const SDL_Rect r{x, y, 1, 1};
    sdl_probe::SyncPixels();
    SDL_Renderer* renderer = SDL_GetRenderer(static_cast<SDL_Window*>(KitWindowHandle()));
    EXPECT_EQ(SDL_RenderReadPixels(renderer, &r, SDL_PIXELFORMAT_ARGB8888, &p, 4), 0);
    return p & 0xFFFFFF;
}

// Pixels of the back buffer in a rectangle that are not black.
int Lit(int x, int y, int w, int h) {
    std::vector<uint32_t> p(static_cast<size_t>(w) * h);
    const SDL_Rect r{x, y, w, h};
    sdl_probe::SyncPixels();
    SDL_Renderer* renderer = SDL_GetRenderer(static_cast<SDL_Window*>(KitWindowHandle()));
    EXPECT_EQ(SDL_RenderReadPixels(renderer, &r, SDL_PIXELFORMAT_ARGB8888, p.data(), w * 4), 0);
    int n = 0;
    for (uint32_t v : p) n += (v & 0xFFFFFF) != 0;
    return n;
}

enum class FirstDraw { before_the_worker, as_the_worker_starts, after_the_worker };

struct Case {
    const char* name;
    FirstDraw when;
    bool compositor;
};

class DeferredPictures : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        ASSERT_TRUE(kDrivers);
        StartKit(GetParam().compositor);
    }
    void TearDown() override { EndKit(); }
};

TEST_P(DeferredPictures, EveryHandleDrawsItsWholePictureAtItsSize) {
    // Handles as they always were: one number a picture or cell, in the order of the loads.
    std::vector<int> handles;
    for (const Picture& p : Pictures()) {
        if (p.cells) {
            std::vector<int> cells(static_cast<size_t>(p.cells), -1);
            ASSERT_EQ(LoadImageGrid(p.path, p.cells, p.cells, 1, p.w, p.h, cells.data()), 0);
            handles.insert(handles.end(), cells.begin(), cells.end());
        } else {
            handles.push_back(LoadImageFile(p.path));
        }
    }
    for (size_t i = 0; i < handles.size(); ++i) EXPECT_EQ(handles[i], static_cast<int>(i));
    EXPECT_GT(sdl_probe::PicturesDecoding(), 0) << "decoded at load, not deferred";

    if (GetParam().when != FirstDraw::before_the_worker) PresentFrame();
    if (GetParam().when == FirstDraw::after_the_worker) {
        ASSERT_TRUE(PresentUntilDecoded());
    }

    size_t next = 0;
    for (const Picture& p : Pictures()) {
        for (int cell = 0; cell < std::max(p.cells, 1); ++cell) {
            SCOPED_TRACE(std::string(p.path) + " cell " + std::to_string(cell));
            ClearDrawTarget();
            DrawImage(100, 100, handles[next++], true);
            const uint32_t argb = p.cells ? kCellColours[cell] : p.argb;
            // Over black: an opaque pixel is itself, a half-clear one about half of it.
            const uint32_t alpha = argb >> 24;
            uint32_t want = 0;
            for (int shift = 0; shift < 24; shift += 8)
                want |= (((argb >> shift) & 255) * alpha / 255) << shift;
            const uint32_t got = ReadPixel(100 + p.w / 2, 100 + p.h / 2);
            for (int shift = 0; shift < 24; shift += 8)
                EXPECT_NEAR(static_cast<int>((got >> shift) & 255),
                            static_cast<int>((want >> shift) & 255), 2);
            EXPECT_EQ(Lit(98, 98, std::min(p.w, 200) + 4, std::min(p.h, 200) + 4),
                      std::min(p.w, 200 + 2) * std::min(p.h, 200 + 2));
        }
    }
    EXPECT_EQ(sdl_probe::PicturesDecoding(), 0) << "drawn, so decoded";
}

INSTANTIATE_TEST_SUITE_P(
    When, DeferredPictures,
    ::testing::Values(Case{"BeforeTheWorker", FirstDraw::before_the_worker, true},
                      Case{"AsTheWorkerStarts", FirstDraw::as_the_worker_starts, true},
                      Case{"AfterTheWorker", FirstDraw::after_the_worker, true},
                      Case{"BeforeTheWorkerSdlDrawing", FirstDraw::before_the_worker, false},
                      Case{"AfterTheWorkerSdlDrawing", FirstDraw::after_the_worker, false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(DeferredPictureFailures, APictureThatFailsToDecodeLosesOnlyItself) {
    ASSERT_TRUE(kDrivers);
    for (const bool on_worker : {false, true}) {
        SCOPED_TRACE(on_worker ? "decoded on the worker" : "decoded when drawn");
        StartKit(true);
        const int before = LoadImageFile("wide.png");
        const int bad = LoadImageFile("undecodable.png");
        const int after = LoadImageFile("tall.png");
        // Its bytes pass every check at load, so it has its handle; its pixels never come.
        EXPECT_EQ(bad, before + 1);
        EXPECT_EQ(after, bad + 1);
        if (on_worker) {
            ASSERT_TRUE(PresentUntilDecoded());
        }
        ClearDrawTarget();
        DrawImage(100, 100, bad, false);
        EXPECT_EQ(Lit(90, 90, 50, 50), 0);
        DrawImage(100, 100, before, false);
        DrawImage(300, 100, after, false);
        EXPECT_EQ(ReadPixel(110, 110), 0xFF0000u);
        EXPECT_EQ(ReadPixel(305, 150), 0x00FF00u);
        EXPECT_EQ(Lit(90, 90, 57, 43), 37 * 23);
        EndKit();
    }
}

// With the compositor a decoded picture becomes an SDL texture only when SDL first needs it:
// drawn onto a target with alpha (SDL draws there) or stretched (SDL stretches it once).
TEST(DeferredPictureTextures, SdlGetsThePictureWhenItFirstNeedsIt) {
    ASSERT_TRUE(kDrivers);
    for (const bool decoded_first : {false, true}) {
        SCOPED_TRACE(decoded_first ? "after the worker" : "before the worker");
        StartKit(true);
        const int red = LoadImageFile("wide.png");
        const int green = LoadImageFile("tall.png");
        const int layer = MakeOffscreenImage(200, 200, true);
        ASSERT_GE(layer, 0);
        if (decoded_first) {
            ASSERT_TRUE(PresentUntilDecoded());
        }
        SetDrawTarget(layer);
        ClearDrawTarget();
        DrawImage(10, 10, red, false);
        SetDrawTarget(kBackBuffer);
        ClearDrawTarget();
        DrawImage(100, 100, layer, true);
        DrawImageStretched(400, 100, 424, 222, green, false);  // twice as wide and tall
        EXPECT_EQ(ReadPixel(110 + 18, 110 + 11), 0xFF0000u);
        EXPECT_EQ(Lit(90, 90, 220, 220), 37 * 23);
        EXPECT_EQ(ReadPixel(412, 160), 0x00FF00u);
        EXPECT_EQ(Lit(390, 90, 50, 150), 24 * 122);
        EndKit();
    }
}

// Pictures asked for soon are taken ahead of those loaded before them, in the order asked; one
// taken out of turn (drawn before its decode) leaves the order of the rest as it was.
TEST(DeferredPictureOrder, PicturesAskedForSoonComeFirst) {
    PictureLoader loader;  // its workers are not started: the order stays to be seen
    std::vector<int> ids;
    for (int i = 0; i < 6; ++i) {
        PictureJob job;
        job.bytes = Files().at("wide.png");
        job.cells = {{0, 0, 37, 23}};
        job.sprites = true;
        ids.push_back(loader.Add(std::move(job)));
    }
    loader.Prefer(ids[5]);
    loader.Prefer(ids[4]);
    loader.Prefer(ids[5]);  // already ahead: stays where it is
    EXPECT_EQ(loader.Waiting(), (std::vector<int>{ids[5], ids[4], ids[0], ids[1], ids[2], ids[3]}));
    EXPECT_NE(loader.Take(ids[4]).surface, nullptr);  // drawn first: decoded here
    loader.Prefer(ids[2]);
    EXPECT_EQ(loader.Waiting(), (std::vector<int>{ids[5], ids[2], ids[0], ids[1], ids[3]}));
    loader.Start();
    EXPECT_NE(loader.Take(ids[3]).surface, nullptr);  // the rest still come
}

// The kit ends (and starts again) while the worker is in the middle of large pictures: the
// sanitizer build finds no leak, no use after free and no race in this.
TEST(DeferredPictureEnd, EndingTheKitWhilePicturesDecodeIsClean) {
    ASSERT_TRUE(kDrivers);
    const auto files = FilesWithNoise();
    for (int round = 0; round < 3; ++round) {
        StartKit(round != 1, files);
        for (int i = 0; i < kNoisePictures; ++i) EXPECT_GE(LoadImageFile(NoisePath(i).c_str()), 0);
        PresentFrame();  // the worker starts
        if (round == 2) SDL_Delay(20);
        EndKit();
    }
    StartKit(true, files);
    const int red = LoadImageFile("wide.png");
    PresentFrame();
    ClearDrawTarget();
    DrawImage(0, 0, red, false);
    EXPECT_EQ(ReadPixel(5, 5), 0xFF0000u);
    EndKit();
}

}  // namespace
