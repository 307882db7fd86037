// SPDX-License-Identifier: MIT
#include "screens/daily_screens.h"

#include <algorithm>
#include <string>

#include "app/assets.h"
#include "game/daily_hunt.h"
#include "game/state.h"
#include "platform/kit.h"
#include "screens/daily_best.h"

namespace {
int32_t g_daily_best = 0;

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
}

int32_t DailyBest() {
    return g_daily_best;
}

void DrawDailyResult() {
    if (g_daily_date.empty()) return;
    DrawTextFormatted(75, 372, MakeColor(231, 202, 75), DailyFont(), "Daily %s best %05d",
                      ShortDate(g_daily_date).c_str(), g_daily_best);
}
