// SPDX-License-Identifier: MIT
// The 800 x 600 pictures: the frame over the play field, the result, title and rules screens,
// and the window icons.
#pragma once

#include "canvas.h"

namespace pictures {

// page: the browser's keys where the desktop's say Esc quits (a page has nothing to quit to).
Surface Frame(bool page = false);  // hud.cpp: "image/UI/UI.png", see-through over the play field
Surface ResultScreen();            // hud.cpp: "image/UI/result_UI.png"
Surface TitleScreen(bool page = false);  // screens.cpp
Surface HowToPlay();                     // screens.cpp
Surface OptionsScreen();                 // screens.cpp: "image/options.png"
// The options screen's rows, where the game draws their values (src/screens/options.cpp).
inline constexpr struct {
    int top = 104;  // the first row's top edge
    int step = 34;  // from one row to the next
    int count = 7;
} kOptionRows;
Surface Icon(int size);  // screens.cpp: 16, 32 or 64 pixels square
// The icon's picture (a wolf's paw on a tile of snow) on `size` units square: snow noise, else a
// smooth snow gradient for a scalable drawing.
void DrawIcon(cairo_t* cr, double size, bool noise);

}  // namespace pictures
