// SPDX-License-Identifier: MIT
// Checks on the pictures in the staging folder: the sizes and layouts that the game relies on,
// and that the generator draws the same bytes on every run.
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/assets.h"

namespace {

namespace fs = std::filesystem;
const fs::path kStaging = FROSTMERE_STAGING_DIR;

// The alpha channel of a PNG; colour plays no part in these checks.
class Picture {
public:
    explicit Picture(const std::string& asset) {
        cairo_surface_t* s = cairo_image_surface_create_from_png((kStaging / asset).c_str());
        if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
            width_ = cairo_image_surface_get_width(s);
            height_ = cairo_image_surface_get_height(s);
            const bool has_alpha = cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
            const unsigned char* data = cairo_image_surface_get_data(s);
            const int stride = cairo_image_surface_get_stride(s);
            alpha_.resize(static_cast<size_t>(width_) * height_);
            brightest_.resize(alpha_.size());
            for (int y = 0; y < height_; ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
                for (int x = 0; x < width_; ++x) {
                    alpha_[y * width_ + x] = has_alpha ? static_cast<uint8_t>(row[x] >> 24) : 255;
                    const uint32_t p = row[x];
                    brightest_[y * width_ + x] =
                        static_cast<uint8_t>(std::max({p >> 16 & 0xff, p >> 8 & 0xff, p & 0xff}));
                }
            }
        }
        cairo_surface_destroy(s);
    }
    bool Loaded() const { return width_ > 0; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Alpha(int x, int y) const { return alpha_[y * width_ + x]; }
    int Brightest(int x, int y) const { return brightest_[y * width_ + x]; }
    // Extremes of alpha over the rectangle from (x0, y0) to (x1, y1), both corners included.
    int MaxAlpha(int x0, int y0, int x1, int y1) const { return Fold(x0, y0, x1, y1, 0, true); }
    int MinAlpha(int x0, int y0, int x1, int y1) const { return Fold(x0, y0, x1, y1, 255, false); }
    int MinAlpha() const { return MinAlpha(0, 0, width_ - 1, height_ - 1); }
    // The brightest colour channel (premultiplied) over the rectangle.
    int MaxBrightness(int x0, int y0, int x1, int y1) const {
        int v = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) v = std::max(v, int(brightest_[y * width_ + x]));
        return v;
    }

private:
    int Fold(int x0, int y0, int x1, int y1, int start, bool max) const {
        int v = start;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                v = max ? std::max(v, Alpha(x, y)) : std::min(v, Alpha(x, y));
        return v;
    }
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> alpha_;
    std::vector<uint8_t> brightest_;
};

const char* const kTracks[] = {"player", "chicken", "rabbit", "mouse", "deer", "snake", "wolf"};
std::string TrackPath(const char* track) {
    return std::string("image/footprint/") + track + ".png";
}

TEST(Pictures, EachHasTheSizeTheGameCutsItBy) {
    struct Case {
        std::string path;
        int width;
        int height;
    };
    std::vector<Case> cases = {
        {"image/gameback.png", 500, 500},     {"image/player.png", 400, 100},
        {"image/map.png", 100, 100},          {"image/UI/UI.png", 800, 600},
        {"image/UI/result_UI.png", 800, 600}, {"image/title.png", 800, 600},
        {"image/how_to_play.png", 800, 600},  {"image/icon64.png", 64, 64},
        {"image/options.png", 800, 600},      {"image/icon32.png", 32, 32},
        {"image/icon16.png", 16, 16},
    };
    for (const char* animal : {"chicken", "rabbit", "mouse", "deer"})
        cases.push_back({std::string("image/board/") + animal + ".png", 32, 32});
    for (const char* track : kTracks) cases.push_back({TrackPath(track), 200, 50});
    for (const Case& c : cases) {
        const Picture p(c.path);
        ASSERT_TRUE(p.Loaded()) << c.path;
        EXPECT_EQ(p.Width(), c.width) << c.path;
        EXPECT_EQ(p.Height(), c.height) << c.path;
    }
}

