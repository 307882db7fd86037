#include "run_options.h"

#include <cstdlib>
#include <cstring>

namespace {
bool ParseCount(const char* text, int& out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!end || *end != '\0' || v < 0 || v > 1'000'000'000) return false;
    out = static_cast<int>(v);
    return true;
}
}  // namespace

bool ParseRunOptions(int argc, char** argv, RunOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        auto value = [&]() -> const char* { return has_value ? argv[++i] : nullptr; };
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--bot") {
            options.bot = true;
        } else if (arg == "--soak-report") {
            options.soak_report = true;
        } else if (arg == "--fullscreen" || arg == "--windowed") {
            options.fullscreen = arg == "--fullscreen" ? 1 : 0;
        } else if (arg == "--mute") {
            options.mute = true;
        } else if (arg == "--music-volume" || arg == "--effects-volume") {
            const char* v = value();
            int& target = arg == "--music-volume" ? options.music_volume : options.effects_volume;
            if (!v || !ParseCount(v, target) || target > 100) {
                error = arg + " needs a number from 0 to 100";
                return false;
            }
        } else if (arg == "--frames" || arg == "--games") {
            const char* v = value();
            int& target = arg == "--frames" ? options.frames : options.games;
            if (!v || !ParseCount(v, target)) {
                error = arg + " needs a count";
                return false;
            }
        } else if (arg == "--keys" || arg == "--trace" || arg == "--record" || arg == "--replay") {
            const char* v = value();
            if (!v) {
                error = arg + " needs a file";
                return false;
            }
            std::string& target = arg == "--keys"     ? options.keys_file
                                  : arg == "--trace"  ? options.trace_file
                                  : arg == "--record" ? options.record_file
                                                      : options.replay_file;
            target = v;
        } else {
            error = "unknown switch: " + arg;
            return false;
        }
    }
    return true;
}
