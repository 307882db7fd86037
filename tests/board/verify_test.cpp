// SPDX-License-Identifier: MIT
// frostmere-verify as the board runs it: a hunt on standard input, one JSON object out.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "board/hunt_files.h"
#include "game/daily.h"

namespace {

using hunts::Bytes;
using nlohmann::json;

json Answer(const Bytes& file, int* status = nullptr) {
    const std::string text = hunts::Run(FROSTMERE_VERIFY, file, status);
    return json::parse(text);
}

TEST(Verify, TodaysDailyHuntIsAcceptedWithItsOwnScore) {
    const Bytes hunt = hunts::DailyHunt(hunts::Today());
    int status = -1;
    const json a = Answer(hunt, &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(a.at("ok").get<bool>()) << a.dump();
    EXPECT_EQ(a.at("score").get<int32_t>(), hunts::DailyGame(hunts::Today()).printed_score);
    EXPECT_EQ(a.at("day"), hunts::Today());
    EXPECT_EQ(a.at("random_values"), json::array({DailyRandom(hunts::Today())}));
    EXPECT_EQ(a.at("rules"), kRulesVersion);
    const json& c = a.at("catches");
    EXPECT_EQ(c.size(), 4u);
    EXPECT_GT(a.at("frames").get<uint32_t>(), 7200u);
}

// A sound hunt is played without its state checks (its end is compared all the same); with
// them it gets the very same answer.
TEST(Verify, TheChecksChangeNoVerdictOfASoundHunt) {
    const Bytes hunt = hunts::DailyHunt(hunts::Today());
    const std::string plain = hunts::Run(FROSTMERE_VERIFY, hunt);
    const std::string checked = hunts::Run(std::string(FROSTMERE_VERIFY) + " --checked", hunt);
    EXPECT_TRUE(json::parse(plain).at("ok").get<bool>()) << plain;
    EXPECT_EQ(plain, checked);
}

TEST(Verify, TheBotsOwnGameReachesWhatTheGamePrinted) {
    // Not a daily hunt: accepted as a game, with no day.
    const json a = Answer(hunts::BotGame());
    EXPECT_TRUE(a.at("ok").get<bool>()) << a.dump();
    EXPECT_EQ(a.at("score").get<int32_t>(), hunts::OutcomeOf(hunts::BotGame()).score);
    EXPECT_FALSE(a.contains("day"));
}

// Each variant of today's hunt with the reason it is refused for.
TEST(Verify, ForgedVariantsAreRefusedWithTheirReason) {
    const Bytes hunt = hunts::DailyHunt(hunts::Today());
    const hunts::Outcome outcome = hunts::OutcomeOf(hunt);
    using Edit = std::function<Bytes()>;
    auto with_events = [&](std::function<void(replay::TapeEvents&)> change) {
        replay::TapeEvents events = hunts::Events(hunt);
        change(events);
        return hunts::File(events, outcome);
    };
    const struct {
        const char* what;
        Edit make;
        const char* reason;
    } cases[] = {
        {"its score field raised",
         [&] {
             return hunts::File(hunts::Events(hunt),
                                {outcome.score + 100, outcome.state, outcome.begins_at_game});
         },
         "forged"},
        {"its random value rewritten",
         [&] {
             return with_events([](replay::TapeEvents& ev) {
                 for (auto& e : ev.events)
                     if (e.kind == replay::EventKind::random) e.value ^= 1;
             });
         },
         "astray"},  // another game from the start: its first state check differs
        {"its clock halved",
         [&] {
             return with_events([](replay::TapeEvents& ev) {
                 for (auto& e : ev.events)
                     if (e.kind == replay::EventKind::clock || e.kind == replay::EventKind::frame)
                         e.value /= 2;
             });
         },
         "slow-clock"},
        {"a clock read going back",
         [&] {
             return with_events([](replay::TapeEvents& ev) {
                 int seen = 0;
                 for (auto& e : ev.events)
                     if (e.kind == replay::EventKind::frame && ++seen == 500) e.value -= 100;
             });
         },
         "clock-backwards"},
        {"cut short in the game",
         [&] {
             return with_events([](replay::TapeEvents& ev) {
                 int frames = 0;
                 for (std::size_t i = 0; i < ev.events.size(); ++i)
                     if (ev.events[i].kind == replay::EventKind::frame && ++frames == 3000) {
                         ev.events.resize(i);
                         break;
                     }
             });
         },
         "unfinished"},
        {"a run from the title cut before its game",
         [&] {
             replay::TapeEvents ev = hunts::Events(hunts::BotGame());
             std::size_t i = 0;
             while (ev.events[i].kind != replay::EventKind::random) ++i;
             while (i > 0 && ev.events[i].kind != replay::EventKind::frame) --i;
             ev.events.resize(i);
             return hunts::File(ev, hunts::OutcomeOf(hunts::BotGame()));
         },
         "no-game"},
        {"made by other rules",
         [&] {
             return hunts::File(hunts::Events(hunt), {outcome.score, outcome.state,
                                                      outcome.begins_at_game, kRulesVersion + 1});
         },
         "other-rules"},
        {"of a format this verifier does not read",
         [&] {
             Bytes b = hunt;
             b[8] = 7;  // the version: the checksum need not hold for this to be refused
             return b;
         },
         "other-format"},
        {"a byte changed",
         [&] {
             Bytes b = hunt;
             b[b.size() / 2] ^= 0x40;
             return b;
         },
         "damaged"},
        {"cut anywhere", [&] { return Bytes(hunt.begin(), hunt.begin() + 1000); }, "damaged"},
        {"not a recording", [] { return Bytes{'G', 'I', 'F', '8', '9', 'a'}; }, "damaged"},
        {"nothing", [] { return Bytes{}; }, "damaged"},
        {"more than a hunt can be", [] { return Bytes((1u << 20) + 1, 'F'); }, "damaged"},
    };
    for (const auto& c : cases) {
        int status = -1;
        const json a = Answer(c.make(), &status);
        EXPECT_FALSE(a.at("ok").get<bool>()) << c.what;
        EXPECT_EQ(a.value("reason", ""), c.reason) << c.what << ": " << a.dump();
        EXPECT_EQ(status, 1) << c.what;
    }
}

TEST(Verify, TheDayIsFoundOnlyNearToday) {
    const Bytes old = hunts::DailyHunt(hunts::DaysFromToday(-10));
    const json seen_then = json::parse(hunts::Verify(old, hunts::DaysFromToday(-9)));
    EXPECT_EQ(seen_then.at("day"), hunts::DaysFromToday(-10));
    const json seen_now = Answer(old);
    EXPECT_TRUE(seen_now.at("ok").get<bool>());
    EXPECT_FALSE(seen_now.contains("day"));
}

TEST(Verify, TwoGamesAreNotAHunt) {
    const json a = Answer(hunts::ReadFile(FROSTMERE_REPLAYS "/title_tour.rec"));
    EXPECT_EQ(a.value("reason", ""), "several-games") << a.dump();
}

// The verifier is compiled apart from the game, with its own optimisation: on each stored
// recording it ends on the frame and the whole state of the game's own stored line, accepted
// or not.
TEST(Verify, TheStoredRecordingsEndWhereTheGameEnds) {
    for (const char* name : {"bot_game", "title_tour", "walk_contacts"}) {
        SCOPED_TRACE(name);
        const std::string stem = std::string(FROSTMERE_REPLAYS "/") + name;
        std::ifstream expected(stem + ".expected");
        std::string line;
        ASSERT_TRUE(std::getline(expected, line));
        const json a = Answer(hunts::ReadFile(stem + ".rec"));
        const std::string end = " frames " + std::to_string(a.at("frames").get<uint32_t>()) +
                                " state " + a.at("state").get<std::string>();
        EXPECT_TRUE(line.ends_with(end)) << line << " / " << a.dump();
        // The one whole game among them is a hunt, with the stored score.
        EXPECT_EQ(a.at("ok").get<bool>(), std::string(name) == "bot_game") << a.dump();
        if (a.at("ok").get<bool>()) {
            EXPECT_TRUE(line.starts_with("score " + std::to_string(a.at("score").get<int>()) + " "))
                << line << " / " << a.dump();
        }
    }
}

// A hunt changed in the middle of its game (a key held that was not) is caught at the next
// state check, which the detail names.
TEST(Verify, AHuntChangedMidGameIsAstrayAtTheNextCheck) {
    const Bytes hunt = hunts::DailyHunt(hunts::Today());
    replay::TapeEvents ev = hunts::Events(hunt);
    uint32_t frames = 0;
    unsigned char s_key = 0;  // S, as the tape has it so far
    for (auto& e : ev.events) {
        if (e.kind == replay::EventKind::frame) ++frames;
        if (e.kind != replay::EventKind::keys) continue;
        for (uint32_t i = 0; i < e.value; ++i)
            if (ev.changes[e.first_change + i].code == 0x1F)
                s_key = ev.changes[e.first_change + i].value;
        if (frames != 2000) continue;
        // S the other way round for a frame at least: the player steps elsewhere.
        const auto first = static_cast<uint32_t>(ev.changes.size());
        for (uint32_t i = 0; i < e.value; ++i) ev.changes.push_back(ev.changes[e.first_change + i]);
        ev.changes.push_back({0x1F, static_cast<uint8_t>(s_key ? 0 : 1)});
        e.first_change = first;
        ++e.value;
        break;
    }
    const json a = Answer(hunts::File(ev, hunts::OutcomeOf(hunt)));
    EXPECT_EQ(a.value("reason", ""), "astray") << a.dump();
    EXPECT_NE(a.value("detail", "").find("at frame 2040 the game's state differs"),
              std::string::npos)
        << a.dump();
}

}  // namespace
