// SPDX-License-Identifier: MIT
#include "board/server/animal_pictures.h"

namespace board {

void ServeAnimalPicture(std::string_view name, httplib::Response& res) {
    for (const AnimalPicture& p : AnimalPictures()) {
        if (p.name != name) continue;
        // A new board may draw them anew under the same address: a month, not for ever.
        res.set_header("Cache-Control", "public, max-age=2592000");
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_content(std::string(p.png), "image/png");
        return;
    }
    res.status = 404;
}

}  // namespace board
