// SPDX-License-Identifier: MIT
#include "app/bot.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "app/entry.h"
#include "app/keyinputdata.h"
#include "creatures/player.h"
#include "game/mapobject.h"
#include "game/state.h"
#include "platform/headless/headless.h"

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime; g++ ships the library but not this header.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

constexpr int kLookahead = 10;           // frames simulated per candidate heading
constexpr float kDangerRadius = 170.0f;  // predators beyond this are ignored
constexpr float kDangerWeight = 6.0f;    // against a pixel of the way to the prey
constexpr float kContactMargin = 40.0f;  // a predator this near is a contact or about to be
constexpr int kStuckCheckFrames = 90;
constexpr float kStuckDistance = 20.0f;
constexpr int kDetourFrames = 45;
constexpr int kResultPauseFrames = 30;  // the result screen is shown a moment before Z

struct Point {
    float x;
    float y;
};

float Distance(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The player's own step rule, as Player::Update applies it.
Point StepFrom(Point p, int dx, int dy) {
    if (dx == 0 && dy == 0) return p;
    float step = Player::kSpeed;
    if (dx != 0 && dy != 0) step = Player::kSpeed / std::sqrt(2.0f);
    const Point next{p.x + static_cast<float>(dx) * step, p.y + static_cast<float>(dy) * step};
    return IsBlocked(next.x, next.y, Player::kRadius) ? p : next;
}

// The length of a walk from `from` to `to` that goes around every tree, stone and pipe on the
// straight line, each taken alone: tangent, arc, tangent. Far better than the straight distance
// at telling a way around from a dead end.
float WalkingDistance(Point from, Point to) {
    const float straight = Distance(from, to);
    float walk = straight;
    const float sx = to.x - from.x, sy = to.y - from.y;
    const float length2 = sx * sx + sy * sy;
    for (const auto& f : g_objects) {
        const float r = f->radius + Player::kRadius + 1.0f;
        const Point c{f->x, f->y};
        float t = length2 > 0.0f ? ((c.x - from.x) * sx + (c.y - from.y) * sy) / length2 : 0.0f;
        t = std::clamp(t, 0.0f, 1.0f);
        if (Distance({from.x + sx * t, from.y + sy * t}, c) >= r) continue;
        const float a = std::max(Distance(from, c), r);
        const float b = std::max(Distance(to, c), r);
        const float ax = from.x - c.x, ay = from.y - c.y, bx = to.x - c.x, by = to.y - c.y;
        const float na = std::hypot(ax, ay), nb = std::hypot(bx, by);
        const float cosine = na > 0.0f && nb > 0.0f ? (ax * bx + ay * by) / (na * nb) : 1.0f;
        const float arc = std::max(
            0.0f, std::acos(std::clamp(cosine, -1.0f, 1.0f)) - std::acos(r / a) - std::acos(r / b));
        const float around = std::sqrt(a * a - r * r) + std::sqrt(b * b - r * r) + r * arc;
        walk += std::max(0.0f, around - straight);
    }
    return walk;
}

// Resident set size now, in MB, from /proc; 0 where there is none.
double ResidentMb() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0.0;
    long pages = 0, resident = 0;
    const int read = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return read == 2 ? static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
                           (1024.0 * 1024.0)
                     : 0.0;
}

// Bytes the program holds on the heap now: exact, unlike the resident size, which pages keep
// high after the memory is freed. Under AddressSanitizer its own allocator answers.
double HeapInUseMb() {
#if defined(__SANITIZE_ADDRESS__)
    const double bytes = static_cast<double>(__sanitizer_get_current_allocated_bytes());
#elif defined(__EMSCRIPTEN__)
    const double bytes = static_cast<double>(mallinfo().uordblks);  // no mallinfo2 there
#else
    const double bytes = static_cast<double>(mallinfo2().uordblks);
#endif
    return bytes / (1024.0 * 1024.0);
}

double PeakResidentMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // Linux reports KiB
}

