// How this run of the program was asked to behave: every command-line switch lands here.
#pragma once

#include <string>

struct RunOptions {
    bool headless = false;
    int frames = -1;         // headless: stop after this many frames (-1: until Esc)
    std::string keys_file;   // headless: key script
    std::string trace_file;  // write every kit call, one per line
    std::string record_file;
    std::string replay_file;
    bool bot = false;
    int games = 1;
};

// Parses argv; on a bad switch returns false and says why.
bool ParseRunOptions(int argc, char** argv, RunOptions& options, std::string& error);