// The page draws its key lines over the title's and the frame's, at the places the game names:
// each is opaque, meets the picture under it seamlessly at its edges, and says something else.
TEST(Pictures, PageKeyLinesFitWhereTheGameDrawsThem) {
    struct Case {
        std::string line, under;
        int x, y;
    };
    const Case cases[] = {
        {"image/UI/page_title_keys.png", "image/title.png", kPageTitleKeysX, kPageTitleKeysY},
        {"image/UI/page_frame_keys.png", "image/UI/UI.png", kPageFrameKeysX, kPageFrameKeysY},
    };
    for (const Case& c : cases) {
        const Picture line(c.line), under(c.under);
        ASSERT_TRUE(line.Loaded() && under.Loaded()) << c.line;
        ASSERT_LE(c.x + line.Width(), under.Width()) << c.line;
        ASSERT_LE(c.y + line.Height(), under.Height()) << c.line;
        EXPECT_EQ(line.MinAlpha(0, 0, line.Width() - 1, line.Height() - 1), 255) << c.line;
        int edge_differs = 0, inside_differs = 0;
        for (int y = 0; y < line.Height(); ++y)
            for (int x = 0; x < line.Width(); ++x) {
                const bool differs = line.Brightest(x, y) != under.Brightest(c.x + x, c.y + y);
                const bool edge =
                    x == 0 || y == 0 || x == line.Width() - 1 || y == line.Height() - 1;
                (edge ? edge_differs : inside_differs) += differs;
            }
        EXPECT_EQ(edge_differs, 0) << c.line << " shows a seam";
        EXPECT_GT(inside_differs, 50) << c.line << " says what the picture under it says";
    }
}

// Alpha of one 50 x 50 cell, turned `turns` quarter turns counter-clockwise.
std::vector<int> Cell(const Picture& strip, int cell, int turns) {
    std::vector<int> out(50 * 50);
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 50; ++x) {
            int sx = x, sy = y;
            for (int t = 0; t < turns; ++t) {  // what lands on (sx, sy) after one more turn
                const int nx = 49 - sy;
                sy = sx;
                sx = nx;
            }
            out[y * 50 + x] = strip.Alpha(cell * 50 + sx, sy);
        }
    }
    return out;
}

double Correlation(const std::vector<int>& a, const std::vector<int>& b) {
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ab += a[i] * b[i];
        aa += a[i] * a[i];
        bb += b[i] * b[i];
    }
    return ab / std::sqrt(aa * bb + 1e-9);
}

TEST(Pictures, FootprintCellsHoldOnePrintTurnedToTheirDirection) {
    for (const char* track : kTracks) {
        SCOPED_TRACE(track);
        const Picture strip(TrackPath(track));
        ASSERT_TRUE(strip.Loaded());
        const std::vector<int> up = Cell(strip, 0, 0);
        for (int cell = 0; cell < 4; ++cell) {
            const int x0 = cell * 50;
            EXPECT_GE(strip.MaxAlpha(x0, 0, x0 + 49, 49), 128) << "cell " << cell << " is empty";
            // Corners stay clear, so neighbouring prints never show the cell's square.
            for (int cx : {x0, x0 + 46})
                for (int cy : {0, 46})
                    EXPECT_LT(strip.MaxAlpha(cx, cy, cx + 3, cy + 3), 24) << "cell " << cell;
            // Cell i is the up-walking print after i quarter turns counter-clockwise (left,
            // down, right): no other turn matches it better.
            double scores[4];
            for (int turns = 0; turns < 4; ++turns)
                scores[turns] = Correlation(Cell(strip, cell, 4 - turns), up);
            const double best = *std::max_element(scores, scores + 4);
            EXPECT_GE(scores[cell], best - 1e-9) << "cell " << cell;
        }
    }
}

// How far a creature walks between two of its prints at 60 frames a second: its speed times
// the frames of its print spacing, rounded down.
struct TrailSpacing {
    const char* track;
    double pixels;
    bool diagonal;  // walks diagonals too (the player, and the prey that head for a target)
};
const TrailSpacing kSpacings[] = {
    {"player", 49, true}, {"chicken", 29, false}, {"rabbit", 45, true}, {"mouse", 17, true},
    {"deer", 56, true},   {"snake", 60, false},   {"wolf", 38, false},
};

