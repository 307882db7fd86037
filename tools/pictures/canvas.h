// SPDX-License-Identifier: MIT
// Drawing surfaces for the picture generator: Cairo surfaces owned by value, a float RGBA image
// for per-pixel work, PNG output and the fonts loaded from their files.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

namespace pictures {

// A colour with straight (not premultiplied) alpha, each channel 0..1.
struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
};
// 0xRRGGBB with an alpha.
Rgba Hex(unsigned rgb, double a = 1.0);
Rgba Mix(const Rgba& p, const Rgba& q, double t);

// An ARGB32 Cairo surface, owned; moves, never copies.
class Surface {
public:
    Surface() = default;
    Surface(int width, int height);
    explicit Surface(cairo_surface_t* adopted);
    Surface(Surface&& other) noexcept;
    Surface& operator=(Surface&& other) noexcept;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    ~Surface();

    cairo_surface_t* get() const { return surface_; }
    int Width() const;
    int Height() const;
    bool WritePng(const std::string& path) const;
    static Surface ReadPng(const std::string& path);  // empty Surface when unreadable

private:
    cairo_surface_t* surface_ = nullptr;
};

// A Cairo context on a surface, destroyed with the scope.
class Pen {
public:
    explicit Pen(const Surface& target) : cr_(cairo_create(target.get())) {}
    ~Pen() { cairo_destroy(cr_); }
    Pen(const Pen&) = delete;
    Pen& operator=(const Pen&) = delete;
    operator cairo_t*() const { return cr_; }

private:
    cairo_t* cr_;
};

void SetColour(cairo_t* cr, const Rgba& c);
// Adds an ellipse centred on (x, y), turned by `turn` radians, as a sub-path of its own.
void EllipsePath(cairo_t* cr, double x, double y, double rx, double ry, double turn = 0);

// Pixels as floats with straight alpha, for height maps, lighting and noise.
class Image {
public:
    Image(int width, int height)
        : width_(width), height_(height), px_(width * height, Rgba{0, 0, 0, 0}) {}
    int Width() const { return width_; }
    int Height() const { return height_; }
    Rgba& At(int x, int y) { return px_[y * width_ + x]; }
    const Rgba& At(int x, int y) const { return px_[y * width_ + x]; }

    static Image FromSurface(const Surface& s);  // un-premultiplies
    Surface ToSurface() const;                   // premultiplies, rounds to 8 bits

private:
    int width_;
    int height_;
    std::vector<Rgba> px_;
};

// Font faces loaded from their files, so every machine draws the same glyphs.
enum class Font { sans_bold, sans, serif_bold, serif, mincho };
// Selects the face and size on cr, with hinting off so that outlines are machine independent.
void UseFont(cairo_t* cr, Font font, double size);
// Width of a text in the current font.
double TextWidth(cairo_t* cr, const std::string& utf8);
enum class Align { left, centre, right };
// Draws a text with its baseline at y.
void Text(cairo_t* cr, double x, double y, const std::string& utf8, Align align = Align::left);

}  // namespace pictures
