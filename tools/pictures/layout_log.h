// SPDX-License-Identifier: MIT
// What the screens put where, for the layout check (`frostmere_picturegen --layout`): every
// panel, every text's ink with the contrast against what lies behind it, and the ink of the
// art beside the texts. Nothing is logged unless a log is started.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

namespace pictures {

struct Box {
    double x0, y0, x1, y1;  // device pixels
};

struct LoggedText {
    Box ink;
    double baseline;
    double contrast;  // WCAG ratio of the text colour against the ground behind it; 0 unknown
    std::string text;
};

struct LayoutLog {
    std::vector<Box> panels;
    std::vector<LoggedText> texts;
    std::vector<Box> art;
};

void StartLayoutLog(LayoutLog* log);  // null stops logging
bool LayoutLogging();

void LogPanel(cairo_t* cr, double x, double y, double w, double h);
// The ink of a text about to be drawn at (x, y) in the current font and colour; call before
// drawing it, so that the ground behind it can be read. `outlined`: its own outline is its
// ground.
void LogText(cairo_t* cr, double x, double y, const std::string& utf8, bool outlined);
// A text the game writes over the picture at run time, by its ink box in device pixels.
void LogGameText(const Box& ink, const std::string& what);
void LogArtBox(cairo_t* cr, double x, double y, double w, double h);
// The ink of whatever `draw` paints with cr's current transformation.
void LogArt(cairo_t* cr, void (*draw)(cairo_t*, const void*), const void* what);

}  // namespace pictures