bool IsSoakMark(std::size_t games) {
    return games == 10 || games == 100 || games == 1000;
}

}  // namespace

void Bot::Tap(unsigned char table[256], int code) {
    // A tap is one frame down after at least one frame up, so the game sees it triggered.
    if (tapped_ == code) {
        tapped_ = -1;
        return;
    }
    table[code] = 1;
    tapped_ = code;
}

void Bot::EndOfGame() {
    current_.score = g_score;
    current_.catches = g_catch_counts;
    games_.push_back(current_);
    if (options_.print) {
        const BotGame& g = games_.back();
        std::printf(
            "game %zu: score %d, catches chicken %d rabbit %d mouse %d deer %d, contacts %d, "
            "frames %d\n",
            games_.size(), g.score, g.catches[1], g.catches[2], g.catches[3], g.catches[4],
            g.contacts, g.frames);
        if (options_.show_best) std::printf("best %d\n", g_high_score);
        if (options_.soak_report &&
            (IsSoakMark(games_.size()) || static_cast<int>(games_.size()) == options_.games))
            std::printf("after game %zu: heap in use %.3f MB, resident %.1f MB, peak %.1f MB\n",
                        games_.size(), HeapInUseMb(), ResidentMb(), PeakResidentMb());
        std::fflush(stdout);
    }
    current_ = BotGame{};
}

void Bot::Press(unsigned char table[256]) {
    if (g_scene != last_scene_) {
        if (last_scene_ == Scene::game && g_scene == Scene::result) EndOfGame();
        last_scene_ = g_scene;
        scene_frames_ = 0;
    }
    ++scene_frames_;

    switch (g_scene) {
        case Scene::title:
            Tap(table, key::z);
            break;
        case Scene::how_to_play:
            Tap(table, key::z);
            break;
        case Scene::options:
            Tap(table, key::x);
            break;
        case Scene::result:
            if (scene_frames_ < kResultPauseFrames) break;
            if (static_cast<int>(games_.size()) >= options_.games)
                table[key::escape] = 1;  // held: the kit ends the run after 36 frames
            else
                Tap(table, key::z);
            break;
        case Scene::game: {
            ++current_.frames;
            if (scene_frames_ == 1) {  // a new game
                last_stunned_ = false;
                anchor_x_ = g_player.x;
                anchor_y_ = g_player.y;
                anchor_frame_ = 0;
                detour_frames_ = 0;
                last_positions_.clear();
            }
            if (g_stunned && !last_stunned_) ++current_.contacts;
            last_stunned_ = g_stunned;
            const Heading h = Steer();
            if (h.dy < 0) table[key::w] = 1;
            if (h.dy > 0) table[key::s] = 1;
            if (h.dx < 0) table[key::a] = 1;
            if (h.dx > 0) table[key::d] = 1;
            break;
        }
    }
}

