// SPDX-License-Identifier: MIT
#include "sdl_disk_audio.h"

#include <SDL2/SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/kit.h"

namespace disk_audio {
namespace {

// Picks SDL's drivers through the environment while the program's statics are set up, then
// measures the sound the disk driver has written to a file named after the process id.
const std::string kFile = (std::filesystem::temp_directory_path() /
                           ("frostmere_sdl_test_" + std::to_string(::getpid()) + ".pcm"))
                              .string();

// Defined after kFile and so destroyed before it: the name is still valid when the file is
// removed.
struct RemoveFile {
    ~RemoveFile() { std::remove(kFile.c_str()); }
} g_remove_file;

const bool kChosen = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_AUDIODRIVER", "disk", 0);
    setenv("SDL_DISKAUDIOFILE", kFile.c_str(), 0);
    return true;
}();

}  // namespace

bool DriversChosen() {
    return kChosen;
}

const std::string& File() {
    return kFile;
}

bool OnDiskDriver() {
    // Null until SDL's audio is running, which counts as not on the disk driver.
    const char* driver = SDL_GetCurrentAudioDriver();
    return driver && std::string(driver) == "disk";
}

int RecentPeak(int ms) {
    std::ifstream in(kFile, std::ios::binary | std::ios::ate);
    const std::streamoff size = in.tellg();
    // 44100 frames a second of two 16-bit channels: 100 ms is 17640 bytes, or 8820 samples. A file
    // that cannot be opened has size -1 and also returns -1.
    const std::streamoff want = std::streamoff{44100} * 4 * ms / 1000;
    if (size < want) return -1;
    in.seekg(size - want);
    std::vector<int16_t> samples(static_cast<size_t>(want / 2));
    in.read(reinterpret_cast<char*>(samples.data()), want);
    int peak = 0;
    // Widened first, since 32768, the magnitude of the lowest sample, does not fit in 16 bits.
    for (int16_t s : samples) peak = std::max(peak, std::abs(int{s}));
    return peak;
}

void RunFor(int ms) {
    const uint32_t end = SDL_GetTicks() + static_cast<uint32_t>(ms);
    while (SDL_GetTicks() < end) {
        PumpMessages();
        SDL_Delay(10);
    }
}

}  // namespace disk_audio
