// SPDX-License-Identifier: MIT
// The compositor's play field against an exact blend: each draw computed in double precision
// from the pictures as decoded and rounded once, written here from the kit's rules (brightness
// scales each channel, the opacity scales alpha, see-through draws blend by alpha, the others
// copy). SDL's software renderer truncates at every step and drifts where prints overlap; the
// compositor must stay within 2/255 of the exact blend and no worse than SDL anywhere.
#include "platform/sdl/sdl_compose.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/assets.h"
#include "bench/game_scene.h"
#include "game/draw.h"
#include "platform/assets/asset_source.h"
#include "platform/compose/canvas.h"
#include "platform/compose/kernels.h"
#include "platform/kit.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/trace.h"
#include "sdl_test_drivers.h"

namespace {

// Draws a scene through the compositor and then through SDL, keeps the pixels and the traced kit
// calls of both runs, and replays the calls to work out what the pixels should have been.
// DrawField starts the kit, traces it and ends it again; Reference::Run takes the calls in order,
// filing pictures from the loads and painting the draws aimed at the play field. The trace has to
// begin before the assets load, or a draw would name a picture the reference does not hold. The
// last test leaves the kit aside and compares the kernel builds on made-up pixels.
const std::string kStaging = FROSTMERE_TEST_STAGING;

struct Picture {
    int w = 0, h = 0;
    std::vector<uint32_t> argb;   // straight
    bool has_alpha_hint = false;  // a stretch of a picture with alpha is drawn see-through
    // Unchecked: x and y must lie inside w by h.
    uint32_t At(int x, int y) const { return argb[static_cast<size_t>(y) * w + x]; }
};

// The caller frees the result. It is null when the file cannot be read or converted.
SDL_Surface* LoadArgb(const std::string& path) {
    SDL_Surface* s = IMG_Load((kStaging + "/" + path).c_str());
    if (!s) return nullptr;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    return c;
}

// Needs a 32-bit surface that holds the whole rectangle. The pitch is in bytes, so with a pitch of
// 148 row 2 starts at pixel 2 * 148 / 4 = 74.
Picture FromSurface(SDL_Surface* s, int x0, int y0, int w, int h) {
    Picture p{w, h, {}, false};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.argb.push_back(
                static_cast<const uint32_t*>(s->pixels)[(y0 + y) * s->pitch / 4 + x0 + x]);
    return p;
}

// The picture stretched as SDL stretches it (what both paths start from), straight ARGB.
Picture Stretch(const std::string& path, int w, int h) {
    SDL_Surface* src = LoadArgb(path);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(dst);
    // SDL takes the scale quality when a texture is created, so the hint has to come before the
    // texture.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, src);
    // Copying instead of blending keeps the picture's own alpha in dst; a blend over the empty
    // surface would darken see-through pixels.
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(r, t, nullptr, nullptr);
    Picture p = FromSurface(dst, 0, 0, w, h);
    // The texture goes before its renderer, and the renderer before the surface it draws into.
    SDL_DestroyTexture(t);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(dst);
    SDL_FreeSurface(src);
    return p;
}

// Shift 24 gives alpha, 16 red, 8 green and 0 blue. The result is signed so that two channels can
// be subtracted.
int Ch(uint32_t p, int shift) {
    return static_cast<int>((p >> shift) & 255);
}

// The exact blend of every traced draw onto the play field, rounded once per draw.
class Reference {
public:
    explicit Reference(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h, 0) {}

