// SPDX-License-Identifier: MIT
// U on the result screen of a daily hunt: the kept hunt goes to the board off the frame loop,
// and the screen says what became of it; the outbox keeps what did not go.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/assets.h"
#include "app/hunt_sender.h"
#include "app/keyinputdata.h"
#include "game/daily_hunt.h"
#include "game/state.h"
#include "platform/replay/replay.h"
#include "screens/result.h"
#include "screens/temp_dir.h"
#include "screens/title.h"
#include "support/headless_fixture.h"
#include "support/stub_board.h"

namespace {

namespace fs = std::filesystem;

class DailySending : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        LoadAssets();
    }
    void TearDown() override {
        FinishSending(0);
        SetUpSending({}, false);
        g_daily_date.clear();
        replay::Stop();
        HeadlessTest::TearDown();
    }
    // A daily hunt to its result screen, with a board at `url`.
    void HuntEnds(const std::string& url, bool always = false) {
        SetUpSending({url, "Ann", always, outbox_, board::Send}, true);
        StartGame("2026-12-16");
        g_score = 1200;
        FinishGame();
    }
    static void WaitForAnswer() {
        for (int i = 0; i < 1000 && HuntStatus().state == SendState::sending; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    static std::string Said() {
        ClearTrace();
        KeyInputData::Instance().Refresh();  // U no longer new
        UpdateResult();
        for (const auto& c : Calls("DrawText"))
            if (c.args.find("515 380") == 0) return c.args.substr(c.args.find('"'));
        return "";
    }
    static int Files(const fs::path& folder) {
        int n = 0;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder, ec)) n += e.is_regular_file();
        return n;
    }
    TempWorkingDir dir_;
    std::string outbox_ = (dir_.path() / "outbox").string();
};

TEST_F(DailySending, WhatTheBoardSaysIsShownAndTheOutboxFollows) {
    struct Case {
        StubBoard::Mode mode;
        std::string said;
        int waiting, refused;  // files in the outbox and set aside after
    };
    const Case cases[] = {
        {StubBoard::Mode::accept, "\"rank 1 of 1 today\"", 0, 0},
        {StubBoard::Mode::refuse, "\"a forged score\"", 0, 1},
        {StubBoard::Mode::busy, "\"saved: will send later\"", 1, 0},
    };
    for (const Case& c : cases) {
        fs::remove_all(outbox_);
        StubBoard board(c.mode);
        HuntEnds(board.Url());
        EXPECT_EQ(Said(), "\"U: send to the board\"");
        Press({key::u});
        UpdateResult();
        WaitForAnswer();
        EXPECT_EQ(Said(), c.said);
        EXPECT_EQ(Files(outbox_), c.waiting) << c.said;
        EXPECT_EQ(Files(fs::path(outbox_) / "refused"), c.refused) << c.said;

        // The board got the kept hunt, as a recording that begins at the game, under the name.
        ASSERT_EQ(board.Requests().size(), 1u) << c.said;
        const StubBoard::Request r = board.Requests()[0];
        EXPECT_EQ(r.head.rfind("POST /api/hunts?name=Ann HTTP/1.1\r\n", 0), 0u) << r.head;
        EXPECT_NE(r.head.find("Content-Type: application/x-frostmere-replay"), std::string::npos);
        replay::Tape tape, kept;
        std::string error;
        ASSERT_TRUE(replay::ParseTape(reinterpret_cast<const unsigned char*>(r.body.data()),
                                      r.body.size(), tape, error))
            << error;
        ASSERT_TRUE(replay::KeptGame(kept));
        EXPECT_TRUE(tape.begins_at_game);
        EXPECT_EQ(tape.state_hash, kept.state_hash);
        EXPECT_EQ(tape.score, 1200);

        // A second U sends nothing more once the board has answered for good.
        Press({key::u});
        UpdateResult();
        WaitForAnswer();
        EXPECT_EQ(board.Requests().size(), c.mode == StubBoard::Mode::busy ? 2u : 1u) << c.said;
        FinishSending(2000);
    }
}

TEST_F(DailySending, NoAnswerNeverHoldsTheFrame) {
    StubBoard board(StubBoard::Mode::hang);
    HuntEnds(board.Url());
    Press({key::u});
    UpdateResult();  // returns at once: the send runs on the worker
    EXPECT_EQ(Said(), "\"sending…\"");
    // The worker puts the hunt in the outbox before it sends.
    for (int i = 0; i < 500 && Files(outbox_) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Files(outbox_), 1) << "the hunt waits in the outbox from the start";
    EXPECT_EQ(Said(), "\"sending…\"");
}

TEST_F(DailySending, ABoardThatIsDownKeepsTheHuntForTheNextStart) {
    int closed_port = 0;
    {
        StubBoard gone(StubBoard::Mode::accept);
        closed_port = gone.Port();
    }
    HuntEnds("http://127.0.0.1:" + std::to_string(closed_port));
    Press({key::u});
    UpdateResult();
    WaitForAnswer();
    EXPECT_EQ(Said(), "\"saved: will send later\"");
    ASSERT_EQ(Files(outbox_), 1);
    FinishSending(2000);

    // The next start with a board sends it, and it leaves the outbox.
    StubBoard board(StubBoard::Mode::accept);
    SetUpSending({board.Url(), "", false, outbox_, board::Send}, true);
    SendOutbox();
    EXPECT_TRUE(FinishSending(5000));
    ASSERT_EQ(board.Requests().size(), 1u);
    EXPECT_EQ(board.Requests()[0].head.rfind("POST /api/hunts?name=anonymous ", 0), 0u);
    EXPECT_EQ(Files(outbox_), 0);
}

TEST_F(DailySending, OnlyADailyHuntWithABoardIsSent) {
    StubBoard board(StubBoard::Mode::accept);
    // No board: U does nothing, and the screen says how to set one.
    SetUpSending({"", "", false, outbox_, board::Send}, true);
    StartGame("2026-12-16");
    FinishGame();
    Press({key::u});
    UpdateResult();
    EXPECT_EQ(Said(), "\"no board to send to:\"");
    // An ordinary game: nothing about boards at all.
    SetUpSending({board.Url(), "", true, outbox_, board::Send}, true);
    StartGame();
    FinishGame();
    Press({key::u});
    UpdateResult();
    EXPECT_EQ(Said(), "");
    // A run that is not the player's (a replay, the bot) never sends.
    SetUpSending({board.Url(), "", true, outbox_, board::Send}, false);
    StartGame("2026-12-16");
    FinishGame();
    Press({key::u});
    UpdateResult();
    EXPECT_TRUE(FinishSending(2000));
    EXPECT_TRUE(board.Requests().empty());
    EXPECT_FALSE(fs::exists(outbox_));
}

TEST_F(DailySending, SendAlwaysSendsWithoutU) {
    StubBoard board(StubBoard::Mode::accept);
    HuntEnds(board.Url(), true);
    UpdateResult();
    WaitForAnswer();
    EXPECT_EQ(Said(), "\"rank 1 of 1 today\"");
    EXPECT_EQ(board.Requests().size(), 1u);
}

}  // namespace
