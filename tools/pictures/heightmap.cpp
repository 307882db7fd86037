// SPDX-License-Identifier: MIT
#include "heightmap.h"

#include <algorithm>
#include <cmath>

namespace pictures {

// Reads past an edge repeat the nearest border cell, so BoxPass, Dilate and Shade can look beyond
// the field without bounds checks of their own. The field needs at least one cell each way,
// because std::clamp requires its upper bound not to fall below its lower.
float Field::Clamped(int x, int y) const {
    return At(std::clamp(x, 0, w_ - 1), std::clamp(y, 0, h_ - 1));
}

// Keeps only the opacity of each pixel; the paint's colour has no effect on the result.
Field Field::Alpha(const Surface& s) {
    const Image img = Image::FromSurface(s);
    Field f(img.Width(), img.Height());
    for (int y = 0; y < f.Height(); ++y)
        for (int x = 0; x < f.Width(); ++x) f.At(x, y) = static_cast<float>(img.At(x, y).a);
    return f;
}

namespace {

// One box blur along x (dx = 1) or y, edges clamped; a running sum keeps it linear in r.
Field BoxPass(const Field& f, int r, bool along_x) {
    Field out(f.Width(), f.Height());
    const int n = along_x ? f.Width() : f.Height();
    const int lines = along_x ? f.Height() : f.Width();
    const float scale = 1.0f / static_cast<float>(2 * r + 1);
    for (int line = 0; line < lines; ++line) {
        auto get = [&](int i) { return along_x ? f.Clamped(i, line) : f.Clamped(line, i); };
        double sum = 0;
        for (int i = -r; i <= r; ++i) sum += get(i);
        for (int i = 0; i < n; ++i) {
            (along_x ? out.At(i, line) : out.At(line, i)) = static_cast<float>(sum) * scale;
            sum += get(i + r + 1) - get(i - r);
        }
    }
    return out;
}

}  // namespace

// Three box blurs in a row come close to a Gaussian. Each widens the reach by r, so a cell is
// influenced from up to 3r away along each axis; r of zero or less returns an unchanged copy.
Field Blur(const Field& f, int r) {
    if (r <= 0) return f;
    Field out = f;
    for (int pass = 0; pass < 3; ++pass) out = BoxPass(BoxPass(out, r, true), r, false);
    return out;
}

// Takes the highest value within a disc of radius r; r = 1 covers the cell and its four direct
// neighbours. The search starts from 0, so negative heights come out as 0. The work per cell grows
// with the square of r.
Field Dilate(const Field& f, int r) {
    Field out(f.Width(), f.Height());
    for (int y = 0; y < f.Height(); ++y) {
        for (int x = 0; x < f.Width(); ++x) {
            float best = 0;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx)
                    if (dx * dx + dy * dy <= r * r)
                        best = std::max(best, f.Clamped(x + dx, y + dy));
            out.At(x, y) = best;
        }
    }
    return out;
}

// Turns counter-clockwise. FootprintImage turns the heights before lighting them, so the light
// keeps its side whichever way the print points.
Field Rotate(const Field& f, int quarter_turns) {
    // The remainder of a negative number is negative in C++, hence the second step: -1 becomes 3.
    const int turns = ((quarter_turns % 4) + 4) % 4;
    if (turns == 0) return f;
    const int w = f.Width();
    const int h = f.Height();
    // Odd quarter turns swap width and height.
    Field out(turns % 2 ? h : w, turns % 2 ? w : h);
    for (int y = 0; y < out.Height(); ++y) {
        for (int x = 0; x < out.Width(); ++x) {
            switch (turns) {
                case 1:  // what was at the top is now at the left
                    out.At(x, y) = f.At(w - 1 - y, x);
                    break;
                case 2:
                    out.At(x, y) = f.At(w - 1 - x, h - 1 - y);
                    break;
                default:
                    out.At(x, y) = f.At(y, h - 1 - x);
                    break;
            }
        }
    }
    return out;
}

// Computes a + k * b at the size of a; b must be at least as large, since it is read at each cell
// of a.
Field Add(const Field& a, const Field& b, float k) {
    Field out = a;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) out.At(x, y) += k * b.At(x, y);
    return out;
}

// The brightness Shade gives level ground under the same light, for a light that is not below the
// horizon. The light vector must not be zero.
double Flat(Light light) {
    return light.z / std::sqrt(light.x * light.x + light.y * light.y + light.z * light.z);
}

// Lambert shading: the cosine between the light and the surface normal (-gx, -gy, 1), with slopes
// facing away held at 0. Neighbours of 0.2 and 0.4 at relief 10 give gx = 1. On the border one
// neighbour is the cell itself, so the slope there counts half.
double Shade(const Field& height, int x, int y, double relief, Light light) {
    const double gx = (height.Clamped(x + 1, y) - height.Clamped(x - 1, y)) * 0.5 * relief;
    const double gy = (height.Clamped(x, y + 1) - height.Clamped(x, y - 1)) * 0.5 * relief;
    const double n = std::sqrt(gx * gx + gy * gy + 1);
    const double l = std::sqrt(light.x * light.x + light.y * light.y + light.z * light.z);
    const double dot = (-gx * light.x - gy * light.y + light.z) / (n * l);
    return std::max(0.0, dot);
}

