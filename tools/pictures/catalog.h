// SPDX-License-Identifier: MIT
// Every picture that the generator draws, by asset path.
#pragma once

#include <vector>

#include "canvas.h"

namespace pictures {

struct Entry {
    const char* path;  // asset path inside the archive, e.g. "image/map.png"
    Surface (*draw)();
};
const std::vector<Entry>& Catalog();

}  // namespace pictures
