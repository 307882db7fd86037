// SPDX-License-Identifier: MIT
// What the page adds to the SDL backend in a browser: the time the page spent hidden (a hidden
// page's loop sleeps, and its game must not see that time pass), the keys its touch controls
// hold, and the sound it feeds to its own audio node. Outside a page these do nothing.
#pragma once

#include <cstdint>
#include <string>

namespace web {

// Before SDL starts.
void StartPage();
// Milliseconds the page has been hidden or frozen since it loaded, the current spell included:
// the kit's clock leaves them out.
int64_t HiddenMs();
// True once after the page was hidden or frozen.
bool TakeHidden();
// The keys the page's touch controls hold (PC scan codes) added to the table. A tap that ended
// before this read still counts as down once, so no tap is lost between two frames.
void AddPageKeys(unsigned char table[256]);
// Once a frame: the page's sound node given what the mixer made, as far ahead as it keeps.
void FeedSound();
// The window's pixels (SDL's XBGR8888, rows unpadded) onto the page's 2D canvas, their unused
// bytes set opaque on the way. SDL's own way copies them into a picture of its own and sets
// every alpha in a JavaScript loop, about a millisecond a frame; this hands the canvas a view
// of the game's memory.
void PutFrame(uint32_t* pixels, int width, int height);
// The game's last word, shown by the page in place of the picture, as plain text.
void ShowMessage(const std::string& text);

}  // namespace web
