// SPDX-License-Identifier: MIT
#include "layout_log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pictures {
namespace {

LayoutLog* g_log = nullptr;

// Takes all four corners through the current transformation, because a rotation or mirroring can
// make any of them the extreme one. Under an x scale of -1, x from 2 to 5 becomes -5 to -2, still
// in ascending order. The box starts inside out so that the first corner replaces every bound.
Box DeviceBox(cairo_t* cr, double x0, double y0, double x1, double y1) {
    double xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
    Box b{1e9, 1e9, -1e9, -1e9};
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(cr, &xs[i], &ys[i]);
        b = {std::min(b.x0, xs[i]), std::min(b.y0, ys[i]), std::max(b.x1, xs[i]),
             std::max(b.y1, ys[i])};
    }
    return b;
}

// Undoes the sRGB curve, since luminance weights apply to linear light.
double Linear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(double r, double g, double b) {
    return 0.2126 * Linear(r) + 0.7152 * Linear(g) + 0.0722 * Linear(b);
}

// The ground behind a box of an opaque target, as its luminances; empty when unreadable.
std::vector<double> GroundLuminances(cairo_t* cr, const Box& box) {
    cairo_surface_t* target = cairo_get_target(cr);
    std::vector<double> out;
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return out;
    // Pending drawing must reach the pixel memory before it is read directly.
    cairo_surface_flush(target);
    const int w = cairo_image_surface_get_width(target), h = cairo_image_surface_get_height(target);
    const int stride = cairo_image_surface_get_stride(target);
    const unsigned char* data = cairo_image_surface_get_data(target);
    // Partly covered pixels count and the range is cut to the image: y from 10.4 to 12.2 reads
    // rows 10, 11 and 12.
    for (int y = std::max(0, int(box.y0)); y < std::min(h, int(std::ceil(box.y1))); ++y)
        for (int x = std::max(0, int(box.x0)); x < std::min(w, int(std::ceil(box.x1))); ++x) {
            const uint32_t p = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
            const double a = (p >> 24) / 255.0;
            // Colours are stored premultiplied, so only nearly opaque pixels can be used without
            // dividing by alpha: 253 of 255 passes, 252 does not.
            if (a < 0.99) continue;
            out.push_back(
                Luminance((p >> 16 & 0xff) / 255.0, (p >> 8 & 0xff) / 255.0, (p & 0xff) / 255.0));
        }
    return out;
}

}  // namespace

// The log is borrowed, so it must outlive the logging, until another call replaces it or passes
// null.
void StartLayoutLog(LayoutLog* log) {
    g_log = log;
}

bool LayoutLogging() {
    return g_log != nullptr;
}

void LogPanel(cairo_t* cr, double x, double y, double w, double h) {
    if (g_log) g_log->panels.push_back(DeviceBox(cr, x, y, x + w, y + h));
}

void LogText(cairo_t* cr, double x, double y, const std::string& utf8, bool outlined) {
    if (!g_log || utf8.empty()) return;
    cairo_text_extents_t e;
    cairo_text_extents(cr, utf8.c_str(), &e);
    const Box ink = DeviceBox(cr, x + e.x_bearing, y + e.y_bearing, x + e.x_bearing + e.width,
                              y + e.y_bearing + e.height);
    double bx = x, by = y;
    cairo_user_to_device(cr, &bx, &by);
    double contrast = 0;
    double r, g, b, a;
    std::vector<double> ground = GroundLuminances(cr, ink);
    // Contrast stays 0 for outlined text, unreadable ground or a source that is not one solid
    // colour.
    if (!outlined && !ground.empty() &&
        cairo_pattern_get_rgba(cairo_get_source(cr), &r, &g, &b, &a) == CAIRO_STATUS_SUCCESS) {
        // Against the ground's brightest (for light text) or darkest (for dark text) tenth.
        std::sort(ground.begin(), ground.end());
        const double text = Luminance(r, g, b);
        const double median = ground[ground.size() / 2];
        // Of 50 sorted values this picks index 45 or 5, so a few stray pixels don't decide the
        // result.
        const double worst =
            text > median ? ground[ground.size() * 9 / 10] : ground[ground.size() / 10];
        // The lighter goes on top whichever it is; white on black gives 1.05 / 0.05 = 21.
        contrast = (std::max(text, worst) + 0.05) / (std::min(text, worst) + 0.05);
    }
    g_log->texts.push_back({ink, by, contrast, utf8});
}

void LogGameText(const Box& ink, const std::string& what) {
    if (g_log) g_log->texts.push_back({ink, ink.y1, 0, what});
}

void LogArtBox(cairo_t* cr, double x, double y, double w, double h) {
    if (g_log) g_log->art.push_back(DeviceBox(cr, x, y, x + w, y + h));
}

void LogArt(cairo_t* cr, void (*draw)(cairo_t*, const void*), const void* what) {
    if (!g_log) return;
    // Unbounded, so nothing is cut off, and separate, so cr's picture stays untouched. Only the
    // matrix is carried over: `draw` must set its own colours, fonts and line widths.
    cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    cairo_t* r = cairo_create(recording);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_set_matrix(r, &m);
    draw(r, what);
    cairo_destroy(r);
    double x, y, w, h;
    cairo_recording_surface_ink_extents(recording, &x, &y, &w, &h);
    cairo_surface_destroy(recording);
    g_log->art.push_back({x, y, x + w, y + h});
}

}  // namespace pictures
