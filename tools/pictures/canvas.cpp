// SPDX-License-Identifier: MIT
#include "canvas.h"

#include <cairo-ft.h>
#include <ft2build.h>

#include "layout_log.h"
#include "png_file.h"
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <utility>

namespace pictures {

// Shifts each byte down and divides by 255: 0xff8000 gives r 1.0, g 128 / 255 (about 0.502) and b
// 0. Bits above the low 24 are masked away, so alpha comes from a alone.
Rgba Hex(unsigned rgb, double a) {
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, a};
}

// Linear in each channel, alpha included: t = 0 gives p, t = 1 gives q. t is not clamped, so a
// value outside 0..1 runs past the two colours.
Rgba Mix(const Rgba& p, const Rgba& q, double t) {
    return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t,
            p.a + (q.a - p.a) * t};
}

Surface::Surface(int width, int height)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)) {}

// Takes over the caller's reference: the destructor releases it, so the caller must not.
Surface::Surface(cairo_surface_t* adopted) : surface_(adopted) {}

Surface::Surface(Surface&& other) noexcept : surface_(std::exchange(other.surface_, nullptr)) {}

Surface& Surface::operator=(Surface&& other) noexcept {
    // The old surface passes to other and is released with it; moving a Surface onto itself
    // changes nothing.
    std::swap(surface_, other.surface_);
    return *this;
}

Surface::~Surface() {
    if (surface_) cairo_surface_destroy(surface_);
}

int Surface::Width() const {
    // A default-made or moved-from Surface holds null and reports a size of 0.
    return surface_ ? cairo_image_surface_get_width(surface_) : 0;
}
int Surface::Height() const {
    return surface_ ? cairo_image_surface_get_height(surface_) : 0;
}

bool Surface::WritePng(const std::string& path) const {
    cairo_surface_flush(surface_);
    // Cairo's own PNG (it turns the premultiplied pixels back into plain ones), written again
    // unfiltered.
    std::vector<unsigned char> png;
    // Cairo hands over the PNG in pieces, so each call appends. The lambda captures nothing,
    // because Cairo takes a plain function pointer; the vector travels through the void pointer
    // instead.
    const auto append = [](void* to, const unsigned char* data, unsigned int n) {
        auto* bytes = static_cast<std::vector<unsigned char>*>(to);
        bytes->insert(bytes->end(), data, data + n);
        return CAIRO_STATUS_SUCCESS;
    };
    // The file is written only after the whole PNG has been encoded in memory without an error.
    return cairo_surface_write_to_png_stream(surface_, append, &png) == CAIRO_STATUS_SUCCESS &&
           WriteUnfilteredPng(png, path);
}

Surface Surface::ReadPng(const std::string& path) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    // On failure Cairo returns an error surface rather than null, so the status has to be asked.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return Surface();
    }
    // PNGs without alpha come back as RGB24; redraw them so every surface is ARGB32.
    Surface out(cairo_image_surface_get_width(s), cairo_image_surface_get_height(s));
    // The new surface starts fully transparent, so painting over it keeps the source's own alpha.
    cairo_t* cr = cairo_create(out.get());
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return out;
}

void SetColour(cairo_t* cr, const Rgba& c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// Draws a unit circle under a moved, turned and stretched matrix. The restore puts the matrix back
// but keeps the path, so a later stroke has an even width. rx and ry must not be zero, since Cairo
// rejects a matrix that cannot be inverted.
void EllipsePath(cairo_t* cr, double x, double y, double rx, double ry, double turn) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, turn);
    cairo_scale(cr, rx, ry);
    // Without this a line would join the current point to the start of the arc.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_restore(cr);
}

Image Image::FromSurface(const Surface& s) {
    cairo_surface_flush(s.get());
    Image img(s.Width(), s.Height());
    const unsigned char* data = cairo_image_surface_get_data(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    for (int y = 0; y < img.height_; ++y) {
        // The stride is in bytes and may exceed four times the width, so each row is found from
        // it. A pixel is one native 32-bit word with alpha in the top byte.
        const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < img.width_; ++x) {
            const uint32_t p = row[x];
            const double a = (p >> 24) / 255.0;
            Rgba& o = img.At(x, y);
            o.a = a;
            // Clear pixels keep colour 0, which avoids dividing by zero. For alpha 128 and stored
            // red 64, the straight red is 64 / 128 = 0.5.
            if (a > 0) {
                o.r = std::min(1.0, ((p >> 16) & 0xff) / 255.0 / a);
                o.g = std::min(1.0, ((p >> 8) & 0xff) / 255.0 / a);
                o.b = std::min(1.0, (p & 0xff) / 255.0 / a);
            }
        }
    }
    return img;
}

Surface Image::ToSurface() const {
    Surface s(width_, height_);
    cairo_surface_flush(s.get());
    unsigned char* data = cairo_image_surface_get_data(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    // Clamps, then rounds to the nearest step: 0.5 becomes 127.5 and so 128.
    auto byte = [](double v) {
        return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
    };
    for (int y = 0; y < height_; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < width_; ++x) {
            const Rgba& p = At(x, y);
            const double a = std::clamp(p.a, 0.0, 1.0);
            row[x] = byte(a) << 24 | byte(p.r * a) << 16 | byte(p.g * a) << 8 | byte(p.b * a);
        }
    }
    // Cairo must be told that its pixels were changed directly, or it may go on using stale ones.
    cairo_surface_mark_dirty(s.get());
    return s;
}

namespace {

const char* FontFile(Font font) {
    switch (font) {
        case Font::sans_bold:
            return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
        case Font::sans:
            return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        case Font::serif_bold:
            return "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
        case Font::serif:
            return "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
        case Font::mincho:
            return "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf";
    }
    return "";
}

// Faces live until the program ends; Cairo keeps its own reference to each.
cairo_font_face_t* Face(Font font) {
    static FT_Library library = nullptr;
    // Indexed by the value of the Font, so the array needs a slot for each enumerator.
    static cairo_font_face_t* faces[5] = {};
    const int index = static_cast<int>(font);
    if (faces[index]) return faces[index];
    if (!library && FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "FreeType could not start\n");
        std::exit(1);
    }
    FT_Face ft = nullptr;
    if (FT_New_Face(library, FontFile(font), 0, &ft) != 0) {
        std::fprintf(stderr, "cannot load the font %s\n", FontFile(font));
        std::exit(1);
    }
    // The FreeType face is not released here, because Cairo goes on reading glyphs through it.
    faces[index] = cairo_ft_font_face_create_for_ft_face(ft, 0);
    return faces[index];
}

}  // namespace

void UseFont(cairo_t* cr, Font font, double size) {
    cairo_set_font_face(cr, Face(font));
    cairo_set_font_size(cr, size);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    // Cairo copies the options, so they can be destroyed at once.
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

double TextWidth(cairo_t* cr, const std::string& utf8) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, utf8.c_str(), &e);
    // The advance, not the inked width, so trailing spaces count. It depends on the font set on
    // cr, so UseFont comes first.
    return e.x_advance;
}

void Text(cairo_t* cr, double x, double y, const std::string& utf8, Align align) {
    const double w = TextWidth(cr, utf8);
    // x becomes the left end: a text 40 wide centred on 100 starts at 80.
    if (align == Align::centre) x -= w / 2;
    if (align == Align::right) x -= w;
    LogText(cr, x, y, utf8, false);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, utf8.c_str());
    // Showing text leaves a current point after the last glyph; clearing it keeps the next path
    // from starting there. A path the caller had begun is dropped too.
    cairo_new_path(cr);
}

}  // namespace pictures
