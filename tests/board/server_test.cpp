// SPDX-License-Identifier: MIT
// frostmere-board with SQLite: hunts accepted and refused, hostile requests, faults.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <png.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "board/board_server.h"
#include "board/hunt_files.h"

namespace {

using hunts::BoardServer;
using hunts::Bytes;
using nlohmann::json;

// Starts real board processes on temporary data folders, sends them recordings, names and raw
// bytes, and checks the answers, the page and what is left on disk. BoardServer owns the process
// and its destructor kills it, so a second server on the same folder, or Start() after Kill(),
// shows what was really stored. Send() goes through the HTTP client; Connect() and Raw() go round
// it, for requests cut short or malformed. DailyHunt() shares one game per day across tests, and
// WalkHunt() makes different ones where a test needs many.
constexpr const char* kHuntType = "application/x-frostmere-replay";

// The page's columns of catches: each species' picture and its name in words.
const std::pair<std::string, std::string> kSpecies[] = {
    {"chicken", "Chickens"}, {"rabbit", "Rabbits"}, {"mouse", "Mice"}, {"deer", "Deer"}};

// mkdtemp writes the chosen name into its argument, so the pattern is an array and not a literal.
// The path is made absolute because the XDG rules do not accept a relative XDG_DATA_HOME.
std::string TempDir() {
    char pattern[] = "board-XXXXXX";
    return std::filesystem::absolute(mkdtemp(pattern)).string();
}

std::string Body(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// The name is encoded so that its bytes arrive as given: a bare & would end the parameter, and a
// newline would break the request line.
httplib::Result Send(httplib::Client& c, const Bytes& hunt, const std::string& name) {
    return c.Post(("/api/hunts?name=" + httplib::detail::encode_query_param(name)).c_str(),
                  Body(hunt), kHuntType);
}

// Distinct daily hunts of today, each a short walk to the right before the bot-less game runs
// out (made with the game's --daily and a key script).
Bytes WalkHunt(int frames) {
    // Both file names carry the frame count, so calls with different counts do not overwrite each
    // other's script or recording.
    const std::string script = "walk-" + std::to_string(frames) + ".keys";
    const std::string rec = "walk-" + std::to_string(frames) + ".rec";
    FILE* f = std::fopen(script.c_str(), "w");
    std::fprintf(f, "Right 5 %d\n", 5 + frames);
    std::fclose(f);
    int status = 0;
    hunts::Run(std::string(FROSTMERE_GAME) + " --headless --daily " + hunts::Today() + " --keys " +
                   script + " --frames 7300 --record " + rec + " >/dev/null 2>&1",
               {}, &status);
    FILE* in = std::fopen(rec.c_str(), "rb");
    Bytes b;
    // A game that left no recording gives an empty hunt here, not a failure of the test at this
    // point.
    if (!in) return b;
    // c is an int because a byte of 0xff, held in a signed char, would look like EOF and cut the
    // recording short.
    for (int c; (c = std::fgetc(in)) != EOF;) b.push_back(static_cast<unsigned char>(c));
    std::fclose(in);
    return b;
}

// Takes one hunt through acceptance, a repeat, the JSON board, its recording and the page. The
// data folder is new, which is why the hunt must be first of one, and the expected score is the
// one the game printed, not the one its recording claims.
TEST(BoardServer, ADailyHuntIsAcceptedOnceAndShownOnTheBoard) {
    BoardServer server(TempDir());
    auto c = server.Client();
    const hunts::Recorded& game = hunts::DailyGame(hunts::Today());

    auto res = Send(*c, game.file, "Ann <b>&");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 201) << res->body;
    const json first = json::parse(res->body);
    EXPECT_EQ(first.at("score").get<int32_t>(), game.printed_score);
    EXPECT_EQ(first.at("day"), hunts::Today());
    EXPECT_EQ(first.at("rank"), 1);
    EXPECT_EQ(first.at("of"), 1);

    // The same game again, under another name and cut after its end: the first hunt's answer.
    replay::TapeEvents events = hunts::Events(game.file);
    while (events.events.back().kind != replay::EventKind::frame) events.events.pop_back();
    // The loop above stops with a frame event last; this drops that frame too. File() counts the
    // frames again, so the cut recording is shorter while it still claims the old score and state.
    events.events.pop_back();
    const Bytes cut = hunts::File(events, hunts::OutcomeOf(game.file));
    // Were the two equal, the second round of the loop below would only repeat the first.
    ASSERT_NE(cut, game.file);
    for (const Bytes& again : {game.file, cut}) {
        res = Send(*c, again, "Bob");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200) << res->body;
        EXPECT_EQ(json::parse(res->body).at("id"), first.at("id"));
    }