// Two prints of one cell laid `spacing` apart along the unit vector (ux, uy), as a trail lays
// them: some line across the way between their centres must cross nothing but bare snow.
bool GapBetweenTwoPrints(const Picture& strip, int cell, double ux, double uy, double spacing) {
    constexpr int kSize = 200;
    std::vector<int> alpha(kSize * kSize, 0);
    const double ax = kSize / 2, ay = kSize / 2, bx = ax + ux * spacing, by = ay + uy * spacing;
    for (auto [ox, oy] : {std::pair{ax, ay}, std::pair{bx, by}})
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x) {
                int& a = alpha[(int(oy) - 25 + y) * kSize + int(ox) - 25 + x];
                a = 255 - (255 - a) * (255 - strip.Alpha(cell * 50 + x, y)) / 255;
            }
    for (double t = 0; t <= spacing; t += 0.5) {
        int darkest = 0;
        for (double w = -35; w <= 35; w += 0.5) {
            const int x = int(std::lround(ax + ux * t - uy * w));
            const int y = int(std::lround(ay + uy * t + ux * w));
            darkest = std::max(darkest, alpha[y * kSize + x]);
        }
        if (darkest < 24) return true;
    }
    return false;
}

TEST(Pictures, TrailsLeaveSnowBetweenTheirPrints) {
    // Cell order: up, left, down, right; the next print lies ahead in the cell's direction.
    const double kAhead[4][2] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}};
    for (const TrailSpacing& t : kSpacings) {
        SCOPED_TRACE(t.track);
        const Picture strip(TrackPath(t.track));
        ASSERT_TRUE(strip.Loaded());
        for (int cell = 0; cell < 4; ++cell) {
            const double* u = kAhead[cell];
            EXPECT_TRUE(GapBetweenTwoPrints(strip, cell, u[0], u[1], t.pixels)) << "cell " << cell;
            // A diagonal trail is drawn with the upright prints (up or down) all along.
            if (!t.diagonal || cell % 2 == 1) continue;
            for (double side : {-1.0, 1.0}) {
                const double d = std::sqrt(0.5);
                EXPECT_TRUE(GapBetweenTwoPrints(strip, cell, d * (u[0] - side * u[1]),
                                                d * (u[1] + side * u[0]), t.pixels))
                    << "cell " << cell << " diagonal " << side;
            }
        }
    }
}

TEST(Pictures, NoPrintRunsIntoItsCellsEdge) {
    for (const char* track : kTracks) {
        SCOPED_TRACE(track);
        const Picture strip(TrackPath(track));
        ASSERT_TRUE(strip.Loaded());
        for (int cell = 0; cell < 4; ++cell) {
            const int x0 = cell * 50;
            const int border = std::max(
                {strip.MaxAlpha(x0, 0, x0 + 49, 1), strip.MaxAlpha(x0, 48, x0 + 49, 49),
                 strip.MaxAlpha(x0, 0, x0 + 1, 49), strip.MaxAlpha(x0 + 48, 0, x0 + 49, 49)});
            EXPECT_LE(border, 8) << "cell " << cell;
        }
    }
    // The wolf's print, which chains most closely for its size, is short along its way.
    const Picture wolf(TrackPath("wolf"));
    int first = -1, last = -1;
    for (int y = 0; y < 50; ++y)
        if (wolf.MaxAlpha(0, y, 49, y) > 8) {
            if (first < 0) first = y;
            last = y;
        }
    EXPECT_GE(last - first + 1, 24);
    EXPECT_LE(last - first + 1, 30);
}

// What a glance takes in of a print: how much of the cell it dents, and how it fills the
// box around it (a solid hoof fills it, toes and separate feet leave it mostly empty).
struct Shape {
    double area = 0;  // pixels of the dent
    double fill = 0;  // area over the bounding box's area
};

Shape ShapeOf(const std::vector<int>& cell) {
    int x0 = 50, y0 = 50, x1 = -1, y1 = -1;
    Shape s;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            if (cell[y * 50 + x] >= 96) {
                s.area += 1;
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 >= x0) s.fill = s.area / ((x1 - x0 + 1) * (y1 - y0 + 1));
    return s;
}

TEST(Pictures, NoTwoFootprintsAlike) {
    for (size_t i = 0; i < std::size(kTracks); ++i) {
        for (size_t j = i + 1; j < std::size(kTracks); ++j) {
            const std::vector<int> a = Cell(Picture(TrackPath(kTracks[i])), 0, 0);
            const std::vector<int> b = Cell(Picture(TrackPath(kTracks[j])), 0, 0);
            EXPECT_LT(Correlation(a, b), 0.9) << kTracks[i] << " and " << kTracks[j];
        }
    }
}

