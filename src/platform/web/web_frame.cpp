// SPDX-License-Identifier: MIT
#include "platform/web/web_frame.h"

#include <dirent.h>
#include <emscripten.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/web/web_page.h"

// Brings in what SDL's inline JavaScript uses (library.js).
extern "C" void frostmere_web_keep();

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;
// A hitch of up to a tenth of a second is made up; further behind (a hidden tab, a stall) a new
// run of deadlines starts rather than a burst.
constexpr double kMaxFramesBehind = 6;
// Display frames come at slightly jittering times: one this close before the deadline counts
// as the deadline's own, or a hair's miss would skip a whole display frame.
constexpr double kEarlyMs = 4.0;

double g_base = -1;     // time of frame 0 of this run of deadlines
uint64_t g_frames = 0;  // frames since g_base
uint64_t g_saved = 0;   // fingerprint of the save folder when it was last saved

// Until the browser's next display frame.
EM_JS(void, WaitForDisplayFrame, (), {
    Asyncify.handleSleep(function(wakeUp) { requestAnimationFrame(function() { wakeUp(); }); });
});

// For the page and its test: frames shown, when the first one was (ms since the page started
// loading), the kit's clock as the game reads it and whether the kit holds a pause.
EM_JS(void, CountFrame, (int clock_ms, int paused), {
    Module.frostmereFrames = (Module.frostmereFrames || 0) + 1;
    if (Module.frostmereFrames == 1) Module.frostmereFirstFrameMs = performance.now();
    Module.frostmereClockMs = clock_ms;
    Module.frostmerePaused = !!paused;
});

// The working folder is IndexedDB-backed (the page's pre-js mounts it): writes reach
// IndexedDB only through a sync. A sync asked for while one runs follows it.
EM_JS(void, SyncSaveFolder, (), {
    if (Module.frostmereStorageRefused) return;  // said once already (pre.js)
    if (Module.frostmereSyncing) {
        Module.frostmereSyncAgain = true;
        return;
    }
    Module.frostmereSyncing = true;
    var done = function(error) {
        if (error) console.warn("Frostmere: the best score could not be saved: " + error);
        if (Module.frostmereSyncAgain) {
            Module.frostmereSyncAgain = false;
            FS.syncfs(false, done);
        } else {
            Module.frostmereSyncing = false;
        }
    };
    FS.syncfs(false, done);
});

// Names, sizes and change times of the working folder's files and of its folders' (the
// outbox): cheap in the in-memory file system, and it changes with every write, replace or
// removal.
void MixFolder(const std::string& folder, int depth, uint64_t& hash) {
    auto mix = [&hash](uint64_t v) { hash = (hash ^ v) * 1099511628211ull; };
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "/" + name;
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) continue;
        for (const char c : path) mix(static_cast<unsigned char>(c));
        mix(static_cast<uint64_t>(st.st_ino));
        mix(static_cast<uint64_t>(st.st_size));
        mix(static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000000000ull +
            static_cast<uint64_t>(st.st_mtim.tv_nsec));
        if (S_ISDIR(st.st_mode) && depth > 0) MixFolder(path, depth - 1, hash);
    }
    closedir(dir);
}

uint64_t SaveFolderFingerprint() {
    uint64_t hash = 1469598103934665603ull;
    MixFolder(".", 2, hash);
    return hash;
}

void SaveIfChanged() {
    const uint64_t now = SaveFolderFingerprint();
    if (g_saved == 0) g_saved = now;  // what the page loaded is saved already
    if (now == g_saved) return;
    g_saved = now;
    SyncSaveFolder();
}

// The frames' deadlines, 60 a second.
void Pace() {
    if (g_base < 0) {
        frostmere_web_keep();
        // Deadlines fall on display frames: at 60 Hz each one then has the most slack.
        WaitForDisplayFrame();
        g_base = emscripten_get_now();
        g_frames = 0;
        return;
    }
    ++g_frames;
    // From the frame count, not by adding a rounded period: no drift over a long run.
    const double deadline = g_base + static_cast<double>(g_frames) * kFrameMs;
    const double now = emscripten_get_now();
    if (now > deadline + kMaxFramesBehind * kFrameMs) {
        WaitForDisplayFrame();
        g_base = emscripten_get_now();
        g_frames = 0;
        return;
    }
    if (now >= deadline) {
        emscripten_sleep(0);  // behind: the next frame at once, the browser still gets its turn
        return;
    }
    // At 120 or 144 Hz most display frames pass without a game frame.
    do {
        WaitForDisplayFrame();
    } while (emscripten_get_now() < deadline - kEarlyMs);
}

// Frames made up after a hitch come no faster than a board takes a hunt's: a board refuses a
// hunt with more than 62 frames in one second of the game's clock (a slowed clock gives more
// moves a second), and a hitch made up in a burst could give 66. So no frame starts within a second
// (and a millisecond, for the clock's whole milliseconds) of the frame 61 before it, on the
// game's clock, which leaves out the time the page was hidden. With the frame whose clock read
// began before a second, that is 62 at most.
constexpr std::size_t kFramesInASecond = 61;
double g_starts[kFramesInASecond] = {};
uint64_t g_started = 0;

void KeepUnderBoardRate() {
    const auto clock = [] { return emscripten_get_now() - static_cast<double>(web::HiddenMs()); };
    double& oldest = g_starts[g_started % kFramesInASecond];
    if (g_started >= kFramesInASecond) {
        while (clock() < oldest + 1001.0) WaitForDisplayFrame();
    }
    oldest = clock();
    ++g_started;
}

}  // namespace

namespace web {

void EndFrame(bool paced, int32_t clock_ms, bool paused) {
    CountFrame(clock_ms, paused ? 1 : 0);
    SaveIfChanged();
    if (!paced) {
        emscripten_sleep(0);
        return;
    }
    Pace();
    KeepUnderBoardRate();
}

}  // namespace web