    // Loads are handled whatever target was current, while draws count only when aimed at `field`.
    // Order matters, since a draw blends over what earlier ones left. A failed ASSERT leaves only
    // this method, and the caller goes on with what was painted so far.
    void Run(const std::vector<KitCall>& calls, const std::string& field) {
        for (const KitCall& c : calls) {
            std::istringstream in(c.args);
            if (c.name == "LoadImageGrid") {
                std::string path;
                int count = 0, cw = 0, ch = 0;
                in >> std::quoted(path) >> count >> cw >> ch;
                SDL_Surface* s = LoadArgb(path);
                ASSERT_NE(s, nullptr) << path;
                for (int i = 0; i < count; ++i) {
                    // Cells run left to right, then down, and the sheet's width sets the columns.
                    // On a sheet 64 wide with cells of 16 by 16 there are 4 columns, so cell 5
                    // starts at (16, 16).
                    const int columns = s->w / cw;
                    pictures_[path + "#" + std::to_string(i)] =
                        FromSurface(s, (i % columns) * cw, (i / columns) * ch, cw, ch);
                }
                SDL_FreeSurface(s);
            } else if (c.name == "LoadImageFile") {
                std::string path;
                in >> std::quoted(path);
                // A file that does not load is passed over here; it matters only if a later draw
                // names it.
                if (SDL_Surface* s = LoadArgb(path)) {
                    pictures_[path] = FromSurface(s, 0, 0, s->w, s->h);
                    SDL_FreeSurface(s);
                }
            } else if (c.target != field || c.name.rfind("Set", 0) == 0) {
                continue;  // the state a call ran under is in its own line
            } else if (c.name == "DrawImage") {
                int x = 0, y = 0, transparent = 0;
                std::string name;
                in >> x >> y >> name >> transparent;
                auto it = pictures_.find(name);
                ASSERT_NE(it, pictures_.end()) << name;
                Draw(it->second, x, y, transparent != 0, c);
            } else if (c.name == "DrawImageStretched") {
                float x1, y1, x2, y2;
                std::string name;
                int transparent = 0;
                in >> x1 >> y1 >> x2 >> y2 >> name >> transparent;
                // Size and corner are truncated separately: from x1 = 10.5 to x2 = 42.25 the width
                // is 31 and the left edge 10.
                const int w = static_cast<int>(x2 - x1), h = static_cast<int>(y2 - y1);
                if (w <= 0 || h <= 0) continue;
                const Picture& whole = pictures_.at(name);
                // Taken from the unstretched picture, because shrinking can lose its few
                // see-through pixels and Draw would then take it for opaque.
                const bool alpha = std::any_of(whole.argb.begin(), whole.argb.end(),
                                               [](uint32_t p) { return (p >> 24) != 255; });
                Picture s = Stretch(name, w, h);
                s.has_alpha_hint = alpha;
                Draw(s, static_cast<int>(x1), static_cast<int>(y1), transparent != 0, c);
            } else if (c.name == "DrawCircle") {
                int x, y, r;
                std::string hex;
                in >> x >> y >> r >> hex;
                const uint32_t colour = static_cast<uint32_t>(std::stoul(hex, nullptr, 16));
                for (int dy = -r; dy <= r; ++dy) {
                    // Adding r rounds the disc out a little and keeps the root's argument from
                    // going negative, as |dy| is at most r. For r = 3 the half widths are 3 at dy
                    // = 0, 2 at dy = 2 and 1 at dy = 3.
                    const int half =
                        static_cast<int>(std::sqrt(double(r) * r + r - double(dy) * dy));
                    for (int dx = -half; dx <= half; ++dx)
                        Set(x + dx, y + dy, colour | 0xFF000000u);
                }
            } else if (c.name == "DrawTriangle") {
                // The map marker beside the map: SDL's own rasterising, not a blend; left out.
                int x[3], y[3];
                in >> x[0] >> y[0] >> x[1] >> y[1] >> x[2] >> y[2];
                // The right and bottom edges are exclusive, hence the + 1: corners (10,20),
                // (14,20) and (12,26) give the box 10,20 to 15,27.
                skipped_ = skipped_.Union({*std::min_element(x, x + 3), *std::min_element(y, y + 3),
                                           *std::max_element(x, x + 3) + 1,
                                           *std::max_element(y, y + 3) + 1});
            } else {
                // A new kind of draw on the play field fails the test until it gets a branch
                // above.
                ADD_FAILURE() << "the reference cannot draw " << c.Line();
            }
        }
    }
    bool Skipped(int x, int y) const {
        return x >= skipped_.x0 && x < skipped_.x1 && y >= skipped_.y0 && y < skipped_.y1;
    }
    int At(int x, int y, int shift) const {
        return Ch(px_[static_cast<size_t>(y) * w_ + x], shift);
    }

private:
    // Clips to the field, so a circle may hang over its edge.
    void Set(int x, int y, uint32_t p) {
        if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[static_cast<size_t>(y) * w_ + x] = p;
    }
    // Paints one picture with its corner at (x0, y0), under the brightness, blend mode and opacity
    // recorded with the call.
    void Draw(const Picture& p, int x0, int y0, bool transparent, const KitCall& c) {
        const bool alpha =
            p.has_alpha_hint ||
            std::any_of(p.argb.begin(), p.argb.end(), [](uint32_t v) { return (v >> 24) != 255; });
        // The opacity counts only when the call ran in a blend mode; otherwise it is taken as
        // full.
        const double o = c.blend ? c.opacity / 255.0 : 1.0;
        // A picture with alpha drawn without the transparent flag at full opacity is copied whole,
        // its clear pixels included.
        const bool see_through = (transparent && alpha) || o < 1.0;
        // Blue comes first because k counts channels from the lowest byte up.
        const double m[3] = {c.bright_b / 255.0, c.bright_g / 255.0, c.bright_r / 255.0};
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) {
                const int tx = x0 + x, ty = y0 + y;
                if (tx < 0 || ty < 0 || tx >= w_ || ty >= h_) continue;
                const uint32_t s = p.At(x, y);
                uint32_t& d = px_[static_cast<size_t>(ty) * w_ + tx];
                const double a = see_through ? Ch(s, 24) / 255.0 * o : 1.0;
                // Built aside because d is still read for the remaining channels. The field stays
                // opaque wherever something was drawn.
                uint32_t out = 0xFF000000u;
                for (int k = 0; k < 3; ++k) {
                    // With source 200 at full brightness, alpha 128, opacity 128 and 40 beneath, a
                    // is about 0.252 and v about 80.3, stored as 80. While brightness and opacity
                    // stay within 0 to 255, so does v, and no channel spills into the next.
                    const double v = Ch(s, 8 * k) * m[k] * a + Ch(d, 8 * k) * (1.0 - a);
                    out |= static_cast<uint32_t>(std::lround(v)) << (8 * k);
                }
                d = out;
            }
    }

