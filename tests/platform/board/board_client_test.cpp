// SPDX-License-Identifier: MIT
#include "platform/board/board_client.h"

#include <gtest/gtest.h>

#include <string>

#include "support/stub_board.h"

namespace {

using Kind = board::Reply::Kind;

// A reply from the score board is reduced to a kind, a rank and a reason fit for display.
// ReadReply does this from a status and a body alone, so its table needs no network; HuntsAddress
// builds the address; and Send is tried against a stub server on this machine, once while it runs
// and once after it has gone. A refusal is the board's verdict on the hunt, while every other
// failure here, even an answered one such as 429 or 503, counts as unreachable.
TEST(BoardReply, WhatEachAnswerMeans) {
    const struct {
        long status;
        std::string body;
        Kind kind;
        // Both stay 0 unless the reply is accepted, and both must be JSON numbers: a rank of "12"
        // in quotes spoils an otherwise good 201.
        int rank, of;
        // Capped at 80 bytes, not characters: 200 x's become 80, while 79 x's and a two-byte é
        // make 81, so the é goes and 79 remain.
        std::string reason;
    } cases[] = {
        {201, R"({"id":"7","day":"2026-12-16","score":900,"rank":12,"of":340})", Kind::accepted, 12,
         340, ""},
        {200, R"({"rank":1,"of":1})", Kind::accepted, 1, 1, ""},  // the same hunt again
        {201, R"({"rank":"12","of":340})", Kind::unreachable, 0, 0,
         "the board's answer made no sense"},
        {201, "<html>proxy</html>", Kind::unreachable, 0, 0, "the board's answer made no sense"},
        {422, R"({"error":"the clock runs slow"})", Kind::refused, 0, 0, "the clock runs slow"},
        {422, "", Kind::refused, 0, 0, "refused by the board"},
        {413, "", Kind::refused, 0, 0, "too large for the board"},
        {429, R"({"error":"too many hunts"})", Kind::unreachable, 0, 0, "too many hunts"},
        {503, "", Kind::unreachable, 0, 0, "the board answered 503"},
        {404, "", Kind::unreachable, 0, 0, "the board answered 404"},
        // A reason from outside is made printable and short before any screen sees it.
        {422, "{\"error\":\"bad\\u0007\\nname\"}", Kind::refused, 0, 0, "badname"},
        {422, R"({"error":")" + std::string(200, 'x') + R"("})", Kind::refused, 0, 0,
         std::string(80, 'x')},
        {422, R"({"error":")" + std::string(79, 'x') + "\u00e9" + R"("})", Kind::refused, 0, 0,
         std::string(79, 'x')},  // a character cut in two is left out whole
    };
    for (const auto& c : cases) {
        const board::Reply r = board::ReadReply(c.status, c.body);
        EXPECT_EQ(r.kind, c.kind) << c.status << " " << c.body;
        EXPECT_EQ(r.rank, c.rank) << c.body;
        EXPECT_EQ(r.of, c.of) << c.body;
        EXPECT_EQ(r.reason, c.reason) << c.body;
    }
}

TEST(BoardReply, TheAddressEscapesTheName) {
    // The base address may end in a slash or not, and the result has a single one either way. The
    // & must be escaped, or it would end the name and start another parameter.
    EXPECT_EQ(board::HuntsAddress("http://127.0.0.1:8460/", "Ann & Bo"),
              "http://127.0.0.1:8460/api/hunts?name=Ann%20%26%20Bo");
    // Escaping works on UTF-8 bytes, so this one character becomes three escapes.
    EXPECT_EQ(board::HuntsAddress("https://b.example/club", "雪"),
              "https://b.example/club/api/hunts?name=%E9%9B%AA");
    // Schemes other than http and https give an empty address.
    EXPECT_EQ(board::HuntsAddress("file:///etc/passwd", "a"), "");
    EXPECT_EQ(board::HuntsAddress("gopher://x", "a"), "");
}

TEST(BoardSend, AnsweredOrNot) {
    const std::vector<unsigned char> hunt = {'F', 'M', 'R', 'E', 'P', 'L', 'A', 'Y'};
    {
        StubBoard stub(StubBoard::Mode::accept);
        const board::Reply r = board::Send(stub.Url(), "Ann", hunt);
        EXPECT_EQ(r.kind, Kind::accepted) << r.reason;
        EXPECT_EQ(r.status, 201);
        // Asserted, not expected, because the next line reads the first element.
        ASSERT_EQ(stub.Requests().size(), 1u);
        EXPECT_EQ(stub.Requests()[0].body, std::string(hunt.begin(), hunt.end()));
    }
    int closed = 0;
    {
        StubBoard gone(StubBoard::Mode::accept);
        // The port was just in use by the stub, which closes when this block ends, so the next
        // request finds nobody listening there.
        closed = gone.Port();
    }
    const board::Reply down = board::Send("http://127.0.0.1:" + std::to_string(closed), "A", hunt);
    EXPECT_EQ(down.kind, Kind::unreachable);
    // Status 0 tells a board that never answered from one that answered with an error.
    EXPECT_EQ(down.status, 0);
    EXPECT_FALSE(down.reason.empty());
}

}  // namespace
