// SPDX-License-Identifier: MIT
// The settings file: any bytes give settings within their ranges, and what the game would write
// back for them reads back the same.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/settings.h"

namespace {

std::string TempPath() {
    static std::string path;
    if (path.empty()) {
        char name[] = "/tmp/frostmere-settings-fuzz-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) std::abort();
        close(fd);
        path = name;
        std::atexit([] { std::remove(path.c_str()); });
    }
    return path;
}

void Put(const std::string& path, const void* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string path = TempPath();
    Put(path, data, size);
    Settings s;
    LoadSettings(path, s);
    if (s.music_volume < 0 || s.music_volume > 100 || s.effects_volume < 0 ||
        s.effects_volume > 100)
        std::abort();
    const std::string text = FormatSettings(s);
    Put(path, text.data(), text.size());
    Settings again;
    if (!LoadSettings(path, again).empty() || !(again == s)) std::abort();
    return 0;
}
