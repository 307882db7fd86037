// SPDX-License-Identifier: MIT
// The ground and the things standing on it.
#pragma once

#include "canvas.h"

namespace pictures {

// snow.cpp
Surface Gameback();    // 500 x 500 opaque snow
Surface Unsnow();      // a round patch of bare soil with a soft snowy edge
Surface SnowClumps();  // four lumps of snow lying on the soil, a cell each
// Snow like the play field's, w x h, for screens and composites; `seed` moves the texture.
Image SnowField(int width, int height, int seed);

// features.cpp: each drawn with its foot at the layout's anchor.
Surface Tree();
Surface Stone();
Surface Pipe();

}  // namespace pictures
