// SPDX-License-Identifier: MIT
// board_load: verified hunts a second and their latency, then board reads a second, against
// frostmere-board processes of its own on 127.0.0.1. Bounded in count and in time.
//   board_load [--hunts 1000] [--clients 8] [--boards 1] [--database URL] [--reads 5000]
//              [--distinct 24] [--seconds 120]
// Without --database each run has a fresh SQLite file. The verifier beside the board checks
// every hunt; a hunt already on the board is verified again and answered as the first.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board/board_server.h"
#include "board/hunt_files.h"

namespace {

using Clock = std::chrono::steady_clock;

// The ranges are kept by main's clamps, not here: boards and distinct stay at 1 or more, since
// main takes remainders by both. An empty database means a SQLite file in the run's own directory.
struct Settings {
    int hunts = 1000, clients = 8, boards = 1, reads = 5000, distinct = 24, seconds = 120;
    std::string database;
};

// Plays the game from a key script and returns the replay it records. The last number on each
// script line grows with i (i = 3 writes "Right 5 49" and "Down 100 121"), so that no two walks
// share a script. The result is empty when the recording cannot be opened.
hunts::Bytes WalkHunt(const std::string& dir, int i) {
    const std::string script = dir + "/walk" + std::to_string(i) + ".keys";
    const std::string rec = dir + "/walk" + std::to_string(i) + ".rec";
    FILE* f = std::fopen(script.c_str(), "w");
    std::fprintf(f, "Right 5 %d\nDown 100 %d\n", 10 + 13 * i, 100 + 7 * i);
    std::fclose(f);
    hunts::Run(std::string(FROSTMERE_GAME) + " --headless --daily " + hunts::Today() + " --keys " +
                   script + " --frames 7300 --record " + rec + " >/dev/null 2>&1",
               {});
    FILE* in = std::fopen(rec.c_str(), "rb");
    hunts::Bytes b;
    // c is an int so that a 0xFF byte is not taken for EOF.
    for (int c; in && (c = std::fgetc(in)) != EOF;) b.push_back(static_cast<unsigned char>(c));
    if (in) std::fclose(in);
    return b;
}

// Sorts its own copy, so the caller's order is kept. The index is p times the size, rounded down
// and held to the last element: of 1000 values, 0.99 reads index 990, and 1.0 reads 999 instead of
// running off the end.
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    // Switches are taken in pairs. atoi turns a value that is no number into 0, which clamp raises
    // to the switch's minimum: --clients abc gives 1.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i], v = argv[i + 1];
        if (k == "--hunts")
            s.hunts = std::clamp(std::atoi(v.c_str()), 1, 100000);
        else if (k == "--clients")
            s.clients = std::clamp(std::atoi(v.c_str()), 1, 64);
        else if (k == "--boards")
            s.boards = std::clamp(std::atoi(v.c_str()), 1, 4);
        else if (k == "--reads")
            s.reads = std::clamp(std::atoi(v.c_str()), 0, 1000000);
        else if (k == "--distinct")
            s.distinct = std::clamp(std::atoi(v.c_str()), 1, 1000);
        else if (k == "--seconds")
            s.seconds = std::clamp(std::atoi(v.c_str()), 1, 3600);
        else if (k == "--database")
            s.database = v;
        else {
            std::fprintf(stderr, "board_load: unknown switch %s\n", k.c_str());
            return 2;
        }
    }
    char pattern[] = "/tmp/board-load-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    std::vector<hunts::Bytes> walks;
    for (int i = 0; i < s.distinct; ++i) walks.push_back(WalkHunt(dir, i));

    std::vector<std::unique_ptr<hunts::BoardServer>> boards;
    const std::string database = s.database.empty() ? "sqlite:" + dir + "/board.db" : s.database;
    for (int b = 0; b < s.boards; ++b)
        boards.push_back(std::make_unique<hunts::BoardServer>(
            dir + "/data" + std::to_string(b), database,
            std::vector<std::string>{"--rate-limit", "0", "--workers",
                                     std::to_string(std::thread::hardware_concurrency())}));

    // Set once the walks are recorded and the boards made, so that neither eats into the time for
    // posting.
    const auto deadline = Clock::now() + std::chrono::seconds(s.seconds);
    std::atomic<int> next{0}, created{0}, repeated{0}, failed{0};
    std::mutex mutex;
    std::vector<double> latencies;
    const auto start = Clock::now();
    std::vector<std::thread> clients;
    // Clients are dealt to the boards in turn: with 8 clients and 3 boards, board 0 serves clients
    // 0, 3 and 6. c is captured by value because the loop goes on changing it.
    for (int c = 0; c < s.clients; ++c)
        clients.emplace_back([&, c] {
            auto client = boards[static_cast<std::size_t>(c) % boards.size()]->Client();
            std::vector<double> mine;
            // next++ hands each number to one client only. The deadline is looked at between
            // posts, so one under way is still finished and counted.
            for (int i; (i = next++) < s.hunts && Clock::now() < deadline;) {
                const hunts::Bytes& h = walks[static_cast<std::size_t>(i) % walks.size()];
                const auto t0 = Clock::now();
                auto res =
                    client->Post(("/api/hunts?name=load" + std::to_string(i)).c_str(),
                                 std::string(h.begin(), h.end()), "application/x-frostmere-replay");
                mine.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                if (res && res->status == 201)
                    ++created;
                else if (res && res->status == 200)
                    ++repeated;
                else
                    ++failed;
            }
            // Each client fills its own list while posting and takes the lock once at the end, so
            // no latency includes a wait for the mutex.
            std::lock_guard lock(mutex);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    for (auto& t : clients) t.join();
    const double post_s = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("board_load: %d board(s), %s, %d clients, %zu hunts in %.1f s\n", s.boards,
                s.database.empty() ? "SQLite" : "PostgreSQL", s.clients, latencies.size(), post_s);
    std::printf(
        "  verified hunts/s %.1f   p50 %.0f ms   p99 %.0f ms   (201: %d, 200: %d, other: %d)\n",
        static_cast<double>(latencies.size()) / post_s, Percentile(latencies, 0.5),
        Percentile(latencies, 0.99), created.load(), repeated.load(), failed.load());

    std::atomic<int> read_next{0}, read_ok{0};
    const auto read_start = Clock::now();
    std::vector<std::thread> readers;
    for (int c = 0; c < s.clients; ++c)
        readers.emplace_back([&, c] {
            auto client = boards[static_cast<std::size_t>(c) % boards.size()]->Client();
            // Reads may run 30 seconds past the posting deadline, so they still get a turn when
            // the posts used up the time.
            while (read_next++ < s.reads && Clock::now() < deadline + std::chrono::seconds(30)) {
                auto res = client->Get("/api/board");
                if (res && res->status == 200) ++read_ok;
            }
        });
    for (auto& t : readers) t.join();
    const double read_s = std::chrono::duration<double>(Clock::now() - read_start).count();
    // Each reader that stops on the count has pushed read_next one past it: 5000 reads by 8
    // clients end at 5008, hence the min.
    std::printf("  board reads/s %.0f   (%d of %d answered 200)\n", read_ok / read_s,
                read_ok.load(), std::min(s.reads, read_next.load()));
    boards.clear();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    // Only posts decide the exit code; failed reads show in the printed figures alone.
    return failed == 0 ? 0 : 1;
}
