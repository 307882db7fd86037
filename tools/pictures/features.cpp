#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "heightmap.h"
#include "layout.h"
#include "random.h"
#include "scenery.h"

namespace pictures {
namespace {

constexpr double kPi = std::numbers::pi;
const Rgba kShadowBlue = Hex(0x4f6486);

// A soft blue shadow on the snow: the shape filled on its own layer, then blurred.
Image SoftShadow(int width, int height, double opacity, int blur, void (*shape)(cairo_t*)) {
    Surface layer(width, height);
    {
        Pen cr(layer);
        SetColour(cr, {kShadowBlue.r, kShadowBlue.g, kShadowBlue.b, opacity});
        shape(cr);
        cairo_fill(cr);
    }
    return BlurImage(Image::FromSurface(layer), blur);
}

// The outline of one tier of boughs seen from above: `tips` drooping branch ends around
// (cx, cy), squashed by `tilt` for the viewing angle. The same rng state gives the same outline.
void BoughPath(cairo_t* cr, Rng rng, double cx, double cy, double r, int tips, double tilt) {
    const double start = rng.Range(0, 2 * kPi);
    auto at = [&](double a, double reach, double& x, double& y) {
        x = cx + std::cos(a) * reach;
        y = cy + std::sin(a) * reach * tilt;
    };
    double x, y;
    for (int i = 0; i < tips; ++i) {
        const double a = start + 2 * kPi * i / tips + rng.Range(-0.06, 0.06);
        const double step = 2 * kPi / tips;
        const double reach = r * (i % 2 ? rng.Range(0.78, 0.9) : rng.Range(0.92, 1.04));
        const double notch = r * rng.Range(0.6, 0.72);
        if (i == 0) {
            at(a - step / 2, notch, x, y);
            cairo_move_to(cr, x, y);
        }
        // Out to the tip along a slightly curved side, then back in to the next notch.
        double c1x, c1y, c2x, c2y, tx, ty, nx, ny;
        at(a - step * 0.3, reach * 0.82, c1x, c1y);
        at(a - step * 0.08, reach * 0.97, c2x, c2y);
        at(a, reach, tx, ty);
        cairo_curve_to(cr, c1x, c1y, c2x, c2y, tx, ty);
        at(a + step * 0.08, reach * 0.9, c1x, c1y);
        at(a + step * 0.35, notch * 1.05, c2x, c2y);
        at(a + step / 2, notch, nx, ny);
        cairo_curve_to(cr, c1x, c1y, c2x, c2y, nx, ny);
    }
    cairo_close_path(cr);
}

void Fir(cairo_t* cr, double fx, double fy) {
    // Trunk: only its foot shows below the lowest boughs.
    cairo_rectangle(cr, fx - 4, fy - 20, 8, 21);
    SetColour(cr, Hex(0x47311f));
    cairo_fill(cr);
    cairo_rectangle(cr, fx + 1, fy - 20, 3, 21);
    SetColour(cr, Hex(0x1a1410, 0.5));
    cairo_fill(cr);

    struct Tier {
        double y, r;
        int tips;
    };
    const Tier tiers[] = {
        {fy - 27, 58, 22}, {fy - 55, 46, 18}, {fy - 80, 34, 14}, {fy - 101, 21, 10}};
    const double tilt = 0.72;
    Rng rng(0x72ee5ull);
    for (int i = 0; i < 4; ++i) {
        const Tier& t = tiers[i];
        const double k = i / 3.0;
        const Rng outline(rng.Next());
        // The tier above darkens this one down and to the right.
        if (i > 0) {
            BoughPath(cr, outline, fx + 6, t.y + 8, t.r * 1.02, t.tips, tilt);
            SetColour(cr, Hex(0x0c1a12, 0.4));
            cairo_fill(cr);
        }
        BoughPath(cr, outline, fx, t.y, t.r, t.tips, tilt);
        cairo_pattern_t* g =
            cairo_pattern_create_radial(fx - t.r * 0.35, t.y - t.r * 0.3, 2, fx, t.y, t.r * 1.05);
        const Rgba dark = Mix(Hex(0x14301f), Hex(0x1d3f2a), k);
        const Rgba light = Mix(Hex(0x3b6d4b), Hex(0x4e8561), k);
        cairo_pattern_add_color_stop_rgb(g, 0, light.r, light.g, light.b);
        cairo_pattern_add_color_stop_rgb(g, 1, dark.r, dark.g, dark.b);
        cairo_set_source(cr, g);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        SetColour(cr, Hex(0x0b1c12, 0.7));
        cairo_set_line_width(cr, 0.9);
        cairo_stroke(cr);

        cairo_save(cr);
        BoughPath(cr, outline, fx, t.y, t.r, t.tips, tilt);
        cairo_clip(cr);
        // Needles: each branch a dark line from the middle, lit needles along its upper side.
        Rng needles(rng.Next());
        const int branches = t.tips * 2;
        for (int b = 0; b < branches; ++b) {
            const double a = needles.Range(0, 2 * kPi);
            const double reach = t.r * needles.Range(0.5, 0.95);
            cairo_move_to(cr, fx + std::cos(a) * reach * 0.25,
                          t.y + std::sin(a) * reach * 0.25 * tilt);
            cairo_line_to(cr, fx + std::cos(a) * reach, t.y + std::sin(a) * reach * tilt);
            SetColour(cr, Hex(0x0b1c12, 0.35));
            cairo_set_line_width(cr, 1.1);
            cairo_stroke(cr);
            const double light_side = std::cos(a + kPi / 4) < 0 ? 0.35 : 0.12;
            cairo_move_to(cr, fx + std::cos(a - 0.06) * reach * 0.5,
                          t.y + std::sin(a - 0.06) * reach * 0.5 * tilt - 1);
            cairo_line_to(cr, fx + std::cos(a - 0.04) * reach * 0.9,
                          t.y + std::sin(a - 0.04) * reach * 0.9 * tilt - 1);
            SetColour(cr, Hex(0x8fc59a, light_side));
            cairo_set_line_width(cr, 0.8);
            cairo_stroke(cr);
        }
        // Snow lies in clumps on the side toward the light, each with a blue shadow below.
        Rng snow(rng.Next());
        const int clumps = 6 + t.tips / 2;
        for (int c = 0; c < clumps; ++c) {
            const double a = snow.Range(kPi * 0.85, kPi * 2.05);
            const double reach = t.r * snow.Range(0.2, 0.72);
            const double x = fx + std::cos(a) * reach;
            const double y = t.y + std::sin(a) * reach * tilt;
            const double size = t.r * snow.Range(0.13, 0.22);
            EllipsePath(cr, x + size * 0.25, y + size * 0.35, size * 1.25, size * 0.8);
            SetColour(cr, Hex(0x0b1c12, 0.3));
            cairo_fill(cr);
            EllipsePath(cr, x, y, size * 1.25, size * 0.8);
            cairo_pattern_t* w =
                cairo_pattern_create_linear(x - size, y - size, x + size, y + size);
            cairo_pattern_add_color_stop_rgb(w, 0, 1, 1, 1);
            cairo_pattern_add_color_stop_rgb(w, 1, 0.78, 0.85, 0.94);
            cairo_set_source(cr, w);
            cairo_fill(cr);
            cairo_pattern_destroy(w);
        }
        cairo_restore(cr);
    }
    // Snow on the leader at the very top.
    EllipsePath(cr, fx - 1, tiers[3].y - 3, 6, 4.5);
    cairo_pattern_t* tip =
        cairo_pattern_create_radial(fx - 3, tiers[3].y - 5, 0.5, fx, tiers[3].y - 3, 6);
    cairo_pattern_add_color_stop_rgb(tip, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(tip, 1, 0.8, 0.87, 0.95);
    cairo_set_source(cr, tip);
    cairo_fill(cr);
    cairo_pattern_destroy(tip);
}

}  // namespace

Surface Tree() {
    const FeatureLayout& L = kTree;
    Image img = SoftShadow(L.width, L.height, 0.42, 4, [](cairo_t* cr) {
        EllipsePath(cr, kTree.foot.x + 26, kTree.foot.y + 3, 46, 15, 0.22);
    });
    Surface layer(L.width, L.height);
    {
        Pen cr(layer);
        Fir(cr, L.foot.x, L.foot.y);
    }
    Over(img, Image::FromSurface(layer));
    return img.ToSurface();
}

Surface Stone() {
    const FeatureLayout& L = kStone;
    Image img = SoftShadow(L.width, L.height, 0.45, 3, [](cairo_t* cr) {
        EllipsePath(cr, kStone.foot.x + 9, kStone.foot.y - 1, 27, 10, 0.1);
    });
    // A boulder of flat facets (each pixel takes the facet of its nearest seed), lit from the
    // upper left, so the faces toward the viewer fall dark; snow on the faces turned upward.
    const double cx = L.foot.x + 1;
    const double cy = L.foot.y - 16;
    const double rx = 27;
    const double ry = 22;
    struct Facet {
        double x, y;        // seed, in pixels
        double nx, ny, nz;  // the face's normal
    };
    std::vector<Facet> facets;
    Rng rng(0x570e5ull);
    while (facets.size() < 16) {
        const double u = rng.Range(-1, 1);
        const double v = rng.Range(-1, 1);
        if (u * u + v * v > 0.85) continue;
        // The dome's normal at the seed, tipped a little so neighbouring faces differ.
        double nx = u * 0.9 + rng.Range(-0.32, 0.32);
        double ny = v * 0.9 + rng.Range(-0.32, 0.32);
        double nz = std::sqrt(std::max(0.05, 1 - u * u - v * v));
        const double n = std::sqrt(nx * nx + ny * ny + nz * nz);
        facets.push_back({cx + u * rx, cy + v * ry, nx / n, ny / n, nz / n});
    }
    const Light light;
    const double ll = std::sqrt(light.x * light.x + light.y * light.y + light.z * light.z);
    std::vector<int> owner(L.width * L.height, -1);
    for (int y = 0; y < L.height; ++y) {
        for (int x = 0; x < L.width; ++x) {
            double best = 1e9;
            for (size_t i = 0; i < facets.size(); ++i) {
                const double dx = (x + 0.5 - facets[i].x) / rx;
                const double dy = (y + 0.5 - facets[i].y) / ry;
                if (dx * dx + dy * dy < best) {
                    best = dx * dx + dy * dy;
                    owner[y * L.width + x] = static_cast<int>(i);
                }
            }
        }
    }
    Image rock(L.width, L.height);
    for (int y = 0; y < L.height; ++y) {
        for (int x = 0; x < L.width; ++x) {
            const double dx = (x + 0.5 - cx) / rx;
            const double dy = (y + 0.5 - cy) / ry;
            const double a = std::atan2(dy, dx);
            const double lump = 1 + 0.09 * Noise(std::cos(a) * 1.4 + 7, std::sin(a) * 1.4, 2);
            const double edge = (1 - std::sqrt(dx * dx + dy * dy) / lump) * ry;
            if (edge <= -0.5) continue;
            const int id = owner[y * L.width + x];
            const Facet& f = facets[id];
            const double shade =
                std::max(0.0, (f.nx * light.x + f.ny * light.y + f.nz * light.z) / ll);
            Rgba c = Mix(Hex(0x353a42), Hex(0xb9bec6), std::clamp(shade * 1.1 - 0.05, 0.0, 1.0));
            c = Mix(c, Hex(0x262a30),
                    std::clamp(0.35 * Fbm(x / 3.0, y / 3.0, 2, 0.5, 12), 0.0, 0.3));
            // A dark seam where two faces meet.
            const bool seam = (x + 1 < L.width && owner[y * L.width + x + 1] != id) ||
                              (y + 1 < L.height && owner[(y + 1) * L.width + x] != id);
            if (seam) c = Mix(c, Hex(0x22252a), 0.35);
            // A cap of snow on the top, its own rounded lump lit like the rest; a blue shade
            // just under its rim.
            const double kx = (x + 0.5 - (cx - 2)) / (rx * 0.8);
            const double ky = (y + 0.5 - (cy - ry * 0.62)) / (ry * 0.62);
            const double k =
                std::sqrt(kx * kx + ky * ky) + 0.12 * Fbm(x / 6.0, y / 6.0, 2, 0.5, 13);
            const double under = SmoothStep(1.25, 1.0, k) * (1 - SmoothStep(0.95, 1.0, k));
            c = Mix(c, Hex(0x27303d), 0.5 * under * SmoothStep(0.3, 0.7, ky));
            const double cap = SmoothStep(1.0, 0.93, k);
            const double snow_light =
                std::clamp(0.75 - 0.35 * (kx + ky) * 0.5 - 0.25 * k * k, 0.0, 1.0);
            c = Mix(c, Mix(Hex(0xb9c8de), Hex(0xffffff), snow_light), cap);
            c.a = std::clamp(edge + 0.5, 0.0, 1.0);
            rock.At(x, y) = c;
        }
    }
    // Snow banked against the foot of the rock.
    Surface drift(L.width, L.height);
    {
        Pen cr(drift);
        EllipsePath(cr, cx - 3, cy + ry - 1.5, rx * 0.95, 4.5);
        SetColour(cr, Hex(0xf2f6fb));
        cairo_fill(cr);
    }
    Over(img, rock);
    Over(img, BlurImage(Image::FromSurface(drift), 1));
    return img.ToSurface();
}

Surface Pipe() {
    const FeatureLayout& L = kPipe;
    Image img = SoftShadow(L.width, L.height, 0.42, 4, [](cairo_t* cr) {
        cairo_rectangle(cr, kPipe.foot.x - 40, kPipe.foot.y - 8, 110, 22);
    });
    Surface layer(L.width, L.height);
    {
        Pen cr(layer);
        const double left = L.foot.x - 50;
        const double right = L.foot.x + 44;
        const double top = L.foot.y - 58;
        const double bottom = L.foot.y + 2;
        const double mid = (top + bottom) / 2;
        const double r = (bottom - top) / 2;
        // The barrel: dark, light, dark across its width, for a cylinder lit from above.
        cairo_rectangle(cr, left, top, right - left, bottom - top);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, top, 0, bottom);
        cairo_pattern_add_color_stop_rgb(g, 0.0, 0.30, 0.33, 0.37);
        cairo_pattern_add_color_stop_rgb(g, 0.3, 0.62, 0.65, 0.69);
        cairo_pattern_add_color_stop_rgb(g, 0.55, 0.52, 0.55, 0.59);
        cairo_pattern_add_color_stop_rgb(g, 1.0, 0.20, 0.22, 0.25);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        // Seams of the corrugation.
        for (double x = left + 8; x < right - 4; x += 9) {
            cairo_move_to(cr, x, top);
            cairo_curve_to(cr, x + 3, top + r * 0.5, x + 3, bottom - r * 0.5, x, bottom);
        }
        SetColour(cr, Hex(0x1c1f23, 0.35));
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
        // The closed left end curves away: the barrel's shading, a little darker.
        EllipsePath(cr, left, mid, 9, r);
        cairo_pattern_t* end = cairo_pattern_create_linear(0, top, 0, bottom);
        cairo_pattern_add_color_stop_rgb(end, 0.0, 0.26, 0.29, 0.33);
        cairo_pattern_add_color_stop_rgb(end, 0.3, 0.50, 0.53, 0.57);
        cairo_pattern_add_color_stop_rgb(end, 1.0, 0.17, 0.19, 0.22);
        cairo_set_source(cr, end);
        cairo_fill(cr);
        cairo_pattern_destroy(end);
        // The open right end: concentric rims, dark inside.
        EllipsePath(cr, right, mid, 13, r);
        SetColour(cr, Hex(0x9aa0a8));
        cairo_fill(cr);
        EllipsePath(cr, right, mid, 10, r - 4);
        SetColour(cr, Hex(0x4a4f57));
        cairo_fill(cr);
        EllipsePath(cr, right + 1, mid + 1, 8, r - 8);
        cairo_pattern_t* inside =
            cairo_pattern_create_radial(right + 1, mid + 3, 2, right + 1, mid, r - 8);
        cairo_pattern_add_color_stop_rgb(inside, 0, 0.03, 0.04, 0.05);
        cairo_pattern_add_color_stop_rgb(inside, 1, 0.14, 0.15, 0.17);
        cairo_set_source(cr, inside);
        cairo_fill(cr);
        cairo_pattern_destroy(inside);
        // A strip of snow along the top: a soft lower edge wandering along the barrel, a blue
        // shade where it overhangs.
        auto snow_edge = [&](double x) { return top + 11 + 3.5 * Noise(x / 11.0, 0.5, 17); };
        auto strip = [&](double dy) {
            cairo_move_to(cr, left - 5, top + 4 + dy);
            cairo_curve_to(cr, left + 8, top - 8, right - 8, top - 9, right + 8, top + 4 + dy);
            for (double x = right + 8; x >= left - 5; x -= 2)
                cairo_line_to(cr, x, snow_edge(x) + dy);
            cairo_close_path(cr);
        };
        strip(3);
        SetColour(cr, Hex(0x1c2636, 0.35));
        cairo_fill(cr);
        strip(0);
        cairo_pattern_t* s = cairo_pattern_create_linear(0, top - 8, 0, top + 14);
        cairo_pattern_add_color_stop_rgb(s, 0, 1, 1, 1);
        cairo_pattern_add_color_stop_rgb(s, 1, 0.80, 0.86, 0.94);
        cairo_set_source(cr, s);
        cairo_fill(cr);
        cairo_pattern_destroy(s);
        // Buried half: snow drifted up against the front.
        cairo_move_to(cr, left - 18, bottom + 8);
        cairo_curve_to(cr, left - 8, bottom - 10, left + 30, bottom - 18, L.foot.x, bottom - 14);
        cairo_curve_to(cr, right - 20, bottom - 12, right + 10, bottom - 8, right + 24, bottom + 8);
        cairo_curve_to(cr, right, bottom + 13, left, bottom + 13, left - 18, bottom + 8);
        cairo_close_path(cr);
        cairo_pattern_t* d = cairo_pattern_create_linear(0, bottom - 18, 0, bottom + 10);
        cairo_pattern_add_color_stop_rgb(d, 0, 1.0, 1.0, 1.0);
        cairo_pattern_add_color_stop_rgb(d, 0.6, 0.93, 0.95, 0.98);
        cairo_pattern_add_color_stop_rgb(d, 1, 0.86, 0.90, 0.96);
        cairo_set_source(cr, d);
        cairo_fill(cr);
        cairo_pattern_destroy(d);
    }
    Over(img, Image::FromSurface(layer));
    return img.ToSurface();
}

}  // namespace pictures