    int w_, h_;
    std::vector<uint32_t> px_;
    // Keyed as the draws name them: the path for a whole picture, path#index for a grid cell.
    std::map<std::string, Picture> pictures_;
    compose::Rect skipped_;
};

// The name becomes part of the test's name, so it must be unique and fit for an identifier. `make`
// is a plain function pointer, so a lambda given here cannot capture.
struct Scene {
    const char* name;
    void (*make)();
};

// The play field after DrawGame, read from SDL; calls: the trace from start-up on.
std::vector<uint32_t> DrawField(bool compositor, const Scene& scene, std::vector<KitCall>* calls) {
    SetSdlCompositor(compositor);
    SetAssetSource(MakeFolderAssetSource(kStaging));
    PrepareSdlKit();
    // Tracing starts ahead of LoadAssets because the reference builds its pictures from the load
    // calls.
    StartTrace(true);
    EXPECT_EQ(KitInit(), 0);
    g_assets_loaded = false;  // a fresh kit: its own handles
    LoadAssets();
    scene.make();
    DrawGame();
    // SDL reads pixels from the current render target, so the play field has to be the target
    // during the read.
    SetDrawTarget(g_playfield_image);
    sdl_probe::SyncPixels();
    std::vector<uint32_t> px(500 * 500);
    const SDL_Rect field{0, 0, 500, 500};
    SDL_RenderReadPixels(SDL_GetRenderer(static_cast<SDL_Window*>(KitWindowHandle())), &field,
                         SDL_PIXELFORMAT_ARGB8888, px.data(), 500 * 4);
    SetDrawTarget(kBackBuffer);
    // Copied out before the trace is cleared below.
    if (calls) *calls = TracedCalls();
    StopTrace();
    ClearTrace();
    KitEnd();
    SetAssetSource(nullptr);
    // Back to the compositor, so that a run through SDL does not carry over into later tests.
    SetSdlCompositor(true);
    return px;
}

// Holds no state: DrawField starts and ends the kit for each path.
class ComposeAgainstExactBlend : public ::testing::TestWithParam<Scene> {};

// Each run generates its own world (seeded from the system), so each path is judged against the
// exact blend of its own draws, and "no worse than SDL" by the worst pixel of each.
TEST_P(ComposeAgainstExactBlend, WithinTwoAndNoWorseThanSdl) {
    ASSERT_TRUE(std::filesystem::exists(kStaging + "/image/title.png")) << "assets not staged";
    // SDL looks at its driver settings when it starts, so this precedes the first KitInit.
    ChooseHeadlessDrivers();
    std::vector<KitCall> calls, sdl_calls;
    const std::vector<uint32_t> composed = DrawField(true, GetParam(), &calls);
    const std::vector<uint32_t> sdl = DrawField(false, GetParam(), &sdl_calls);
    Reference ref(500, 500), sdl_ref(500, 500);
    // Must match the target name in the trace exactly, or the draws are passed over and the
    // reference stays black.
    ref.Run(calls, "offscreen500x500");
    sdl_ref.Run(sdl_calls, "offscreen500x500");
    int worst = 0, worst_sdl = 0, wx = 0, wy = 0;
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 500; ++x)
            for (int shift : {0, 8, 16}) {
                // The two worlds differ, so their markers may too; a pixel under either box is
                // left out for both, which keeps the two worst values over the same area.
                if (ref.Skipped(x, y) || sdl_ref.Skipped(x, y)) continue;
                const int want = ref.At(x, y, shift);
                const int c = std::abs(Ch(composed[y * 500 + x], shift) - want);
                const int s = std::abs(Ch(sdl[y * 500 + x], shift) - sdl_ref.At(x, y, shift));
                if (c > worst) {
                    worst = c;
                    wx = x;
                    wy = y;
                }
                worst_sdl = std::max(worst_sdl, s);
            }
    // The place is printed in decimal before the switch to hex; the compositor's pixel follows as
    // one ARGB word.
    EXPECT_LE(worst, 2) << "at " << wx << "," << wy << ": exact " << std::hex << ref.At(wx, wy, 16)
                        << "," << ref.At(wx, wy, 8) << "," << ref.At(wx, wy, 0) << " compositor "
                        << composed[wy * 500 + wx];
    EXPECT_LE(worst, worst_sdl);
    std::printf("%s: compositor at most %d/255 from the exact blend, SDL %d/255\n", GetParam().name,
                worst, worst_sdl);
}

