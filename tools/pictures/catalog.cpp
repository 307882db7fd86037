// SPDX-License-Identifier: MIT
#include "catalog.h"

#include "animals.h"
#include "footprints.h"
#include "player.h"
#include "scenery.h"
#include "screens.h"

namespace pictures {
namespace {

// The part of a picture at (x, y), w x h.
Surface Cut(const Surface& from, int x, int y, int w, int h) {
    // Starts fully transparent, and whatever part of the rectangle lies outside the source stays
    // so.
    Surface part(w, h);
    Pen cr(part);
    // Shifting the source by (-x, -y) brings its point (x, y) to the corner of the part. With x =
    // 240 and y = 548, the source pixel (250, 550) lands on (10, 2).
    cairo_set_source_surface(cr, from.get(), -x, -y);
    cairo_paint(cr);
    return part;
}

}  // namespace

// The list is built on the first call and kept until the program ends, so the returned reference
// and the pointers to its entries stay valid. Building it draws nothing: a picture is made when
// its draw is called, and made anew on each call.
const std::vector<Entry>& Catalog() {
    // draw is a plain function pointer without parameters, so a lambda here must not capture; its
    // arguments are written out inside it. Functions that take a parameter, even an optional one
    // as Frame and TitleScreen do, need such a wrapper, while Tree or Gameback can be named
    // directly. The entries that use Cut draw the whole screen first and keep only a rectangle of
    // it: 240, 548, 380, 34 keeps columns 240 to 619 and rows 548 to 581.
    static const std::vector<Entry> entries = {
        {"image/footprint/player.png", [] { return FootprintStrip(Track::player); }},
        {"image/footprint/chicken.png", [] { return FootprintStrip(Track::chicken); }},
        {"image/footprint/rabbit.png", [] { return FootprintStrip(Track::rabbit); }},
        {"image/footprint/mouse.png", [] { return FootprintStrip(Track::mouse); }},
        {"image/footprint/deer.png", [] { return FootprintStrip(Track::deer); }},
        {"image/footprint/snake.png", [] { return FootprintStrip(Track::snake); }},
        {"image/footprint/wolf.png", [] { return FootprintStrip(Track::wolf); }},
        {"image/gameback.png", Gameback},
        {"image/unsnow.png", Unsnow},
        {"image/snow_clumps.png", SnowClumps},
        {"image/object/tree.png", Tree},
        {"image/object/stone.png", Stone},
        {"image/object/pipe.png", Pipe},
        {"image/player.png", PlayerStrip},
        {"image/review/chicken.png", [] { return ReviewStrip(Beast::chicken); }},
        {"image/review/rabbit.png", [] { return ReviewStrip(Beast::rabbit); }},
        {"image/review/mouse.png", [] { return ReviewStrip(Beast::mouse); }},
        {"image/review/deer.png", [] { return ReviewStrip(Beast::deer); }},
        {"image/review/snake.png", [] { return ReviewStrip(Beast::snake); }},
        {"image/review/wolf.png", [] { return ReviewStrip(Beast::wolf); }},
        // Not the game's: frostmere-board carries these in its program for its page.
        {"image/board/chicken.png", [] { return BoardIcon(Beast::chicken); }},
        {"image/board/rabbit.png", [] { return BoardIcon(Beast::rabbit); }},
        {"image/board/mouse.png", [] { return BoardIcon(Beast::mouse); }},
        {"image/board/deer.png", [] { return BoardIcon(Beast::deer); }},
        {"image/UI/UI.png", [] { return Frame(); }},
        {"image/UI/result_UI.png", ResultScreen},
        {"image/title.png", [] { return TitleScreen(); }},
        // The page draws these over the title's and the frame's key lines (where they say Esc
        // quits), at the places the game's screens name.
        {"image/UI/page_title_keys.png", [] { return Cut(TitleScreen(true), 240, 548, 380, 34); }},
        {"image/UI/page_frame_keys.png", [] { return Cut(Frame(true), 330, 576, 200, 22); }},
        {"image/how_to_play.png", HowToPlay},
        {"image/options.png", OptionsScreen},
        {"image/icon64.png", [] { return Icon(64); }},
        {"image/icon32.png", [] { return Icon(32); }},
        {"image/icon16.png", [] { return Icon(16); }},
    };
    return entries;
}

}  // namespace pictures
