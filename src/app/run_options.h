// SPDX-License-Identifier: MIT
// How this run of the program was asked to behave: every command-line switch lands here.
// A new switch is a field here and a row in the table of run_options.cpp.
#pragma once

#include <cstdio>
#include <string>

struct RunOptions {
    bool help = false;
    bool version = false;
    bool verbose = false;      // with --version: the renderer a window would get
    bool user_dir = false;     // the player's data folder as the working directory
    bool headless = false;     // no window or audio device; virtual 60 Hz clock
    int frames = -1;           // headless: stop after this many frames (-1: until Esc)
    std::string keys_file;     // headless: key script
    std::string trace_file;    // write every kit call, one per line
    std::string record_file;   // write what the run took from outside, for --replay
    std::string replay_file;   // take it from a recording instead
    std::string review_file;   // watch a recording again, every animal shown
    bool bot = false;          // headless: the bot plays
    int games = 1;             // bot: games before it quits
    bool soak_report = false;  // bot: memory after games 10, 100, 1000 and the last
    bool test_game = false;    // the bot plays short games in the window, kept as the player's
    int fullscreen = -1;       // --fullscreen 1, --windowed 0, else the settings say
    int music_volume = -1;     // 0..100, -1: the settings say
    int effects_volume = -1;
    bool mute = false;
    std::string daily_date;  // YYYY-MM-DD: begin with that day's daily hunt
    std::string board_url;   // this run's board, over the settings'
    std::string board_name;  // this run's name on the board
    // The window game played by the player: false for recordings played back, the bot and
    // headless runs (a switch's row says so). Only the player's own game saves settings.
    bool players_game = true;
};

// Parses argv with getopt_long, then checks that the switches go together and that the files
// named are not folders. On a bad command line returns false with one line saying why.
bool ParseRunOptions(int argc, char** argv, RunOptions& options, std::string& error);
// --help: every switch, the keys, where the best score and the data are, the exit codes.
void PrintHelp(std::FILE* out);
