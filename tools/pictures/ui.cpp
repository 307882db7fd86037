// SPDX-License-Identifier: MIT
#include "ui.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "layout_log.h"
#include "random.h"
#include "scenery.h"

namespace pictures {

// The sky fills the whole clip, while width and height set the gradient's slant and where the
// flakes fall.
void NightBackdrop(cairo_t* cr, int width, int height, int seed) {
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, width * 0.3, height);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.11, 0.17, 0.30);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.05, 0.08, 0.15);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    Rng rng(0xf1a4e5ull + static_cast<uint64_t>(seed));
    // One flake for 1400 pixels, rounded down: 800 x 600 gives 342.
    const int flakes = width * height / 1400;
    for (int i = 0; i < flakes; ++i) {
        // About 85 in 100 flakes are small and the rest are large. The draws come from one
        // sequence, so an extra draw here would move every later flake.
        const double r = rng.Unit() < 0.85 ? rng.Range(0.5, 1.2) : rng.Range(1.4, 2.2);
        cairo_arc(cr, rng.Range(0, width), rng.Range(0, height), r, 0, 2 * std::numbers::pi);
        cairo_set_source_rgba(cr, 0.9, 0.94, 1.0, rng.Range(0.15, 0.5));
        cairo_fill(cr);
    }
}

// Adds to the current path and leaves filling, stroking or clipping to the caller. Cairo joins the
// four corner arcs with the straight sides. r should be at most half the shorter side, or the arcs
// overlap.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    const double pi = std::numbers::pi;
    // Without this, cairo would draw a line from any current point to the first arc.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, pi / 2, pi);
    cairo_arc(cr, x + r, y + r, r, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

void LightPanel(cairo_t* cr, double x, double y, double w, double h) {
    LogPanel(cr, x, y, w, h);
    RoundedRect(cr, x, y, w, h, 8);
    cairo_pattern_t* g = cairo_pattern_create_linear(x, y, x, y + h);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.97, 0.98, 1.0);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.86, 0.90, 0.96);
    cairo_set_source(cr, g);
    // Keeps the path for the border. The stroke is centred on it, so a 2 pixel line reaches 1
    // pixel outside the box.
    cairo_fill_preserve(cr);
    // Drops only this function's reference; cr keeps its own until the next source is set.
    cairo_pattern_destroy(g);
    SetColour(cr, kPanelLine);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

void DarkPanel(cairo_t* cr, double x, double y, double w, double h) {
    LogPanel(cr, x, y, w, h);
    RoundedRect(cr, x, y, w, h, 8);
    SetColour(cr, Hex(0x070c18, 0.82));
    cairo_fill_preserve(cr);
    SetColour(cr, Hex(0x5d7398, 0.9));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

void PaintSurface(cairo_t* cr, const Surface& s, double x, double y, double scale) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, s.get(), 0, 0);
    // The filter belongs to the source pattern, so it has to be set after the source, and
    // cairo_restore brings the caller's source back.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
}

void PaintImage(cairo_t* cr, const Image& img, double x, double y, double scale) {
    PaintSurface(cr, img.ToSurface(), x, y, scale);
}

void PrintTile(cairo_t* cr, Track t, double x, double y, int size) {
    LogArtBox(cr, x, y, size, size);
    const Image snow = SnowField(size, size, static_cast<int>(t) + 40);
    RoundedRect(cr, x, y, size, size, size / 10.0);
    cairo_save(cr);
    // The path outlives cairo_restore, which does not save or restore paths, so the same outline
    // is stroked below. By then the clip is gone and the border's outer half is not cut off.
    cairo_clip_preserve(cr);
    PaintImage(cr, snow, x, y);
    PaintImage(cr, FootprintImage(t, 0, size), x, y);
    cairo_restore(cr);
    SetColour(cr, kPanelLine);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

// Both texts are measured before either is drawn, since the alignment needs the total width, and
// each has to be measured in its own font. With widths 100 and 60 at size 20 the gap is 14 and the
// total 174, so centred on 400 the first starts at 313 and the second at 427.
void Bilingual(cairo_t* cr, double x, double y, const std::string& en, const std::string& ja,
               double size, const Rgba& colour, Align align) {
    UseFont(cr, Font::sans_bold, size);
    const double en_width = TextWidth(cr, en);
    // No gap when either text is empty, so a lone text is centred on its own width.
    const double gap = ja.empty() || en.empty() ? 0 : size * 0.7;
    UseFont(cr, Font::mincho, size * 1.05);
    const double ja_width = TextWidth(cr, ja);
    const double total = en_width + gap + ja_width;
    if (align == Align::centre) x -= total / 2;
    if (align == Align::right) x -= total;
    SetColour(cr, colour);
    UseFont(cr, Font::sans_bold, size);
    Text(cr, x, y, en);
    UseFont(cr, Font::mincho, size * 1.05);
    Text(cr, x + en_width + gap, y, ja);
}

// Uses the font already set on cr, so call UseFont first.
void OutlinedText(cairo_t* cr, double x, double y, const std::string& utf8, const Rgba& fill,
                  const Rgba& outline, double outline_width, Align align) {
    const double w = TextWidth(cr, utf8);
    if (align == Align::centre) x -= w / 2;
    if (align == Align::right) x -= w;
    LogText(cr, x, y, utf8, true);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, utf8.c_str());
    SetColour(cr, outline);
    cairo_set_line_width(cr, outline_width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The fill then covers the inner half of this stroke, so a width of 6 shows about 3 pixels
    // around the letters.
    cairo_stroke_preserve(cr);
    SetColour(cr, fill);
    cairo_fill(cr);
}

void Trail(cairo_t* cr, Track t, int direction, double x, double y, double dx, double dy, int count,
           double fade_from) {
    const Surface print = FootprintImage(t, direction).ToSurface();
    for (int i = 0; i < count; ++i) {
        cairo_save(cr);
        cairo_translate(cr, x + dx * i - 25, y + dy * i - 25);
        cairo_set_source_surface(cr, print.get(), 0, 0);
        // The first print has alpha fade_from and the last is opaque: three prints from 0.5 get
        // 0.5, 0.75 and 1. A single print counts as the last, which also avoids dividing by zero.
        const double age = count > 1 ? static_cast<double>(i) / (count - 1) : 1;
        cairo_paint_with_alpha(cr, std::min(1.0, fade_from + (1 - fade_from) * age));
        cairo_restore(cr);
    }
}

}  // namespace pictures
