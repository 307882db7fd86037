// SPDX-License-Identifier: MIT
// Daily hunts sent to the player's board, off the frame loop. A worker thread first writes each
// hunt to the outbox (one file per hunt, written safely), then posts it: what the board accepts
// leaves the outbox, what it refuses is moved aside into outbox/refused (never sent again), and
// what cannot reach it waits for the next start that has a board. Without a board nothing here
// runs: no thread, no socket. In a page the browser posts (there are no threads): the same
// outbox, in the page's IndexedDB, and the post asked after once a frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/board/board_client.h"

// board::Send, handed in by the program: what links the game's library alone has no network.
using SendToBoard = board::Reply (*)(const std::string& board_url, const std::string& name,
                                     const std::vector<unsigned char>& hunt);

// A post the browser makes while the frames go on: started, then asked after until it answers.
struct PagePost {
    bool (*start)(const std::vector<unsigned char>& hunt) = nullptr;  // false: none started
    bool (*answered)(board::Reply& reply) = nullptr;                  // true once it has
};

struct BoardSetup {
    std::string url;  // "" : no board
    std::string name;
    bool send_always = false;
    std::string outbox;          // the outbox folder
    SendToBoard send = nullptr;  // nullptr: no way to send, as with no board
};

// In a page on a board, before SetUpSending: its posts go through the browser, to that board,
// instead of to a url with send.
void SendThroughPage(const PagePost& post);
// Once at start-up. `allowed` is false for runs that are not the player's own games (a recording
// played back, the bot): they never send.
void SetUpSending(const BoardSetup& setup, bool allowed);
bool BoardConfigured();
bool SendAlways();
// $XDG_DATA_HOME/frostmere/outbox (else ~/.local/share/frostmere/outbox); "" when neither names
// a folder.
std::string OutboxFolder();

// Each hunt waiting in the outbox goes out, oldest name first, until one cannot reach the board.
void SendOutbox();
// The hunt of the result screen: `file` is its recording's bytes, `key` names its outbox file.
void SendHunt(std::vector<unsigned char> file, const std::string& key);

enum class SendState { none, sending, accepted, refused, later };
struct SendStatus {
    SendState state = SendState::none;
    int rank = 0;
    int of = 0;
    std::string day;
    std::string reason;
};
// Once a frame: in a page, a post that has answered is settled and the next one started.
void KeepSending();
// What became of the last SendHunt; none after ForgetHunt.
SendStatus HuntStatus();
void ForgetHunt();
// At exit: up to `ms` for the sends under way (what is not done stays in the outbox); true when
// nothing is left running.
bool FinishSending(int ms);
