// SPDX-License-Identifier: MIT
// What the kit front (kit.cpp) offers the rest of the platform and never the game.
#pragma once

// The draw target, blend and brightness kept and put back, around the kit's own drawing (the
// pause screen, notices) so that the game's next draw finds them as it left them.
void KitSaveDrawState();
void KitRestoreDrawState();
