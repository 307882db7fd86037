#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app/entry.h"
#include "app/run_options.h"
#include "platform/headless.h"
#include "platform/kit.h"
#include "platform/trace.h"

namespace {
void PrintUsage() {
    std::fputs(
        "usage: frostmere [--headless [--frames N] [--keys FILE]] [--trace FILE]\n"
        "  --headless     no window or audio device; virtual 60 Hz clock\n"
        "  --frames N     headless: stop after N frames\n"
        "  --keys FILE    headless: key script, lines of \"KEY FIRST_FRAME LAST_FRAME\"\n"
        "  --trace FILE   write every kit call, one per line\n",
        stderr);
}
}  // namespace

int main(int argc, char** argv) {
    RunOptions options;
    std::string error;
    if (!ParseRunOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "frostmere: %s\n", error.c_str());
        PrintUsage();
        return 2;
    }
    if (options.headless) {
        ChooseKitBackend(KitBackend::headless);
        headless::SetFrameLimit(options.frames);
        if (!options.keys_file.empty()) {
            std::ifstream in(options.keys_file);
            std::stringstream text;
            text << in.rdbuf();
            if (!in || !headless::LoadKeyScript(text.str(), &error)) {
                std::fprintf(stderr, "frostmere: %s\n",
                             in ? error.c_str() : ("cannot read " + options.keys_file).c_str());
                return 2;
            }
        }
    }
    if (!options.trace_file.empty()) StartTrace(false, options.trace_file);
    int code = RunEntry();
    StopTrace();
    return code;
}