namespace {

// Source-over for colours not multiplied by alpha, hence the division by the combined alpha.
// Half-opaque over half-opaque gives alpha 0.75, with the top colour weighing 2/3. The early
// return avoids dividing by zero.
Rgba OverPixel(const Rgba& bottom, const Rgba& top) {
    const double a = top.a + bottom.a * (1 - top.a);
    if (a <= 0) return {0, 0, 0, 0};
    auto channel = [&](double t, double b) { return (t * top.a + b * bottom.a * (1 - top.a)) / a; };
    return {channel(top.r, bottom.r), channel(top.g, bottom.g), channel(top.b, bottom.b), a};
}

}  // namespace

Image LightSnowRelief(const Field& height, double relief) {
    const Rgba floor = Hex(0xb4c4da);   // the bottom of a dent: sky light, a little blue
    const Rgba shadow = Hex(0x7389ad);  // walls turned away from the light
    const Rgba glint = Hex(0xffffff);
    const double flat = Flat();
    Image out(height.Width(), height.Height());
    for (int y = 0; y < height.Height(); ++y) {
        for (int x = 0; x < height.Width(); ++x) {
            const double h = height.At(x, y);
            // Positive where the slope catches more light than level snow, negative where it
            // catches less, so a pixel gets either shadow or glint, not both.
            const double d = Shade(height, x, y, relief) - flat;
            Rgba p{0, 0, 0, 0};
            // Only dents are tinted: a height of -0.5 gives alpha 0.4, while a raised rim clamps
            // to 0.
            p = OverPixel(p, {floor.r, floor.g, floor.b, std::clamp(-h * 0.8, 0.0, 0.75)});
            p = OverPixel(p, {shadow.r, shadow.g, shadow.b, std::clamp(-d * 2.6, 0.0, 0.9)});
            p = OverPixel(p, {glint.r, glint.g, glint.b, std::clamp(d * 2.5, 0.0, 0.9)});
            out.At(x, y) = p;
        }
    }
    return out;
}

// Averages blocks of factor x factor pixels; columns and rows left over at the right and bottom
// are dropped.
Image Downsample(const Image& img, int factor) {
    Image out(img.Width() / factor, img.Height() / factor);
    const double n = factor * factor;
    for (int y = 0; y < out.Height(); ++y) {
        for (int x = 0; x < out.Width(); ++x) {
            Rgba sum{0, 0, 0, 0};
            for (int j = 0; j < factor; ++j) {
                for (int i = 0; i < factor; ++i) {
                    const Rgba& p = img.At(x * factor + i, y * factor + j);
                    // Colours are weighted by alpha so that transparent pixels don't tint the
                    // edges: one opaque white among three clear pixels stays white at alpha 0.25.
                    sum.r += p.r * p.a;
                    sum.g += p.g * p.a;
                    sum.b += p.b * p.a;
                    sum.a += p.a;
                }
            }
            Rgba& o = out.At(x, y);
            o.a = sum.a / n;
            if (sum.a > 0) o = {sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a / n};
        }
    }
    return out;
}

void Over(Image& bottom, const Image& top, int dx, int dy) {
    for (int y = 0; y < top.Height(); ++y) {
        for (int x = 0; x < top.Width(); ++x) {
            const int bx = x + dx;
            const int by = y + dy;
            // Parts of top that fall outside bottom are clipped, so offsets may be negative.
            if (bx < 0 || by < 0 || bx >= bottom.Width() || by >= bottom.Height()) continue;
            bottom.At(bx, by) = OverPixel(bottom.At(bx, by), top.At(x, y));
        }
    }
}

}  // namespace pictures

namespace pictures {

// Blurs the colours multiplied by alpha, then divides by the blurred alpha, so clear pixels don't
// bleed their colour into the edges. The four channels must share one radius for that division to
// hold.
Image BlurImage(const Image& img, int r) {
    Field ch[4] = {Field(img.Width(), img.Height()), Field(img.Width(), img.Height()),
                   Field(img.Width(), img.Height()), Field(img.Width(), img.Height())};
    for (int y = 0; y < img.Height(); ++y) {
        for (int x = 0; x < img.Width(); ++x) {
            const Rgba& p = img.At(x, y);
            ch[0].At(x, y) = static_cast<float>(p.r * p.a);
            ch[1].At(x, y) = static_cast<float>(p.g * p.a);
            ch[2].At(x, y) = static_cast<float>(p.b * p.a);
            ch[3].At(x, y) = static_cast<float>(p.a);
        }
    }
    for (Field& f : ch) f = Blur(f, r);
    Image out(img.Width(), img.Height());
    for (int y = 0; y < img.Height(); ++y) {
        for (int x = 0; x < img.Width(); ++x) {
            const double a = ch[3].At(x, y);
            // Nearly clear pixels are skipped, since dividing by so small an alpha would blow up
            // rounding errors.
            if (a > 1e-6)
                out.At(x, y) = {ch[0].At(x, y) / a, ch[1].At(x, y) / a, ch[2].At(x, y) / a, a};
        }
    }
    return out;
}

// Eases from 0 to 1 with no slope at either end: halfway gives 0.5, a quarter of the way 0.15625.
// The edges must differ; swapping them gives a falling ramp.
double SmoothStep(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

}  // namespace pictures