    res = c->Get("/api/board");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    const json board = json::parse(res->body);
    // Three sends, one row: the repeats answered with 200 added nothing.
    ASSERT_EQ(board.at("hunts").size(), 1u);
    const json& row = board.at("hunts")[0];
    EXPECT_EQ(row.at("name"), "Ann <b>&");
    EXPECT_EQ(row.at("score"), first.at("score"));
    EXPECT_EQ(row.at("rank"), 1);
    EXPECT_EQ(row.at("catches"), first.at("catches"));

    // Its recording waits until the day has closed everywhere.
    res = c->Get(("/hunts/" + std::to_string(first.at("id").get<int>()) + ".rec").c_str());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 403);
    // The page escapes the name.
    res = c->Get("/");
    ASSERT_TRUE(res);
    // Both halves are needed: the escaped name must be there, and the raw one must not appear
    // elsewhere on the page.
    EXPECT_NE(res->body.find("Ann &lt;b&gt;&amp;"), std::string::npos);
    EXPECT_EQ(res->body.find("Ann <b>"), std::string::npos);
    // Each species' column headed by its picture, named in words for a page read without them;
    // pictures from the board itself, nothing looser.
    for (const auto& [name, words] : kSpecies)
        EXPECT_NE(
            res->body.find("<th><img src=\"/animals/" + name + ".png\" alt=\"" + words + "\""),
            std::string::npos)
            << name;
    EXPECT_EQ(res->get_header_value("Content-Security-Policy"),
              "default-src 'none'; style-src 'unsafe-inline'; img-src 'self'; form-action 'self'");
}

// The page's pictures as the board serves them: those tools/pictures drew, whole PNGs of 32
// pixels square, kept a while by browsers; any other name is not found.
TEST(BoardServer, ServesTheAnimalsPicturesAndNoOtherName) {
    BoardServer server(TempDir());
    auto c = server.Client();
    for (const auto& [name, words] : kSpecies) {
        const std::string path = "/animals/" + name + ".png";
        auto res = c->Get(path.c_str());
        ASSERT_TRUE(res) << path;
        ASSERT_EQ(res->status, 200) << path;
        EXPECT_EQ(res->get_header_value("Content-Type"), "image/png") << path;
        EXPECT_EQ(res->get_header_value("X-Content-Type-Options"), "nosniff") << path;
        EXPECT_NE(res->get_header_value("Cache-Control").find("max-age="), std::string::npos);
        std::ifstream drawn(std::string(FROSTMERE_STAGING_DIR) + "/image/board/" + name + ".png",
                            std::ios::binary);
        EXPECT_EQ(res->body, std::string(std::istreambuf_iterator<char>(drawn), {})) << path;

        png_image image{};
        // libpng's simplified reader wants the version set before the first call. The first call
        // reads the header only, so picture data cut off halfway shows up in
        // png_image_finish_read.
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&image, res->body.data(), res->body.size()))
            << path << ": " << image.message;
        EXPECT_EQ(image.width, 32u) << path;
        EXPECT_EQ(image.height, 32u) << path;
        image.format = PNG_FORMAT_RGBA;
        std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
            << path << ": " << image.message;
        int opaque = 0;
        // In RGBA the alpha is each fourth byte, beginning at 3. A picture of 32 by 32 has 1024 of
        // them, and more than 100 must be 255, so a blank, transparent picture of the right size
        // fails.
        for (std::size_t i = 3; i < pixels.size(); i += 4) opaque += pixels[i] == 255;
        EXPECT_GT(opaque, 100) << path << ": little drawn";
    }
    // Near misses of a real name: another animal, another case, no suffix, no name, a doubled
    // suffix, an encoded zero byte, and an encoded ../ that would lead out of the pictures to the
    // database's name.
    for (const char* path : {"/animals/wolf.png", "/animals/Chicken.png", "/animals/chicken",
                             "/animals/.png", "/animals/chicken.png.png", "/animals/chicken%00.png",
                             "/animals/%2e%2e%2fboard.db.png"}) {
        auto res = c->Get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 404) << path;
        // A 404 that still carried a picture would pass the status check alone; a PNG has these
        // letters in its signature.
        EXPECT_EQ(res->body.find("PNG"), std::string::npos) << path;
    }
}

// Hiding is done by a second run of the program on the same data folder while the server is up, so
// the server has to take the change from the database. The hunt must then be gone from the list,
// from its own address and from the page.
TEST(BoardServer, AHiddenHuntLeavesTheBoard) {
    const std::string dir = TempDir();
    BoardServer server(dir);
    auto res = Send(*server.Client(), hunts::DailyHunt(hunts::Today()), "Rude Name");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 201);
    const std::string id = std::to_string(json::parse(res->body).at("id").get<int64_t>());
    int status = -1;
    hunts::Run("XDG_DATA_HOME=" + dir + " " + FROSTMERE_BOARD + " --hide " + id, {}, &status);
    EXPECT_EQ(status, 0);
    // A new board with one hunt has no 999; hiding an unknown hunt must fail with status 1, not
    // pass quietly.
    hunts::Run("XDG_DATA_HOME=" + dir + " " + FROSTMERE_BOARD + " --hide 999", {}, &status);
    EXPECT_EQ(status, 1);
    auto c = server.Client();
    res = c->Get("/api/board");
    ASSERT_TRUE(res);
    EXPECT_EQ(json::parse(res->body).at("hunts").size(), 0u);
    res = c->Get(("/api/hunts/" + id).c_str());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
    res = c->Get("/");
    EXPECT_EQ(res->body.find("Rude Name"), std::string::npos);
}