INSTANTIATE_TEST_SUITE_P(Scenes, ComposeAgainstExactBlend,
                         ::testing::Values(Scene{"InPlay", [] { PlayedGame(56, 700); }},
                                           Scene{"Crowded", [] { CrowdedView(); }}),
                         [](const auto& scene) { return std::string(scene.param.name); });

// The builds of the row loops give the same bytes, at every length and alpha.
TEST(ComposeKernels, EveryBuildGivesThePlainBytes) {
    std::vector<uint32_t> src(67), dst(67);
    for (size_t i = 0; i < src.size(); ++i) {
        // The source is premultiplied: capping the colour at alpha keeps source plus faded
        // destination within a byte. For i = 5 alpha is 185 and 199 is capped to 185.
        const uint32_t a = (i * 37) % 256;
        const uint32_t c = std::min<uint32_t>(a, (i * 91) % 256);
        src[i] = a << 24 | c << 16 | (c / 2) << 8 | (c / 3);
        dst[i] = 0xFF000000u | static_cast<uint32_t>((i * 12345) & 0xFFFFFF);
    }
    const uint16_t m[4] = {200, 255, 17, 255};
    // Gives the bytes of one build, or nothing when UseKernels turns the name down. The whole
    // buffers go into the result, so a stray write past n shows up in the comparison as well.
    auto run = [&](const char* name) {
        std::vector<uint32_t> out;
        if (!compose::UseKernels(name)) return out;
        // The lengths fall on and between multiples of 4 and 8, so full vectors and leftover
        // pixels are both met; 0 covers the empty row.
        for (int n : {0, 1, 3, 4, 5, 8, 13, 24, 29, 67}) {
            std::vector<uint32_t> a = dst, b = dst, c = dst;
            compose::ActiveKernels().blend(a.data(), src.data(), n);
            compose::ActiveKernels().scaled(b.data(), src.data(), n, m, 130, false);
            compose::ActiveKernels().scaled(c.data(), src.data(), n, m, 255, true);
            out.insert(out.end(), a.begin(), a.end());
            out.insert(out.end(), b.begin(), b.end());
            out.insert(out.end(), c.begin(), c.end());
        }
        // A whole sprite of three rows, 30 wide, clear outside its runs, onto rows 32 apart.
        const compose::Run runs[3] = {{2, 19}, {0, 0}, {5, 30}};
        // Each row has two pixels to the right of the sprite, and the middle row has an empty run,
        // so writing outside the runs can be seen too.
        std::vector<uint32_t> sprite(3 * 30, 0), rows(3 * 32);
        for (int r = 0; r < 3; ++r)
            for (int x = runs[r].x0; x < runs[r].x1; ++x) sprite[r * 30 + x] = src[r * 12 + x];
        for (size_t i = 0; i < rows.size(); ++i) rows[i] = dst[i % dst.size()];
        // Copied before blend_rows changes rows, so both loops start from the same pixels.
        std::vector<uint32_t> faded = rows;
        compose::ActiveKernels().blend_rows(rows.data(), 32, sprite.data(), 30, 3, runs);
        compose::ActiveKernels().fade_rows(faded.data(), 32, sprite.data(), 30, 3, runs,
                                           compose::FadeOf(m, 130));
        out.insert(out.end(), rows.begin(), rows.end());
        out.insert(out.end(), faded.begin(), faded.end());
        return out;
    };
    const std::vector<uint32_t> plain = run("plain");
    ASSERT_FALSE(plain.empty());
    for (const char* name : {"sse2", "avx2", "avx512"}) {
        const std::vector<uint32_t> got = run(name);
        // Empty means this build could not be chosen here, which is no failure.
        if (!got.empty()) {
            EXPECT_EQ(got, plain) << name;
        }
    }
    compose::UseKernels("plain");
    // One pixel by hand: src over dst.
    const uint32_t s5 = src[5], d5 = dst[5], keep = 255 - (s5 >> 24);
    uint32_t want = 0;
    for (int k = 0; k < 4; ++k)
        want |= (((s5 >> (8 * k)) & 255) + compose::Div255(((d5 >> (8 * k)) & 255) * keep))
                << (8 * k);
    // Nine lengths come before 67, each adding three buffers of 67 pixels. Changing the lengths or
    // the order of the inserts moves this index.
    EXPECT_EQ(plain[9 * 3 * 67 + 5], want);  // the blend of the whole row (the last length)
}

}  // namespace
