// SPDX-License-Identifier: MIT
// The best-score reader against arbitrary file contents, checked against a conversion written
// out by hand: the first line, at most 9 characters of it, blanks, a sign, then digits.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "screens/highscore.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// What the file's first line says, as the game's rules put it; stops at a NUL as C text does.
int32_t Expected(const uint8_t* data, std::size_t size) {
    std::string line;
    for (std::size_t i = 0; i < size && line.size() < 9; ++i) {
        line += static_cast<char>(data[i]);
        if (data[i] == '\n') break;
    }
    const char* p = line.c_str();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    int64_t value = 0;
    while (*p >= '0' && *p <= '9') value = value * 10 + (*p++ - '0');
    return static_cast<int32_t>(negative ? -value : value);
}

// An in-memory file, so that a run is not held up by the disk; the reader opens it by path.
struct Scratch {
    int fd = ::memfd_create("highscore", 0);
    std::string path = "/proc/self/fd/" + std::to_string(fd);
};

const Scratch& ScratchFile() {
    static const Scratch scratch;
    Check(scratch.fd >= 0);
    return scratch;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // The conversion alone, on the whole input as one C string.
    const std::string text(reinterpret_cast<const char*>(data), size);
    ParseHighScore(text.c_str());

    // The file: whatever bytes it holds, the answer is the first line's number, or 0.
    const Scratch& file = ScratchFile();
    Check(::ftruncate(file.fd, 0) == 0);
    Check(::pwrite(file.fd, data, size, 0) == static_cast<ssize_t>(size));
    Check(ReadHighScore(file.path) == Expected(data, size));
    return 0;
}
