// SPDX-License-Identifier: MIT
#include "platform/sdl_audio/sdl_ogg_memory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// size_t arithmetic copies whole items only: with 10 bytes left and a size of 4, n is 2 and the
// last 2 bytes stay unread. The subtraction relies on pos never passing the end, which SeekBytes
// keeps to. At the end n is 0, which vorbisfile reads as end of data.
size_t ReadBytes(void* out, size_t size, size_t count, void* source) {
    auto* c = static_cast<OggMemory*>(source);
    if (size == 0) return 0;
    const size_t n = std::min(count, (c->bytes->size() - c->pos) / size);
    std::memcpy(out, c->bytes->data() + c->pos, n * size);
    c->pos += n * size;
    return n;
}

int SeekBytes(void* source, ogg_int64_t offset, int whence) {
    auto* c = static_cast<OggMemory*>(source);
    const auto size = static_cast<ogg_int64_t>(c->bytes->size());
    const ogg_int64_t base = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? static_cast<ogg_int64_t>(c->pos)
                                                  : size;
    const ogg_int64_t to = base + offset;
    // A seek to exactly the end is allowed, since vorbisfile seeks there to learn the length. A
    // refused one leaves pos as it was.
    if (to < 0 || to > size) return -1;
    c->pos = static_cast<size_t>(to);
    return 0;
}

long TellBytes(void* source) {
    return static_cast<long>(static_cast<OggMemory*>(source)->pos);
}

}  // namespace

int OpenOggMemory(OggMemory& source, OggVorbis_File& file) {
    if (!source.bytes) return -1;
    // No close callback: the owner keeps the bytes.
    const ov_callbacks io{ReadBytes, SeekBytes, nullptr, TellBytes};
    return ov_open_callbacks(&source, &file, nullptr, 0, io);
}
