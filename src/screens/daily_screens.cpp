// SPDX-License-Identifier: MIT
#include "screens/daily_screens.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/assets.h"
#include "app/hunt_sender.h"
#include "app/keyinputdata.h"
#include "game/daily_hunt.h"
#include "game/state.h"
#include "platform/kit.h"
#include "platform/replay/replay.h"
#include "screens/daily_best.h"

namespace {
int32_t g_daily_best = 0;
bool g_sent = false;  // this result screen's hunt went to the worker

// The kept game, to the board: its file named by its day and final state, so that the same
// hunt sent twice is one file.
void SendKeptHunt() {
    replay::Tape tape;
    if (!replay::KeptGame(tape)) return;
    char key[48];
    std::snprintf(key, sizeof key, "%s-%016llx", g_daily_date.c_str(),
                  static_cast<unsigned long long>(tape.state_hash));
    SendHunt(replay::EncodeTape(tape), key);
    g_sent = true;
}

// What the screen says of sending; at most two short lines.
void DrawSending(int font) {
    if (replay::CurrentMode() == replay::Mode::playing) return;
    const unsigned colour = MakeColor(200, 214, 235);
    const int x = 515, y = 380;
    if (!BoardConfigured()) {
        // How to send at all: README, "Boards". A page sends from a board's own /play only.
        DrawTextFormatted(x, y, colour, font, "no board to send to:");
        DrawTextFormatted(x, y + 22, colour, font,
                          KitInBrowser() ? "play at a board's /play" : "[board] url in settings");
        return;
    }
    const SendStatus status = HuntStatus();
    switch (status.state) {
        case SendState::none:
            DrawTextFormatted(x, y, colour, font, "U: send to the board");
            break;
        case SendState::sending:
            DrawTextFormatted(x, y, colour, font, "sending…");
            break;
        case SendState::accepted:
            if (status.day.empty() || status.day == LocalDate())
                DrawTextFormatted(x, y, colour, font, "rank %d of %d today", status.rank,
                                  status.of);
            else
                DrawTextFormatted(x, y, colour, font, "rank %d of %d on %s", status.rank, status.of,
                                  status.day.c_str());
            break;
        case SendState::refused:
            DrawTextFormatted(x, y, colour, font, "%.24s", status.reason.c_str());
            break;
        case SendState::later:
            DrawTextFormatted(x, y, colour, font, "saved: will send later");
            break;
    }
}

int DailyFont() {
    if (g_daily_font == -1) g_daily_font = CreateFontToHandle(kFontFace, 22, 4, kFontTypePlain);
    return g_daily_font;
}
}  // namespace

void DrawDailyTitleLine() {
    DrawTextFormatted(236, 440, MakeColor(30, 44, 74), DailyFont(), "D: Daily hunt %s / 今日の狩り",
                      LocalDate().c_str());
}

void FinishDailyHunt() {
    if (g_daily_date.empty()) return;
    // Kept in memory even when the file cannot be written, as the best score is.
    g_daily_best = std::max(ReadDailyBest(g_daily_date).value_or(g_score), g_score);
    WriteDailyBest(g_daily_date, g_score);
    // A hunt played back sends nothing: a review leaves the result screen's sending as it was.
    if (replay::CurrentMode() == replay::Mode::playing) return;
    ForgetHunt();
    g_sent = false;
}

int32_t DailyBest() {
    return g_daily_best;
}

void UpdateDailyResult() {
    if (g_daily_date.empty()) return;
    if (BoardConfigured() && replay::CurrentMode() != replay::Mode::playing) {
        const bool again = g_sent && HuntStatus().state == SendState::later;
        const bool asked = KeyInputData::Instance().IsTriggered(key::u);
        if ((!g_sent && (asked || SendAlways())) || (again && asked)) SendKeptHunt();
    }
    DrawTextFormatted(75, 372, MakeColor(231, 202, 75), DailyFont(), "Daily %s best %05d",
                      ShortDate(g_daily_date).c_str(), g_daily_best);
    DrawSending(DailyFont());
}

void ResetDailyScreens() {
    g_daily_best = 0;
    g_sent = false;
}
