// SPDX-License-Identifier: MIT
// Synthesises every sound and piece of music of the game into a folder, under the asset paths
// the game loads them by. Run at build time; the same code always writes the same bytes.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <string>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "clips.h"
#include "encode.h"
#include "level.h"

namespace {

using namespace sounds;

// Loudness (K-weighted, LUFS) and true-peak ceilings (dBTP). Many steps overlap with the
// music all game long, so they keep wide headroom. The animals are heard before they are
// seen: their steps lead, the wolf's alike, and the hunter's own boots sit about 6 dB under
// them. Interface sounds share one level above the steps.
constexpr float kInterfaceLufs = -18.0f;
constexpr float kInterfaceCeilingDbtp = -4.0f;
constexpr float kAnimalStepLufs = -28.0f;
constexpr float kWolfStepLufs = -28.0f;
constexpr float kPlayerStepLufs = -34.0f;
constexpr float kStepCeilingDbtp = -4.0f;

// Wall time and this process's processor time: on a busy machine only the second says what
// the generator itself costs.
class Stopwatch {
public:
    std::string lap() {
        auto now = std::chrono::steady_clock::now();
        std::clock_t cpu = std::clock();
        char text[64];
        std::snprintf(text, sizeof text, "%.2f s (cpu %.2f s)",
                      std::chrono::duration<double>(now - wall_).count(),
                      double(cpu - cpu_) / CLOCKS_PER_SEC);
        wall_ = now;
        cpu_ = cpu;
        return text;
    }

private:
    std::chrono::steady_clock::time_point wall_ = std::chrono::steady_clock::now();
    std::clock_t cpu_ = std::clock();
};

float stepLufs(const std::string& path) {
    if (path.find("_player_") != std::string::npos) return kPlayerStepLufs;
    if (path.find("_enemy_") != std::string::npos) return kWolfStepLufs;
    return kAnimalStepLufs;
}

void writeEffects(const std::string& dir, std::vector<MonoClip> clips, bool steps) {
    for (MonoClip& clip : clips) {
        float target = steps ? stepLufs(clip.path) : kInterfaceLufs;
        float reached =
            levelEffect(clip.samples, target, steps ? kStepCeilingDbtp : kInterfaceCeilingDbtp);
        // Only the true-peak ceiling can hold a sound under its target.
        if (reached < target - 0.5f)
            std::printf("sounds: %s reaches %.1f LUFS of %.1f under its ceiling\n",
                        clip.path.c_str(), double(reached), double(target));
        writeWav(dir + "/" + clip.path, clip.samples);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
#if defined(__SSE__)
    // Reverb and filter tails decay into denormals, which are slow and add nothing audible.
    _mm_setcsr(_mm_getcsr() | 0x8040);
#endif
    std::string dir = argv[1];
    try {
        Stopwatch total, group;
        writeEffects(dir, footstepClips(), true);
        std::printf("sounds: footsteps %s\n", group.lap().c_str());
        writeEffects(dir, effectClips(), false);
        StereoClip fanfare = fanfareClip();
        levelStereo(fanfare.samples, kInterfaceLufs, kInterfaceCeilingDbtp);
        writeMp3(dir + "/" + fanfare.path, fanfare.samples, 160);
        std::printf("sounds: effects and fanfare %s\n", group.lap().c_str());
        int serial = 0x46524f53;  // fixed, so that every build writes the same Ogg bytes
        for (const MusicPiece& piece : musicPieces()) {
            Stereo samples = piece.render();
            writeOgg(dir + "/" + piece.path, samples, 0.4f, serial++);
            std::printf("sounds: %s, %.1f s of music, %s\n", piece.path,
                        double(samples.frames()) / kRate, group.lap().c_str());
        }
        std::printf("sounds: all done in %s\n", total.lap().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sounds: %s\n", e.what());
        return 1;
    }
    return 0;
}