TEST(Pictures, DeerAndRabbitAreToldApartAtAGlance) {
    // Both are a pair of long marks and two small ones unless the deer's hoof is big and solid
    // and the rabbit's feet are narrow and spread.
    const Shape deer = ShapeOf(Cell(Picture(TrackPath("deer")), 0, 0));
    const Shape rabbit = ShapeOf(Cell(Picture(TrackPath("rabbit")), 0, 0));
    EXPECT_GE(deer.area, 1.8 * rabbit.area);
    EXPECT_GE(deer.fill, 2.0 * rabbit.fill);
}

TEST(Pictures, HunterStandsOnItsFeetInEveryCell) {
    const Picture strip("image/player.png");
    ASSERT_TRUE(strip.Loaded());
    for (int cell = 0; cell < 4; ++cell) {
        const int x0 = cell * 100;
        EXPECT_EQ(strip.MaxAlpha(x0 + 50, 68, x0 + 60, 75), 255)
            << "no boots at the feet, cell " << cell;
        EXPECT_EQ(strip.MaxAlpha(x0, 86, x0 + 99, 99), 0) << "drawn below the feet, cell " << cell;
        EXPECT_EQ(strip.MaxAlpha(x0, 0, x0 + 9, 9), 0) << "cell " << cell;
        EXPECT_EQ(strip.MaxAlpha(x0 + 90, 0, x0 + 99, 9), 0) << "cell " << cell;
    }
}

// A review draws each animal facing its way, four cells of 40 as the hunter's: every cell drawn,
// left the mirror of right (its back stays up), up and down turned from the side view.
TEST(Pictures, ReviewAnimalsFaceTheFourWays) {
    for (const char* beast : {"chicken", "rabbit", "mouse", "deer", "snake", "wolf"}) {
        SCOPED_TRACE(beast);
        const Picture p(std::string("image/review/") + beast + ".png");
        ASSERT_TRUE(p.Loaded());
        ASSERT_EQ(p.Width(), 160);
        ASSERT_EQ(p.Height(), 40);
        const auto differ = [&](int cell_a, int cell_b, bool mirrored) {
            long sum = 0;
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x) {
                    const int xb = mirrored ? 39 - x : x;
                    sum += std::abs(p.Alpha(cell_a * 40 + x, y) - p.Alpha(cell_b * 40 + xb, y)) +
                           std::abs(p.Brightest(cell_a * 40 + x, y) -
                                    p.Brightest(cell_b * 40 + xb, y));
                }
            return sum / (40.0 * 40.0);
        };
        for (int cell = 0; cell < 4; ++cell) {
            EXPECT_EQ(p.MaxAlpha(cell * 40 + 5, 5, cell * 40 + 34, 34), 255) << "cell " << cell;
            EXPECT_EQ(p.MaxAlpha(cell * 40, 0, cell * 40 + 1, 1), 0) << "cell " << cell;
        }
        EXPECT_LT(differ(1, 3, true), 2.0);
        EXPECT_GT(differ(1, 3, false), 5.0);
        EXPECT_GT(differ(0, 2, false), 5.0);
        EXPECT_GT(differ(0, 3, false), 5.0);
    }
}