// The browser game at /play: its page told it is on a board, its other files as they are, and
// the board's page linking to it; without a game, no link and no /play.
TEST(BoardServer, PlayServesTheGameMarkedAsOnTheBoard) {
    const std::string site = TempDir();
    const std::string page =
        "<!doctype html><html><head><title>t</title></head><body></body></html>";
    // The script has <head> inside a string on purpose: a server that marked every file and not
    // just the page would change it, and the comparison with the body below would fail.
    const std::string script = "var head = \"<head>\";";
    {
        FILE* f = std::fopen((site + "/index.html").c_str(), "w");
        std::fputs(page.c_str(), f);
        std::fclose(f);
        f = std::fopen((site + "/frostmere.js").c_str(), "w");
        std::fputs(script.c_str(), f);
        std::fclose(f);
    }
    const std::string marked = "<head><meta name=\"frostmere-board\" content=\"/api/hunts\">";
    BoardServer server(TempDir(), "", {"--play", site});
    auto c = server.Client();
    auto res = c->Get("/play");
    ASSERT_TRUE(res);
    // The client does not follow redirects by default, so the 302 itself is seen. The slash at the
    // end of its target makes relative links in the page resolve under /play/.
    EXPECT_EQ(res->status, 302);
    EXPECT_EQ(res->get_header_value("Location"), "/play/");
    for (const char* path : {"/play/", "/play/index.html"}) {
        res = c->Get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 200) << path;
        EXPECT_NE(res->body.find(marked), std::string::npos) << path << ": " << res->body;
        // The marked text takes the place of <head>, whose 6 characters are in both lengths: 70 +
        // 56 - 6 = 120. A second insertion, or anything else changed in size, would break the sum.
        EXPECT_EQ(res->body.size(), page.size() + marked.size() - 6) << path;
    }
    res = c->Get("/play/frostmere.js");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, script);
    res = c->Get("/play/../../etc/passwd");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
    res = c->Get("/");
    ASSERT_TRUE(res);
    EXPECT_NE(res->body.find("<a id=\"play\" href=\"/play\">play today's hunt</a>"),
              std::string::npos);

    // An empty folder name stands for no game at all.
    BoardServer bare(TempDir(), "", {"--play", ""});
    auto b = bare.Client();
    res = b->Get("/");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body.find("href=\"/play\""), std::string::npos);
    res = b->Get("/play/");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
}

// A board of the first schema (no rules version per hunt) is migrated at its start: its hunts
// were all played by rules version 1, a new one keeps the rules it was played by.
TEST(BoardServer, AnOlderDatabaseIsMigratedAndKeepsItsHunts) {
    const std::string dir = TempDir();
    // SQLite makes the database file but not the folder it lies in. The path is the one the board
    // uses below its data home, so the server started later finds this database and not a new one.
    std::filesystem::create_directories(dir + "/frostmere-board");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir + "/frostmere-board/board.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(
            db,
            "CREATE TABLE schema_version (version INTEGER NOT NULL);"
            "INSERT INTO schema_version VALUES (1);"
            "CREATE TABLE hunts (id INTEGER PRIMARY KEY, day TEXT NOT NULL, name TEXT NOT NULL,"
            " score INTEGER NOT NULL, chicken INTEGER NOT NULL, rabbit INTEGER NOT NULL,"
            " mouse INTEGER NOT NULL, deer INTEGER NOT NULL, frames BIGINT NOT NULL,"
            " random_value BIGINT NOT NULL, state TEXT NOT NULL, played TEXT NOT NULL UNIQUE,"
            " submitted BIGINT NOT NULL, hidden INTEGER NOT NULL DEFAULT 0);"
            "CREATE INDEX hunts_by_rank ON hunts (day, hidden, score DESC, id);"
            "CREATE TABLE recordings (hunt_id BIGINT PRIMARY KEY REFERENCES hunts (id),"
            " bytes BLOB NOT NULL);"
            "INSERT INTO hunts VALUES (7, '2026-01-02', 'Old', 900, 1, 0, 0, 0, 7300, 1, "
            "'00000000000000aa', 'old', 1767312000, 0);",
            nullptr, nullptr, nullptr),
        SQLITE_OK)
        << sqlite3_errmsg(db);
    // Closed before the server starts, so no connection of the test's own is open while the tables
    // are changed.
    sqlite3_close(db);

    BoardServer server(dir);
    auto c = server.Client();
    auto res = c->Get("/api/hunts/7");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(json::parse(res->body).at("rules"), 1);
    EXPECT_EQ(json::parse(res->body).at("score"), 900);

    res = Send(*c, hunts::DailyHunt(hunts::Today()), "New");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 201) << res->body;
    res = c->Get("/api/board");
    ASSERT_TRUE(res);
    const json board = json::parse(res->body).at("hunts");
    // The old hunt belongs to 2026-01-02, so today's board holds the new one alone.
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0].at("rules"), kRulesVersion);

    // A closed day's hunts are offered; where the board serves the page, to watch as well.
    const std::string download = "<a href=\"/hunts/7.rec\" download>";
    const std::string watch = "<a class=\"watch\" href=\"/play/?review=/hunts/7.rec\">watch</a>";
    res = c->Get("/day/2026-01-02");
    ASSERT_TRUE(res);
    EXPECT_NE(res->body.find(download), std::string::npos) << res->body;
    // This server was started without --play, so the page offers the download but no link to
    // watch.
    EXPECT_EQ(res->body.find("review="), std::string::npos) << res->body;
    const std::string site = dir + "/site";
    std::filesystem::create_directories(site);
    // An empty index.html is enough for the board to offer the game; its contents play no part in
    // this check.
    std::fclose(std::fopen((site + "/index.html").c_str(), "w"));
    // A second server on the data folder the first still has open: the same hunt, now with a game
    // to watch it in.
    BoardServer playing(dir, "", {"--play", site});
    res = playing.Client()->Get("/day/2026-01-02");
    ASSERT_TRUE(res);
    EXPECT_NE(res->body.find(download), std::string::npos) << res->body;
    EXPECT_NE(res->body.find(watch), std::string::npos) << res->body;
}

