// SPDX-License-Identifier: MIT
#include "clips.h"
#include "score.h"

namespace sounds {

// Pairs each output path with a function that composes and renders its piece when called; the list
// is built once.
const std::vector<MusicPiece>& musicPieces() {
    static const std::vector<MusicPiece> pieces = {
        {"sound/Frostmere.ogg", [] { return render(titlePiece()); }},
        {"sound/in_the_snow.ogg", [] { return render(playPiece()); }},
        {"sound/result.ogg", [] { return render(resultPiece()); }},
    };
    return pieces;
}

}  // namespace sounds