TEST(Pictures, FeaturesFitTheirAnchorsAndStandOnThem) {
    struct Case {
        const char* path;
        int foot_x;
        int foot_y;
        double radius;
    };
    const Case cases[] = {{"image/object/tree.png", 65, 145, 25},
                          {"image/object/stone.png", 34, 71, 16},
                          {"image/object/pipe.png", 92, 112, 32.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Picture p(c.path);
        ASSERT_TRUE(p.Loaded());
        EXPECT_GE(c.foot_x, c.radius);
        EXPECT_GE(p.Width(), c.foot_x + c.radius);
        EXPECT_GT(p.Height(), c.foot_y);
        // The object itself covers its foot; the ground around it stays clear.
        EXPECT_EQ(p.MaxAlpha(c.foot_x - 4, c.foot_y - 8, c.foot_x + 4, c.foot_y), 255);
        const int w = p.Width() - 1;
        const int h = p.Height() - 1;
        EXPECT_EQ(p.MaxAlpha(0, 0, 2, 2) + p.MaxAlpha(w - 2, 0, w, 2) + p.MaxAlpha(0, h - 2, 2, h) +
                      p.MaxAlpha(w - 2, h - 2, w, h),
                  0);
    }
}

TEST(Pictures, FeaturesAreNoWiderAtTheGroundThanWhatBlocks) {
    // Where the hunter walks, what is drawn solid must block him: the opaque part of each
    // feature near the ground stays within 1.3 times its blocking radius of the foot. The
    // tree's boughs hang overhead, so only its trunk's band counts; the stone and the pipe
    // stand on the ground all the way up.
    struct Case {
        const char* path;
        int foot_x;
        int foot_y;
        double radius;
        int from_y;  // first row that stands on the ground
    };
    const Case cases[] = {{"image/object/tree.png", 65, 145, 25, 145 - 8},
                          {"image/object/stone.png", 34, 71, 16, 0},
                          {"image/object/pipe.png", 92, 112, 32.5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Picture p(c.path);
        ASSERT_TRUE(p.Loaded());
        double widest = 0;
        for (int y = c.from_y; y < p.Height(); ++y)
            for (int x = 0; x < p.Width(); ++x)
                if (p.Alpha(x, y) >= 200) widest = std::max(widest, std::abs(x + 0.5 - c.foot_x));
        EXPECT_LE(widest, 1.3 * c.radius);
        EXPECT_GE(widest, 3) << "nothing stands there";
    }
}

// Luminance (0..1, sRGB weights, not premultiplied) and alpha of every pixel of a PNG.
struct Colours {
    int width = 0, height = 0;
    std::vector<double> luma, alpha;
    explicit Colours(const std::string& asset) {
        cairo_surface_t* s = cairo_image_surface_create_from_png((kStaging / asset).c_str());
        if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
            width = cairo_image_surface_get_width(s);
            height = cairo_image_surface_get_height(s);
            const unsigned char* data = cairo_image_surface_get_data(s);
            const int stride = cairo_image_surface_get_stride(s);
            for (int y = 0; y < height; ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
                for (int x = 0; x < width; ++x) {
                    const double a = (row[x] >> 24) / 255.0;
                    const auto c = [&](int shift) {
                        return a > 0 ? (row[x] >> shift & 0xff) / 255.0 / a : 0.0;
                    };
                    luma.push_back(0.2126 * c(16) + 0.7152 * c(8) + 0.0722 * c(0));
                    alpha.push_back(a);
                }
            }
        }
        cairo_surface_destroy(s);
    }
    double Luma(int x, int y) const { return luma[size_t(y) * width + x]; }
    double Alpha(int x, int y) const { return alpha[size_t(y) * width + x]; }
};

TEST(Pictures, SoilPatchIsLobedSoilInAWetSnowRing) {
    const Picture p("image/unsnow.png");
    ASSERT_TRUE(p.Loaded());
    ASSERT_EQ(p.Width(), p.Height());
    const int c = p.Width() / 2;
    const int n = p.Width() - 1;
    // Solid in the middle, nothing at the border.
    EXPECT_EQ(p.MinAlpha(c - c / 2, c - c / 2, c + c / 2, c + c / 2), 255);
    EXPECT_EQ(p.MaxAlpha(0, 0, n, 0) + p.MaxAlpha(0, n, n, n) + p.MaxAlpha(0, 0, 0, n) +
                  p.MaxAlpha(n, 0, n, n),
              0);
    // Along each ray from the centre: dark soil out to the melt line, then wet snow that is
    // never darker than the soil (no dark outline) and grows lighter as it fades out.
    const Colours patch("image/unsnow.png");
    double nearest = 1, farthest = 0;
    for (int ray = 0; ray < 72; ++ray) {
        SCOPED_TRACE(ray);
        const double ux = std::cos(ray * M_PI / 36), uy = std::sin(ray * M_PI / 36);
        std::vector<double> lumas;
        for (double r = 0; r < c - 1; r += 1)
            if (patch.Alpha(int(c + ux * r), int(c + uy * r)) > 0.1)
                lumas.push_back(patch.Luma(int(c + ux * r), int(c + uy * r)));
        ASSERT_GT(lumas.size(), size_t(c / 2));
        // The melt line: the last step from below 0.35 (soil) to above 0.5 (snow).
        size_t line = 0;
        for (size_t i = 1; i < lumas.size(); ++i)
            if (lumas[i] > 0.5 && lumas[i - 1] < 0.5) line = i;
        ASSERT_GT(line, 0u) << "no wet snow around the soil";
        nearest = std::min(nearest, double(line) / c);
        farthest = std::max(farthest, double(line) / c);
        std::vector<double> inside(lumas.begin(), lumas.begin() + long(line));
        std::nth_element(inside.begin(), inside.begin() + long(line / 2), inside.end());
        const double soil = inside[line / 2];  // the ground's own, past any lump of snow
        for (size_t i = line; i < lumas.size(); ++i) EXPECT_GT(lumas[i], soil);
        EXPECT_GT(lumas.back(), lumas[line] + 0.1) << "the ring does not fade into white";
    }
    // Lobed, not a disc.
    EXPECT_GT(farthest - nearest, 0.08);
}

TEST(Pictures, SnowLumpsSitWhollyInsideTheirCells) {
    // Drawn unscaled on the soil: a lump cut by its cell's edge would show a straight side.
    const Picture p("image/snow_clumps.png");
    ASSERT_TRUE(p.Loaded());
    ASSERT_EQ(p.Height(), 32);
    ASSERT_EQ(p.Width(), 4 * 32);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const int l = 32 * i, r = l + 31;
        EXPECT_EQ(p.MaxAlpha(l, 0, r, 0) + p.MaxAlpha(l, 31, r, 31) + p.MaxAlpha(l, 0, l, 31) +
                      p.MaxAlpha(r, 0, r, 31),
                  0);
        EXPECT_EQ(p.MinAlpha(l + 13, 13, l + 18, 18), 255);
    }
}

