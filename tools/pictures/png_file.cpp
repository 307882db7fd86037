// SPDX-License-Identifier: MIT
#include "png_file.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace pictures {
namespace {

// A cursor over bytes it does not own. `at` is the offset of the next unread byte and never passes
// the vector's size.
struct Reader {
    const std::vector<unsigned char>* bytes;
    size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t n) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    // png_error does not return, it jumps back into Copy, so the memcpy below never reads past the
    // end. With 10 bytes and `at` at 8, a request for 2 passes and one for 4 stops here.
    if (r->at + n > r->bytes->size()) png_error(png, "truncated");
    std::memcpy(out, r->bytes->data() + r->at, n);
    r->at += n;
}

// libpng reports errors by longjmp: nothing here has a destructor to skip.
bool Copy(Reader* reader, FILE* out) {
    png_structp in = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop in_info = in ? png_create_info_struct(in) : nullptr;
    png_structp w = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop w_info = w ? png_create_info_struct(w) : nullptr;
    bool ok = false;
    // A read error lands in the first setjmp and a write error in the second. Both come back
    // nonzero, so control falls to the cleanup with ok still false. The four pointers are not
    // changed after this, so they still hold after a jump.
    if (in_info && w_info && setjmp(png_jmpbuf(in)) == 0 && setjmp(png_jmpbuf(w)) == 0) {
        png_set_read_fn(in, reader, ReadFromMemory);
        png_read_png(in, in_info, PNG_TRANSFORM_IDENTITY, nullptr);
        png_uint_32 width = 0, height = 0;
        int depth = 0, colour = 0, interlace = 0, compression = 0, filter = 0;
        png_get_IHDR(in, in_info, &width, &height, &depth, &colour, &interlace, &compression,
                     &filter);
        png_init_io(w, out);
        png_set_IHDR(w, w_info, width, height, depth, colour, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_filter(w, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_set_compression_level(w, 9);
        // The rows stay owned by the reading side, so `in` has to live until png_write_png is
        // done.
        png_set_rows(w, w_info, png_get_rows(in, in_info));
        png_write_png(w, w_info, PNG_TRANSFORM_IDENTITY, nullptr);
        ok = true;
    }
    png_destroy_read_struct(&in, &in_info, nullptr);
    png_destroy_write_struct(&w, &w_info);
    return ok;
}

}  // namespace

bool WriteUnfilteredPng(const std::vector<unsigned char>& png, const std::string& path) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    Reader reader{&png, 0};
    const bool copied = Copy(&reader, out);
    // Closed even when the copy failed. Buffered bytes may only reach the disk here, so a full
    // disk can first show as a failed close. Either failure removes the partial file, and whatever
    // stood at path before is gone too.
    const bool closed = std::fclose(out) == 0;
    if (!(copied && closed)) std::remove(path.c_str());
    return copied && closed;
}

}  // namespace pictures