// Sends one bad thing at a time, so each refusal has a single cause: the bad recordings go with a
// good name, the bad names with a good recording. The status and the error word are both part of
// what a client may rely on.
TEST(BoardServer, RefusedHuntsAndNamesSayWhy) {
    BoardServer server(TempDir());
    auto c = server.Client();
    const Bytes hunt = hunts::DailyHunt(hunts::Today());
    const hunts::Outcome outcome = hunts::OutcomeOf(hunt);
    // The events and the final state are the real ones and only the claimed score is raised, so
    // the play has to be compared with the claim to find this out. The rules version is left at
    // its default, kRulesVersion.
    const Bytes forged = hunts::File(hunts::Events(hunt),
                                     {outcome.score + 1000, outcome.state, outcome.begins_at_game});
    // A null error means that only the status is checked. The sizes sit just past their limits: 25
    // characters where 24 are a name, and 1048576 + 10 bytes where 1 MiB is a body.
    const struct {
        const char* what;
        Bytes body;
        std::string name;
        int status;
        const char* error;
    } cases[] = {
        {"a forged score", forged, "Eve", 422, "forged"},
        {"a day too old", hunts::DailyHunt(hunts::DaysFromToday(-5)), "Eve", 422, "not-daily"},
        {"not a daily hunt", hunts::BotGame(), "Eve", 422, "not-daily"},
        {"garbage", Bytes(5000, 'x'), "Eve", 422, "damaged"},
        {"no name", hunt, "", 422, "bad-name"},
        {"25 characters", hunt, std::string(25, 'a'), 422, "bad-name"},
        {"10 KB: longer than any address", hunt, std::string(10240, 'a'), 414, "too-long"},
        {"a control character", hunt, "Ann\x01", 422, "bad-name"},
        {"a newline", hunt, "Ann\nBob", 422, "bad-name"},
        {"broken UTF-8", hunt, "Ann\xff", 422, "bad-name"},
        {"an overlong slash", hunt, "\xc0\xaf", 422, "bad-name"},
        {"blanks only", hunt, "   ", 422, "bad-name"},
        {"a body over 1 MiB", Bytes((1u << 20) + 10, 'F'), "Eve", 413, nullptr},
    };
    for (const auto& k : cases) {
        auto res = Send(*c, k.body, k.name);
        ASSERT_TRUE(res) << k.what;
        EXPECT_EQ(res->status, k.status) << k.what << ": " << res->body;
        if (k.error) {
            EXPECT_EQ(json::parse(res->body).value("error", ""), k.error) << k.what;
        }
    }
    // 24 characters of Japanese (72 bytes) is a name.
    std::string japanese;
    for (int i = 0; i < 24; ++i) japanese += "\xe9\x9b\xaa";
    // The bad names above were sent with this same hunt. A 201 here, not the 200 that a known hunt
    // gets, shows that none of those refusals had stored it.
    auto res = Send(*c, hunt, japanese);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 201) << res->body;
    res = c->Get("/api/board");
    EXPECT_EQ(json::parse(res->body).at("hunts").size(), 1u);
}

// A connection to the server on 127.0.0.1, or -1.
int Connect(int port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return s;
    close(s);
    return -1;
}