TEST(Pictures, GroundsAndScreensAreOpaque) {
    // The play field is never cleared under the snow, and the screens are shown over black.
    for (const char* path : {"image/gameback.png", "image/title.png", "image/how_to_play.png",
                             "image/UI/result_UI.png", "image/options.png"}) {
        const Picture p(path);
        ASSERT_TRUE(p.Loaded()) << path;
        EXPECT_EQ(p.MinAlpha(), 255) << path;
    }
    // The mini-map must cover its square for the marker and the edge arrows to make sense.
    const Picture map("image/map.png");
    ASSERT_TRUE(map.Loaded());
    EXPECT_GE(map.MinAlpha(), 128);
}

TEST(Pictures, FrameIsOpenOverThePlayFieldOnly) {
    const Picture p("image/UI/UI.png");
    ASSERT_TRUE(p.Loaded());
    EXPECT_EQ(p.MaxAlpha(30, 70, 529, 569), 0);
    // Solid right around the opening and along the screen's edges.
    EXPECT_EQ(p.MinAlpha(29, 69, 530, 69), 255);
    EXPECT_EQ(p.MinAlpha(29, 570, 530, 570), 255);
    EXPECT_EQ(p.MinAlpha(29, 69, 29, 570), 255);
    EXPECT_EQ(p.MinAlpha(530, 69, 530, 570), 255);
    EXPECT_EQ(p.MinAlpha(0, 0, 799, 0), 255);
    EXPECT_EQ(p.MinAlpha(0, 599, 799, 599), 255);
    EXPECT_EQ(p.MinAlpha(0, 0, 0, 599), 255);
    EXPECT_EQ(p.MinAlpha(799, 0, 799, 599), 255);
}

TEST(Pictures, HudDigitsSitOnDarkGroundInsideTheirBoxes) {
    // The game writes "01:59" at (55, 25) and the score at (600, 525) in HUD font 50; their
    // ink, measured in the game's window, spans x +3..+121 and y +6..+41 of that point. Under
    // it and two pixels around, the frame must be solid dark: no border line, no frosted edge.
    const Picture p("image/UI/UI.png");
    ASSERT_TRUE(p.Loaded());
    for (auto [x, y] : {std::pair{55, 25}, std::pair{600, 525}}) {
        SCOPED_TRACE(x);
        const int x0 = x + 3 - 2, x1 = x + 121 + 2, y0 = y + 6 - 2, y1 = std::min(y + 41 + 2, 69);
        EXPECT_EQ(p.MinAlpha(x0, y0, x1, y1), 255);
        EXPECT_LT(p.MaxBrightness(x0, y0, x1, y1), 60);
    }
}

