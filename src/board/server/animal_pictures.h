// SPDX-License-Identifier: MIT
// The animals' pictures the board's page heads its columns with, served at /animals/NAME.png.
// Drawn by tools/pictures and carried in the program (a source generated at build time), so the
// board needs none of the game's files.
#pragma once

#include <httplib.h>

#include <span>
#include <string_view>

namespace board {

struct AnimalPicture {
    std::string_view name;  // "chicken", as in the address
    std::string_view png;
};
std::span<const AnimalPicture> AnimalPictures();

// The picture named, or a 404.
void ServeAnimalPicture(std::string_view name, httplib::Response& res);

}  // namespace board