// Raw bytes to the server; what it answers (at most `wait_ms` later).
std::string Raw(int port, const std::string& bytes, int wait_ms = 3000) {
    const int s = Connect(port);
    std::string out;
    if (s >= 0) {
        // Splits milliseconds into seconds and microseconds: 1500 becomes 1 and 500000. The limit
        // holds for each recv, so an answer that arrives in pieces can take longer in all.
        timeval tv{wait_ms / 1000, (wait_ms % 1000) * 1000};
        setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        // The server may close before it has read everything. Without MSG_NOSIGNAL a send to a
        // closed connection could raise SIGPIPE and end the whole test program.
        [[maybe_unused]] auto n = send(s, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        char buf[4096];
        // Ends on a close, an error or the timeout alike and keeps what came before it; an empty
        // result can therefore also mean that no connection was made.
        for (ssize_t r; (r = recv(s, buf, sizeof buf, 0)) > 0;)
            out.append(buf, static_cast<std::size_t>(r));
        close(s);
    }
    return out;
}

// Three kinds of trouble for one server: well-formed requests with impossible values, bytes that
// are not proper HTTP, and senders too slow to finish. The server is not restarted between them,
// so later answers also show that it outlived the earlier ones.
TEST(BoardServer, HostileRequestsGetAnAnswerAndTheServerGoesOn) {
    BoardServer server(TempDir());
    auto c = server.Client();
    // A bad value in a query is a 400, while a path that names nothing is a 404, even when what it
    // holds is no number or no real day. The long limit is past what 64 bits can hold, so it must
    // be refused and not wrapped or clamped.
    const struct {
        const char* path;
        int status;
    } gets[] = {
        {"/api/board?day=2026-02-30", 400},
        {"/api/board?day=yesterday", 400},
        {"/api/board?limit=-1", 400},
        {"/api/board?limit=99999999999999999999", 400},
        {"/api/hunts/abc", 404},
        {"/api/hunts/99999999", 404},
        {"/api/hunts/1%00", 404},
        {"/hunts/../../etc/passwd.rec", 404},
        {"/day/2026-13-01", 404},
        {"/no/such/page", 404},
        {"/api/board?day=%E0%A4%A", 400},
    };
    for (const auto& g : gets) {
        auto res = c->Get(g.path);
        ASSERT_TRUE(res) << g.path;
        EXPECT_EQ(res->status, g.status) << g.path << ": " << res->body;
    }
    // Broken requests on the wire: a 4xx; a length it cannot use is ignored or the door closed.
    for (const std::string& raw :
         {std::string("GARBAGE\r\n\r\n"),
          std::string("GET /") + std::string(20000, 'a') + " HTTP/1.1\r\n\r\n",
          std::string("GET / HTTP/1.1\r\n") + std::string(20000, 'h') + "\r\n\r\n"})
        EXPECT_EQ(Raw(server.port(), raw).rfind("HTTP/1.1 4", 0), 0u) << raw.substr(0, 40);
    for (const std::string& raw :
         {std::string("GET / HTTP/1.1\r\nHost: x\r\nContent-Length: -5\r\n\r\n"),
          std::string("POST /api/hunts?name=a HTTP/1.1\r\nHost: x\r\nContent-Length: "
                      "99999999999\r\n\r\n")}) {
        const std::string answer = Raw(server.port(), raw);
        EXPECT_TRUE(answer.empty() || answer.rfind("HTTP/1.1 ", 0) == 0) << answer;
    }

    // Slow senders: twenty connections that send a byte now and then hold nothing up.
    std::atomic<bool> stop{false};
    std::vector<std::thread> slow;
    // The board runs with two workers, so if each unfinished request held one, two of these
    // connections would be enough to block it; twenty leave no doubt.
    for (int i = 0; i < 20; ++i)
        slow.emplace_back([&] {
            const int s = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<uint16_t>(server.port()));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
                const std::string head = "GET / HTTP/1.1\r\nX-Slow: ";
                // 24 bytes of header and 50 more, 200 ms apart, take almost 15 seconds, far longer
                // than the check below. The blank line that ends a request is never sent, so the
                // server cannot treat any of them as complete.
                for (std::size_t k = 0; !stop && k < head.size() + 50; ++k) {
                    [[maybe_unused]] auto n =
                        send(s, k < head.size() ? &head[k] : "a", 1, MSG_NOSIGNAL);
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                }
            }
            close(s);
        });
    // Gives the threads time to connect and send their first bytes, so the timed request meets
    // them in progress.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto start = std::chrono::steady_clock::now();
    auto res = c->Get("/api/health");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    // Must come before the joins, or each thread would go on to its last byte.
    stop = true;
    for (auto& t : slow) t.join();
}

