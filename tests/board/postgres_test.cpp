// SPDX-License-Identifier: MIT
// frostmere-board on PostgreSQL: two boards on one database serve one board, and a database
// that goes away and comes back is a 503 meanwhile, then a board as before.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "board/board_server.h"
#include "board/hunt_files.h"
#include "board/postgres_cluster.h"

namespace {

using hunts::BoardServer;
using hunts::Bytes;
using nlohmann::json;

std::string TempDir() {
    char pattern[] = "board-XXXXXX";
    return std::filesystem::absolute(mkdtemp(pattern)).string();
}

httplib::Result Send(httplib::Client& c, const Bytes& hunt, const std::string& name) {
    return c.Post(("/api/hunts?name=" + name).c_str(), std::string(hunt.begin(), hunt.end()),
                  "application/x-frostmere-replay");
}

TEST(BoardOnPostgres, TwoBoardsServeOneBoardAndOutliveARestart) {
    hunts::PostgresCluster pg;
    if (!pg.Ready()) GTEST_SKIP() << pg.why();
    BoardServer a(TempDir(), pg.Url()), b(TempDir(), pg.Url());
    auto ca = a.Client(), cb = b.Client();
    const hunts::Recorded& game = hunts::DailyGame(hunts::Today());

    auto res = Send(*ca, game.file, "Ann");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 201) << res->body;
    const json first = json::parse(res->body);
    EXPECT_EQ(first.at("score").get<int32_t>(), game.printed_score);
    EXPECT_EQ(first.at("rank"), 1);
    EXPECT_EQ(first.at("of"), 1);
    // The other board knows the hunt: the same game sent there is the first's.
    res = Send(*cb, game.file, "Bob");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(json::parse(res->body).at("id"), first.at("id"));
    const hunts::Outcome o = hunts::OutcomeOf(game.file);
    res = Send(*cb, hunts::File(hunts::Events(game.file), {o.score + 1, o.state, o.begins_at_game}),
               "Eve");
    ASSERT_TRUE(res);
    EXPECT_EQ(json::parse(res->body).value("error", ""), "forged");
    res = cb->Get("/api/board");
    ASSERT_TRUE(res);
    const json board = json::parse(res->body);
    ASSERT_EQ(board.at("hunts").size(), 1u);
    EXPECT_EQ(board.at("hunts")[0].at("name"), "Ann");

    // The database goes away: the board says so and keeps answering.
    ASSERT_TRUE(pg.Stop());
    for (const char* path : {"/api/health", "/api/board"}) {
        res = ca->Get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 503) << path << ": " << res->body;
    }
    res = Send(*ca, hunts::DailyHunt(hunts::DaysFromToday(-1)), "Cid");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 503) << res->body;

    // It comes back: so does the board, by itself, with the hunt it had.
    ASSERT_TRUE(pg.Start());
    int status = 0;
    for (int i = 0; i < 50 && status != 200; ++i) {
        res = ca->Get("/api/health");
        status = res ? res->status : 0;
        if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(status, 200);
    res = ca->Get("/api/board");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    EXPECT_EQ(json::parse(res->body).at("hunts").size(), 1u);
    res = Send(*cb, hunts::DailyHunt(hunts::DaysFromToday(-1)), "Cid");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 201) << res->body;
}

}  // namespace
