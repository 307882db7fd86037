// How this run of the program was asked to behave: every command-line switch lands here.
#pragma once

#include <string>

struct RunOptions {
    bool headless = false;
    int frames = -1;           // headless: stop after this many frames (-1: until Esc)
    std::string keys_file;     // headless: key script
    std::string trace_file;    // write every kit call, one per line
    std::string record_file;   // write what the run took from outside, for --replay
    std::string replay_file;   // take it from a recording instead
    bool bot = false;          // headless: the bot plays
    int games = 1;             // bot: games before it quits
    bool soak_report = false;  // bot: memory after games 10, 100, 1000 and the last
    int fullscreen = -1;       // --fullscreen 1, --windowed 0, else the settings say
    int music_volume = -1;     // 0..100, -1: the settings say
    int effects_volume = -1;
    bool mute = false;
};

// Parses argv; on a bad switch returns false and says why.
bool ParseRunOptions(int argc, char** argv, RunOptions& options, std::string& error);
