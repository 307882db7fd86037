// SPDX-License-Identifier: MIT
// A headless player. It reads the game's state once a frame, as a person reads the screen, and
// answers with keys through the headless kit: Z on the title, walking during a game (after the
// nearest prey, away from the predators, around trees, stones and pipes), Z on the result
// screen. It never calls the kit's clock or generator, so it leaves the game's course alone.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "app/scene.h"

struct BotGame {
    int32_t score = 0;
    std::array<int32_t, 7> catches{};  // by footprint kind
    int contacts = 0;                  // predator contacts (stuns)
    int frames = 0;                    // game frames, stuns included
};

struct BotOptions {
    int games = 1;             // Esc after this many games
    bool soak_report = false;  // memory after games 10, 100, 1000 and the last
    bool print = true;         // one line per game and a summary on standard output
    bool show_best = false;    // each game's line also says the best score the result shows
};

class Bot {
public:
    explicit Bot(BotOptions options) : options_(options) {}

    // This frame's keys, decided from the state the previous frame left.
    void Press(unsigned char table[256]);

    const std::vector<BotGame>& Games() const { return games_; }
    const BotOptions& Options() const { return options_; }

    // Walking keys for one game frame: dx, dy each -1, 0 or 1.
    struct Heading {
        int dx = 0;
        int dy = 0;
    };
    Heading Steer();

private:
    void Tap(unsigned char table[256], int code);
    void EndOfGame();

    BotOptions options_;
    std::vector<BotGame> games_;
    BotGame current_;
    Scene last_scene_ = Scene::title;
    bool last_stunned_ = false;
    int scene_frames_ = 0;
    int tapped_ = -1;  // the key tapped last frame, released this one
    // Getting unstuck: where the player stood a while ago, and a detour being walked.
    float anchor_x_ = 0.0f, anchor_y_ = 0.0f;
    int anchor_frame_ = 0;
    int detour_frames_ = 0;
    Heading detour_;
    Heading last_heading_;
    // Where each animal stood last frame, to lead a fleeing prey.
    std::vector<std::array<float, 2>> last_positions_;
    std::mt19937 random_{20240611u};  // the bot's own: the kit's generator belongs to the game
};

// The whole program under the bot (headless kit already chosen): plays the bot's games from the
// title and returns the entry's exit code. Prints a line per game and a summary.
int RunBot(Bot& bot);