Bot::Heading Bot::Steer() {
    const Point me{g_player.x, g_player.y};

    // Where every animal will be in kLookahead frames if it keeps its last step.
    std::vector<Point> ahead(g_animals.size());
    last_positions_.resize(g_animals.size(), {std::numeric_limits<float>::quiet_NaN(), 0.0f});
    for (std::size_t i = 0; i < g_animals.size(); ++i) {
        const Animal& a = *g_animals[i];
        float vx = a.x - last_positions_[i][0];
        float vy = a.y - last_positions_[i][1];
        // A new animal in the slot (or none before): no lead.
        if (!(std::hypot(vx, vy) <= 4.0f)) vx = vy = 0.0f;
        ahead[i] = {a.x + vx * kLookahead, a.y + vy * kLookahead};
        last_positions_[i] = {a.x, a.y};
    }

    // The prey worth going for: near, and not in a predator's reach.
    const Point* target = nullptr;
    float best = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < g_animals.size(); ++i) {
        const Animal& a = *g_animals[i];
        if (a.enemy) continue;
        float cost = Distance(me, {a.x, a.y});
        for (const auto& e : g_animals)
            if (e->enemy)
                cost += 2.0f * std::max(0.0f, 200.0f - Distance({a.x, a.y}, {e->x, e->y}));
        if (cost < best) {
            best = cost;
            target = &ahead[i];
        }
    }

    bool danger = false;
    for (const auto& e : g_animals)
        if (e->enemy && Distance(me, {e->x, e->y}) < kDangerRadius) danger = true;

    // Stuck behind a feature: walk a random free way for a while.
    if (++anchor_frame_ >= kStuckCheckFrames) {
        if (Distance(me, {anchor_x_, anchor_y_}) < kStuckDistance && detour_frames_ == 0) {
            detour_frames_ = kDetourFrames;
            for (int tries = 0; tries < 16; ++tries) {
                detour_ = {static_cast<int>(random_() % 3) - 1,
                           static_cast<int>(random_() % 3) - 1};
                Point p = me;
                for (int s = 0; s < 5; ++s) p = StepFrom(p, detour_.dx, detour_.dy);
                if (Distance(p, me) > 10.0f) break;
            }
        }
        anchor_x_ = me.x;
        anchor_y_ = me.y;
        anchor_frame_ = 0;
    }
    if (detour_frames_ > 0 && !danger) {
        --detour_frames_;
        return detour_;
    }
    detour_frames_ = 0;

    Heading choice;
    float choice_cost = std::numeric_limits<float>::max();
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            Point p = me;
            float cost = 0.0f;
            for (int s = 0; s < kLookahead; ++s) {
                p = StepFrom(p, dx, dy);
                for (std::size_t i = 0; i < g_animals.size(); ++i) {
                    if (!g_animals[i]->enemy) continue;
                    const Animal& e = *g_animals[i];
                    // The predator on its way from now to its predicted spot.
                    const float t = static_cast<float>(s + 1) / kLookahead;
                    const float d =
                        Distance(p, {e.x + (ahead[i].x - e.x) * t, e.y + (ahead[i].y - e.y) * t});
                    if (d < kContactMargin) cost += 1000.0f;
                    // Where the walk ends is what counts: closer is dearer, and more so near.
                    if (s == kLookahead - 1 && d < kDangerRadius)
                        cost += kDangerWeight * (kDangerRadius - d) * (kDangerRadius - d) /
                                kDangerRadius;
                }
            }
            if (target) cost += WalkingDistance(p, *target);
            if ((dx != 0 || dy != 0) && Distance(p, me) < 1.0f) cost += 1000.0f;  // walled in
            if (dx == last_heading_.dx && dy == last_heading_.dy) cost -= 0.5f;   // no dithering
            if (cost < choice_cost) {
                choice_cost = cost;
                choice = {dx, dy};
            }
        }
    last_heading_ = choice;
    return choice;
}

int RunBot(Bot& bot) {
    const BotOptions& options = bot.Options();
    headless::SetKeyProvider([&bot](unsigned char table[256]) { bot.Press(table); });
    const auto start = std::chrono::steady_clock::now();
    const int code = RunEntry();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    headless::SetKeyProvider(nullptr);

    const auto& games = bot.Games();
    if (options.print && !games.empty()) {
        double score = 0.0, catches = 0.0, contacts = 0.0, frames = 0.0;
        int32_t low = games[0].score, high = games[0].score;
        for (const BotGame& g : games) {
            score += g.score;
            for (int k = 1; k <= 4; ++k) catches += g.catches[static_cast<std::size_t>(k)];
            contacts += g.contacts;
            frames += g.frames;
            low = std::min(low, g.score);
            high = std::max(high, g.score);
        }
        const double n = static_cast<double>(games.size());
        std::printf(
            "bot: %zu games, score mean %.0f (lowest %d, highest %d), catches %.1f and contacts "
            "%.2f a game, %.0f frames a game, %.1f ms a game, peak memory %.1f MB\n",
            games.size(), score / n, low, high, catches / n, contacts / n, frames / n,
            seconds * 1000.0 / n, PeakResidentMb());
    }
    return code;
}
