// SPDX-License-Identifier: MIT
// Building blocks of the screens and the frame: night backdrops, frosted panels, texts in two
// languages, footprints on tiles of snow.
#pragma once

#include <string>

#include "canvas.h"
#include "footprints.h"

namespace pictures {

const Rgba kNight = Hex(0x13203a);      // the frame and the screens' dark ground
const Rgba kInkBlue = Hex(0x1b2a47);    // dark text on light panels
const Rgba kFrost = Hex(0xdfe9f5);      // light text on dark ground
const Rgba kGold = Hex(0xe7ca4b);       // the game's score colour
const Rgba kPanelLine = Hex(0x8ea6c6);  // panel borders

// The dark winter sky with drifting flakes over the whole surface.
void NightBackdrop(cairo_t* cr, int width, int height, int seed);
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
// A light panel (snow white with a blue border) or a dark one (for light or gold text).
void LightPanel(cairo_t* cr, double x, double y, double w, double h);
void DarkPanel(cairo_t* cr, double x, double y, double w, double h);
// Paints a surface or an image with its top-left corner at (x, y), optionally scaled.
void PaintSurface(cairo_t* cr, const Surface& s, double x, double y, double scale = 1);
void PaintImage(cairo_t* cr, const Image& img, double x, double y, double scale = 1);
// A footprint walking up on a square of snow, `size` pixels (50, 100 or 200).
void PrintTile(cairo_t* cr, Track t, double x, double y, int size);
// `count` prints of a track centred at (x, y), (x + dx, y + dy), ..., each walking in
// `direction`; the first at opacity `fade_from`, rising to full at the last (the newest).
void Trail(cairo_t* cr, Track t, int direction, double x, double y, double dx, double dy, int count,
           double fade_from = 1);
// English in a sans face, then Japanese in Mincho after a gap; baseline at y.
void Bilingual(cairo_t* cr, double x, double y, const std::string& en, const std::string& ja,
               double size, const Rgba& colour, Align align = Align::left);
// Text with a darker outline around it, for titles over busy ground.
void OutlinedText(cairo_t* cr, double x, double y, const std::string& utf8, const Rgba& fill,
                  const Rgba& outline, double outline_width, Align align = Align::left);

}  // namespace pictures
