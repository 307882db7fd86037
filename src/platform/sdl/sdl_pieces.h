// SPDX-License-Identifier: MIT
// A picture cut by how much it covers: pieces fully see-through are left out, fully opaque ones
// can be copied without blending, the rest are blended. The software renderer blends a pixel
// many times slower than it copies one, and most pictures here are mostly one or the other.
#pragma once

#include <SDL2/SDL.h>

#include <vector>

struct Piece {
    SDL_Rect src;  // in the picture's texture
    bool opaque;   // every pixel has alpha 255
};

// The pieces of the rectangle `area` of an ARGB8888 surface: rows of runs, alike rows merged
// into bands. A picture whose rows mostly differ is cut in strips of 16 rows; one that would
// still need hundreds of pieces comes back as one piece, the box around everything that is not
// see-through. An entirely see-through area has no pieces.
std::vector<Piece> CutIntoPieces(const SDL_Surface& argb, const SDL_Rect& area);