// The screens' layout as the generator lists it: panels, texts (ink, baseline, contrast) and art.
struct Rect {
    double x0, y0, x1, y1;
    bool Holds(const Rect& r, double margin) const {
        return r.x0 >= x0 + margin && r.y0 >= y0 + margin && r.x1 <= x1 - margin &&
               r.y1 <= y1 - margin;
    }
    bool HoldsPoint(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
    double Area() const { return (x1 - x0) * (y1 - y0); }
};
struct ScreenText {
    Rect ink;
    double baseline, contrast;
    std::string text;
};
struct ScreenLayout {
    std::vector<Rect> panels, art;
    std::vector<ScreenText> texts;
    const ScreenText* Find(const std::string& part) const {
        for (const ScreenText& t : texts)
            if (t.text.find(part) != std::string::npos) return &t;
        return nullptr;
    }
    // The smallest panel around a point, or null.
    const Rect* PanelAt(double x, double y) const {
        const Rect* best = nullptr;
        for (const Rect& p : panels)
            if (p.HoldsPoint(x, y) && (!best || p.Area() < best->Area())) best = &p;
        return best;
    }
};

std::map<std::string, ScreenLayout> Layouts() {
    std::map<std::string, ScreenLayout> out;
    FILE* pipe = ::popen((std::string("\"") + FROSTMERE_PICTUREGEN + "\" --layout").c_str(), "r");
    if (!pipe) return out;
    char line[1024];
    ScreenLayout* screen = nullptr;
    while (std::fgets(line, sizeof line, pipe)) {
        char kind[16] = {}, rest[512] = {};
        Rect r{};
        double baseline = 0, contrast = 0;
        int used = 0;
        if (std::sscanf(line, "screen %511s", rest) == 1) {
            screen = &out[rest];
        } else if (!screen) {
            continue;
        } else if (std::sscanf(line, "text %lf %lf %lf %lf %lf %lf %n", &r.x0, &r.y0, &r.x1, &r.y1,
                               &baseline, &contrast, &used) == 6) {
            std::string text = line + used;
            text.erase(text.find_last_not_of("\n") + 1);
            screen->texts.push_back({r, baseline, contrast, text});
        } else if (std::sscanf(line, "%15s %lf %lf %lf %lf", kind, &r.x0, &r.y0, &r.x1, &r.y1) ==
                   5) {
            (std::string(kind) == "panel" ? screen->panels : screen->art).push_back(r);
        }
    }
    ::pclose(pipe);
    return out;
}

TEST(Pictures, EveryScreensTextStaysInsideItsPanel) {
    const std::map<std::string, ScreenLayout> layouts = Layouts();
    ASSERT_EQ(layouts.size(), 5u);
    const Rect screen{0, 0, 800, 600};
    for (const auto& [path, layout] : layouts) {
        SCOPED_TRACE(path);
        EXPECT_GE(layout.texts.size(), 5u);
        for (const ScreenText& t : layout.texts) {
            // Inside the smallest panel that holds its middle, clear of the border; or on the
            // open screen when no panel holds it.
            const Rect* panel =
                layout.PanelAt((t.ink.x0 + t.ink.x1) / 2, (t.ink.y0 + t.ink.y1) / 2);
            EXPECT_TRUE((panel ? *panel : screen).Holds(t.ink, panel ? 3 : 1))
                << t.text << " ink " << t.ink.x0 << " " << t.ink.y0 << " " << t.ink.x1 << " "
                << t.ink.y1;
            // Legible against what lies behind it.
            if (t.contrast > 0) {
                EXPECT_GE(t.contrast, 4.5) << t.text;
            }
        }
    }
}

TEST(Pictures, ScreensLineTheirPanelsUp) {
    const std::map<std::string, ScreenLayout> layouts = Layouts();
    // The title's Japanese subtitle reads against the dusk band behind it.
    const ScreenText* subtitle = layouts.at("image/title.png").Find("フロストミア");
    ASSERT_NE(subtitle, nullptr);
    EXPECT_GE(subtitle->contrast, 4.5);

    // The result's best and score panels share their top, bottom and the labels' baseline.
    const ScreenLayout& result = layouts.at("image/UI/result_UI.png");
    const ScreenText* best = result.Find("BEST");
    const ScreenText* score = result.Find("SCORE");
    ASSERT_NE(best, nullptr);
    ASSERT_NE(score, nullptr);
    const Rect* best_panel = result.PanelAt(best->ink.x0, best->ink.y0);
    const Rect* score_panel = result.PanelAt(score->ink.x0, score->ink.y0);
    ASSERT_NE(best_panel, nullptr);
    ASSERT_NE(score_panel, nullptr);
    EXPECT_NEAR(best_panel->y0, score_panel->y0, 0.5);
    EXPECT_NEAR(best_panel->y1, score_panel->y1, 0.5);
    EXPECT_NEAR(best->baseline, score->baseline, 0.5);

    // How to play: the four prey columns (a print tile, the animal and its texts) evenly spaced
    // in their panel, as much room at both ends as between them.
    const ScreenLayout& rules = layouts.at("image/how_to_play.png");
    const ScreenText* catch_line = rules.Find("Catch prey");
    ASSERT_NE(catch_line, nullptr);
    const Rect* panel = rules.PanelAt(catch_line->ink.x0, catch_line->ink.y0);
    ASSERT_NE(panel, nullptr);
    std::vector<Rect> tiles;
    for (const Rect& a : rules.art)
        if (a.x1 - a.x0 > 95 && a.x1 - a.x0 < 105 && panel->Holds(a, 0)) tiles.push_back(a);
    ASSERT_EQ(tiles.size(), 4u);
    std::sort(tiles.begin(), tiles.end(), [](const Rect& a, const Rect& b) { return a.x0 < b.x0; });
    std::vector<Rect> columns = tiles;
    const auto widen = [&](const Rect& r) {
        if (r.y0 < tiles[0].y0 - 2) return;  // the panel's heading
        for (size_t i = 4; i-- > 0;)
            if (r.x0 >= tiles[i].x0) {
                columns[i].x1 = std::max(columns[i].x1, r.x1);
                return;
            }
    };
    for (const Rect& a : rules.art)
        if (panel->Holds(a, 0)) widen(a);
    for (const ScreenText& t : rules.texts)
        if (panel->Holds(t.ink, 0)) widen(t.ink);
    std::vector<double> gaps = {columns[0].x0 - panel->x0};
    for (size_t i = 1; i < 4; ++i) gaps.push_back(columns[i].x0 - columns[i - 1].x1);
    gaps.push_back(panel->x1 - columns[3].x1);
    const auto [least, most] = std::minmax_element(gaps.begin(), gaps.end());
    EXPECT_LE(*most - *least, 2.5) << "gaps from " << *least << " to " << *most;
}

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs both generators into a fresh folder and lists what they wrote, relative to it.
std::vector<fs::path> Generate(const fs::path& dir) {
    fs::remove_all(dir);
    const std::string pictures = std::string(FROSTMERE_PICTUREGEN) + " '" + dir.string() + "'";
    const std::string map =
        std::string(FROSTMERE_MAPGEN) + " '" + (dir / "image/map.png").string() + "'";
    EXPECT_EQ(std::system(pictures.c_str()), 0);
    EXPECT_EQ(std::system(map.c_str()), 0);
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), dir));
    std::sort(files.begin(), files.end());
    return files;
}

TEST(Pictures, GeneratorDrawsTheSameBytesEveryRun) {
    const fs::path base =
        fs::path(testing::TempDir()) / ("frostmere_pictures_" + std::to_string(getpid()));
    const std::vector<fs::path> first = Generate(base / "first");
    const std::vector<fs::path> second = Generate(base / "second");
    ASSERT_EQ(first, second);
    EXPECT_EQ(first.size(), 35u);
    for (const fs::path& file : first) {
        const std::string bytes = Bytes(base / "first" / file);
        EXPECT_FALSE(bytes.empty()) << file;
        EXPECT_EQ(bytes, Bytes(base / "second" / file)) << file << " differs between runs";
        EXPECT_EQ(bytes, Bytes(kStaging / file)) << file << " differs from the staged copy";
    }
    fs::remove_all(base);
}

}  // namespace