// Connections up to the cap, slow senders each halfway through a request, hold their places; one
// more is closed unanswered; once they have gone, the board answers again.
TEST(BoardServer, AConnectionBeyondTheCapIsClosedUnanswered) {
    constexpr int kCap = 4;
    BoardServer server(TempDir(), "", {"--max-connections", std::to_string(kCap)});
    const std::string health = "GET /api/health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    // Shows that the request is a good one before it is used to mean refusal. It asks for the
    // connection to be closed, so Raw() returns without waiting for its timeout and this
    // connection does not keep one of the four places.
    ASSERT_EQ(Raw(server.port(), health).rfind("HTTP/1.1 200", 0), 0u);
    std::vector<int> slow;
    for (int i = 0; i < kCap; ++i) {
        slow.push_back(Connect(server.port()));
        ASSERT_GE(slow.back(), 0);
        // Breaks off inside a header's name, so the server has to wait for more and the place
        // stays taken.
        const std::string half = "POST /api/hunts?name=a HTTP/1.1\r\nHost: x\r\nContent-Le";
        ASSERT_EQ(send(slow.back(), half.data(), half.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(half.size()));
    }
    // Accepted in the order they connected, so this one is past the cap: closed without a byte
    // of answer, well before the others' read timeout would free a place.
    const int extra = Connect(server.port());
    ASSERT_GE(extra, 0);
    [[maybe_unused]] auto sent = send(extra, health.data(), health.size(), MSG_NOSIGNAL);
    const timeval wait{4, 0};
    setsockopt(extra, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    char byte = 0;
    const ssize_t got = recv(extra, &byte, 1, 0);
    // A close reads as 0, or as ECONNRESET when the server closes with the request still unread. A
    // server that merely kept silent would run into the 4 second timeout, which is another errno
    // and fails here.
    EXPECT_TRUE(got == 0 || (got < 0 && errno == ECONNRESET))
        << "got " << got << (got < 0 ? std::string(": ") + std::strerror(errno) : "");
    close(extra);
    for (int s : slow) close(s);
    std::string answer;
    // The server may notice the closed connections a little late, so an empty answer is tried
    // again up to 50 times, 100 ms apart.
    for (int i = 0; i < 50 && answer.empty(); ++i) {
        answer = Raw(server.port(), health);
        if (answer.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
}

// The requests come one after another from a single client, so the limit alone, not load, decides
// which of them get a 429.
TEST(BoardServer, OneAddressSendingAThousandRequestsIsHeldBack) {
    BoardServer server(TempDir(), "", {"--rate-limit", "120"});
    auto c = server.Client();
    int limited = 0, served = 0;
    for (int i = 0; i < 1000; ++i) {
        auto res = c->Get("/api/health");
        ASSERT_TRUE(res);
        (res->status == 429 ? limited : served) += 1;
    }
    // The two counts add up to 1000, so between 60 and 99 requests must be served: the limit has
    // to bite early, yet not shut out the sender from the start.
    EXPECT_GT(limited, 900);
    EXPECT_GE(served, 60);
}

// All requests arrive from one local address and only the forwarded header differs, so counting by
// connection would put them all under the same limit.
TEST(BoardServer, BehindATrustedProxyTheForwardedAddressIsCounted) {
    BoardServer server(TempDir(), "", {"--rate-limit", "60", "--trust-proxy"});
    auto c = server.Client();
    auto status = [&](const std::string& forwarded) {
        auto res = c->Get("/api/health", {{"X-Forwarded-For", forwarded}});
        // No answer counts as 0, which is neither the 200 nor the 429 looked for.
        return res ? res->status : 0;
    };
    int limited = 0;
    for (int i = 0; i < 100; ++i) limited += status("203.0.113.7") == 429;
    EXPECT_GT(limited, 50);
    // Another sender behind the proxy; what a sender writes before the proxy's entry is its own.
    EXPECT_EQ(status("203.0.113.8"), 200);
    // The last entry is the one that counts. Here it is a sender not seen before; in the next line
    // it is the one already over its limit, and the fresh address written in front of it does not
    // help.
    EXPECT_EQ(status("203.0.113.8, 203.0.113.9"), 200);
    EXPECT_EQ(status("203.0.113.9, 203.0.113.7"), 429);
}

// The board is given the fake verifier, which acts on the first word of the body, so these bodies
// need not be recordings. Each case must end as an ordinary 422, and the time limit of one second
// keeps the spinning and sleeping cases short.
TEST(BoardServer, AVerifierThatCrashesHangsOrRamblesCostsOnlyItsChild) {
    BoardServer server(TempDir(), "",
                       {"--verifier", FROSTMERE_FAKE_VERIFY, "--verify-seconds", "1"});
    auto c = server.Client();
    // Each stopped by its own limit (a spinning one by its CPU time or the clock, whichever the
    // machine's load makes first).
    const struct {
        const char* body;
        const char* error;
        const char* detail;  // nullptr: either
    } cases[] = {
        {"crash", "unverifiable", "crashed"},
        {"spin", "unverifiable", nullptr},
        {"sleep", "unverifiable", "timeout"},
        {"talk", "unverifiable", "said too much"},
        {"other", "fake", ""},
    };
    for (const auto& k : cases) {
        // The last case is no fault: the verifier refuses by itself, and the reason it prints
        // comes back as the error, with no detail.
        const std::string body = k.body;
        auto res = c->Post("/api/hunts?name=Eve", body, kHuntType);
        ASSERT_TRUE(res) << k.body;
        EXPECT_EQ(res->status, 422) << k.body;
        const json answer = json::parse(res->body);
        EXPECT_EQ(answer.value("error", ""), k.error) << k.body << ": " << res->body;
        if (k.detail) {
            EXPECT_EQ(answer.value("detail", ""), k.detail) << k.body;
        }
    }
    // The same server, after all the broken children, still answers.
    auto res = c->Get("/api/health");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
}

// A verifier child makes only the calls a verifier needs: one that reaches out is stopped there
// and one that would write is refused, and nothing of either happens.
TEST(BoardServer, AVerifierChildMakesOnlyTheCallsAVerifierMakes) {
    const std::string dir = TempDir();
    const std::string kept = dir + "/kept", made = dir + "/made";
    // The file must exist beforehand, or the unlink case would have nothing to lose and the check
    // at the end would prove nothing.
    std::fclose(std::fopen(kept.c_str(), "w"));
    BoardServer server(TempDir(), "", {"--verifier", FROSTMERE_FAKE_VERIFY});
    auto c = server.Client();
    const std::string refused = "made a system call the sandbox refuses";
    const struct {
        std::string body;
        const char* error;
        std::string detail;
    } cases[] = {
        {"socket", "unverifiable", refused},
        {"unlink " + kept, "unverifiable", refused},
        {"create " + made, "errno-13", ""},  // EACCES, as a read-only file system would
    };
    for (const auto& k : cases) {
        auto res = c->Post("/api/hunts?name=Eve", k.body, kHuntType);
        ASSERT_TRUE(res) << k.body;
        EXPECT_EQ(res->status, 422) << k.body;
        const json answer = json::parse(res->body);
        EXPECT_EQ(answer.value("error", ""), k.error) << k.body << ": " << res->body;
        EXPECT_EQ(answer.value("detail", ""), k.detail) << k.body << ": " << res->body;
    }
    // The answers tell only what the child and the board reported; the disk tells whether either
    // call took effect.
    EXPECT_TRUE(std::filesystem::exists(kept));
    EXPECT_FALSE(std::filesystem::exists(made));
    auto res = c->Get("/api/health");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
}

// Every hunt that got a 201 is there after the server was killed in the middle of a burst, each
// with its recording.
TEST(BoardServer, AHuntAcknowledgedSurvivesAKill) {
    const std::string dir = TempDir();
    std::vector<Bytes> walks;
    // Walks of 10, 17, and so on to 87 frames: different hunts, so none is answered as a repeat of
    // another. They are made before the server starts, because playing them is slow and the sends
    // should fall close together.
    for (int i = 0; i < 12; ++i) walks.push_back(WalkHunt(10 + 7 * i));
    BoardServer server(dir);
    std::mutex mutex;
    std::vector<int64_t> acknowledged;
    std::atomic<int> answered{0};
    std::vector<std::thread> senders;
    for (std::size_t i = 0; i < walks.size(); ++i)
        senders.emplace_back([&, i] {
            // Each thread has a client of its own, so the sends overlap and do not queue on one
            // connection.
            auto c = server.Client();
            auto res = Send(*c, walks[i], "walker " + std::to_string(i));
            if (res && res->status == 201) {
                std::lock_guard lock(mutex);
                acknowledged.push_back(json::parse(res->body).at("id").get<int64_t>());
            }
            // Counted after the id is noted, and for failures too, so the loop that waits for half
            // of them ends even when some are refused.
            ++answered;
        });
    // Kills once 6 of the 12 have their answer, which leaves the others at whatever stage they had
    // reached.
    while (answered < static_cast<int>(walks.size()) / 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    server.Kill();
    // The threads cut off by the kill come back without a result. After the joins, acknowledged
    // has no other user and needs no lock.
    for (auto& t : senders) t.join();
    ASSERT_FALSE(acknowledged.empty());

    server.Start();
    // A new client, since the restarted server may listen on another port.
    auto c = server.Client();
    auto res = c->Get("/api/board?limit=1000");
    ASSERT_TRUE(res);
    std::set<int64_t> kept;
    // Named so that it outlives the loop: a range taken from a member of a temporary would refer
    // to a value already destroyed.
    const json board = json::parse(res->body);
    for (const json& h : board.at("hunts")) kept.insert(h.at("id").get<int64_t>());
    // Checked in one direction only. A hunt may be stored while its 201 is lost in the kill, so
    // one that is kept but was not acknowledged is no error.
    for (int64_t id : acknowledged) EXPECT_TRUE(kept.count(id)) << "hunt " << id << " was lost";

    sqlite3* db = nullptr;
    // The board gives out no recording until its day has closed, so the database is read directly.
    ASSERT_EQ(sqlite3_open((dir + "/frostmere-board/board.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    // The left join keeps a hunt that has no recording at all and gives it null bytes, so missing
    // and empty recordings are both counted; an inner join would pass over the missing ones.
    sqlite3_prepare_v2(db,
                       "SELECT COUNT(*) FROM hunts LEFT JOIN recordings ON hunt_id = id "
                       "WHERE bytes IS NULL OR length(bytes) = 0",
                       -1, &q, nullptr);
    ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(q, 0), 0) << "a hunt without its recording";
    sqlite3_finalize(q);
    sqlite3_close(db);
}

}  // namespace

namespace {

// The page as a browser shows it: headless Chromium's DOM of the day's board.
TEST(BoardPage, ChromiumShowsTheRankingWithTheNameAsText) {
    if (system("command -v chromium >/dev/null 2>&1") != 0) GTEST_SKIP() << "no chromium";
    BoardServer server(TempDir());
    auto c = server.Client();
    // 23 characters, so it is accepted as a name, and it would become an element with a handler if
    // the page did not escape it.
    auto res = Send(*c, hunts::DailyHunt(hunts::Today()), "<img src=x onerror=f()>");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 201) << res->body;
    const std::string profile = TempDir();
    const std::string dom = hunts::Run(
        "timeout 60 chromium --headless --no-sandbox --disable-gpu --no-first-run "
        "--user-data-dir=" +
            profile + " --dump-dom http://127.0.0.1:" + std::to_string(server.port()) + "/day/" +
            hunts::Today() + " 2>/dev/null",
        {});
    // Asserted first, because an empty dump from a browser that failed would satisfy the check
    // that no markup appears.
    ASSERT_NE(dom.find("id=\"board\""), std::string::npos) << dom.substr(0, 400);
    EXPECT_NE(dom.find("&lt;img src=x onerror=f()&gt;"), std::string::npos);
    // The browser prints its parsed tree, in which attributes are quoted whatever the source
    // looked like. A name turned into an element would therefore show as src="x", while escaped
    // text keeps its &lt;.
    EXPECT_EQ(dom.find("<img src=\"x\""), std::string::npos) << "the name became markup";
    for (const auto& [name, words] : kSpecies)
        EXPECT_NE(dom.find("<img src=\"/animals/" + name + ".png\" alt=\"" + words + "\""),
                  std::string::npos)
            << name;
    const json answer = json::parse(res->body);
    // The brackets on both sides make the score the whole text of an element and not part of a
    // longer number.
    EXPECT_NE(dom.find(">" + std::to_string(answer.at("score").get<int>()) + "<"),
              std::string::npos);
}

}  // namespace

namespace {

// A full disk under SQLite: a 503, and every hunt acknowledged before it still there.
TEST(BoardServer, AFullDiskIsA503AndLosesNothing) {
    const std::string dir = TempDir();
    // Mounting needs root, so this skips for other users. The limit of 600k lets a few dozen hunts
    // at most fill the disk for this data folder alone.
    if (geteuid() != 0 || mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=600k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    std::vector<int64_t> acknowledged;
    int full = 0;
    {
        BoardServer server(dir);
        auto c = server.Client();
        // Lengths from 200 to 317 frames, apart from the 10 to 87 of the kill test, so the two
        // tests do not share script or recording files. The loop ends at the first 503.
        for (int i = 0; i < 40 && full == 0; ++i) {
            auto res = Send(*c, WalkHunt(200 + 3 * i), "filler " + std::to_string(i));
            ASSERT_TRUE(res);
            if (res->status == 201)
                acknowledged.push_back(json::parse(res->body).at("id").get<int64_t>());
            else if (res->status == 503)
                ++full;
            else
                ADD_FAILURE() << res->status << " " << res->body;
        }
        EXPECT_EQ(full, 1) << "the disk never filled";
        auto res = c->Get("/api/board?limit=1000");  // reading goes on
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
    }
    // The block above has ended, so the first server is gone and this one can only show what
    // reached the disk.
    BoardServer again(dir);
    auto res = again.Client()->Get("/api/board?limit=1000");
    ASSERT_TRUE(res);
    const json board = json::parse(res->body);
    std::set<int64_t> kept;
    for (const json& h : board.at("hunts")) kept.insert(h.at("id").get<int64_t>());
    for (int64_t id : acknowledged) EXPECT_TRUE(kept.count(id)) << "hunt " << id << " was lost";
    // Without at least one hunt stored before the disk filled, the loop above would check nothing.
    EXPECT_FALSE(acknowledged.empty());
    // The second server still runs with its database open here, and a plain unmount would fail as
    // busy. Detaching removes the folder's mount now and frees it once the server has gone.
    umount2(dir.c_str(), MNT_DETACH);
}

}  // namespace
