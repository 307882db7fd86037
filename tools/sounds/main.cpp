// Synthesises every sound and piece of music of the game into a folder, under the asset paths
// the game loads them by. Run at build time; the same code always writes the same bytes.
#include <chrono>
#include <cstdio>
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

// Footsteps sit a little under the interface sounds; the music sits well under both.
constexpr float kInterfaceLoudnessDb = -14.0f;
constexpr float kFootstepLoudnessDb = -16.0f;

class Stopwatch {
  public:
    double lap() {
        auto now = std::chrono::steady_clock::now();
        double s = std::chrono::duration<double>(now - last_).count();
        last_ = now;
        return s;
    }

  private:
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

void writeEffects(const std::string& dir, std::vector<MonoClip> clips, float loudnessDb) {
    for (MonoClip& clip : clips) {
        levelEffect(clip.samples, loudnessDb);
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
        writeEffects(dir, footstepClips(), kFootstepLoudnessDb);
        std::printf("sounds: footsteps %.2f s\n", group.lap());
        writeEffects(dir, effectClips(), kInterfaceLoudnessDb);
        StereoClip fanfare = fanfareClip();
        writeMp3(dir + "/" + fanfare.path, fanfare.samples, 160);
        std::printf("sounds: effects and fanfare %.2f s\n", group.lap());
        int serial = 0x46524f53;  // fixed, so that every build writes the same Ogg bytes
        for (const MusicPiece& piece : musicPieces()) {
            Stereo samples = piece.render();
            writeOgg(dir + "/" + piece.path, samples, 0.4f, serial++);
            std::printf("sounds: %s, %.1f s of music, %.2f s\n", piece.path,
                        double(samples.frames()) / kRate, group.lap());
        }
        std::printf("sounds: all done in %.2f s\n", total.lap());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sounds: %s\n", e.what());
        return 1;
    }
    return 0;
}
