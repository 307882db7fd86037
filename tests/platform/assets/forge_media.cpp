// SPDX-License-Identifier: MIT
// Writes the hostile files of the assets-folder test, made when the test runs:
//   forge_media ogg-rate IN OUT RATE          an Ogg Vorbis file claiming RATE Hz
//   forge_media wav OUT RATE CHANNELS FRAMES  an 8-bit WAV of silence
//   forge_media png OUT SIDE                  an opaque grey PNG of SIDE x SIDE
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "support/forged_media.h"

namespace {

using forged::Bytes;

bool Put(const char* path, const Bytes& b) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return static_cast<bool>(out);
}

void PutBe32(Bytes& b, uint32_t v) {
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void Chunk(Bytes& png, const char* type, const Bytes& body) {
    PutBe32(png, static_cast<uint32_t>(body.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), body.begin(), body.end());
    PutBe32(png, static_cast<uint32_t>(crc32(0, &png[start], static_cast<uInt>(body.size() + 4))));
}

Bytes GreyPng(uint32_t side) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes header;
    PutBe32(header, side);
    PutBe32(header, side);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    Chunk(png, "IHDR", header);
    Bytes raw(std::size_t{side} * (1 + 3 * std::size_t{side}), 0x80);
    for (std::size_t row = 0; row < side; ++row) raw[row * (1 + 3 * std::size_t{side})] = 0;
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(size);
    compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
    packed.resize(size);
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", {});
    return png;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "ogg-rate" && argc == 5) {
        std::ifstream in(argv[2], std::ios::binary);
        const Bytes ogg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return Put(argv[3], forged::OggClaiming(ogg, std::strtoul(argv[4], nullptr, 10))) ? 0 : 1;
    }
    if (what == "wav" && argc == 6)
        return Put(argv[2], forged::Wav(std::strtoul(argv[3], nullptr, 10),
                                        static_cast<uint16_t>(std::atoi(argv[4])), 8,
                                        std::strtoul(argv[5], nullptr, 10)))
                   ? 0
                   : 1;
    if (what == "png" && argc == 4)
        return Put(argv[2], GreyPng(std::strtoul(argv[3], nullptr, 10))) ? 0 : 1;
    std::fputs(
        "usage: forge_media ogg-rate IN OUT RATE | wav OUT RATE CHANNELS FRAMES | png OUT SIDE\n",
        stderr);
    return 2;
}
