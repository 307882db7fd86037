// SPDX-License-Identifier: MIT
#include "screens/result.h"

#include "app/assets.h"
#include "app/keyinputdata.h"
#include "app/review.h"
#include "app/scene.h"
#include "game/state.h"
#include "game/state_hash.h"
#include "platform/kit.h"
#include "platform/replay/replay.h"
#include "screens/daily_screens.h"
#include "screens/highscore.h"
#include "screens/share.h"
#include "screens/title.h"

void FinishGame() {
    // The recording is closed with the final score and state hash first, before the scene changes
    // and the best score is raised.
    replay::EndKeptGame(g_score, HashGameState());
    PlaySoundFile("sound/finish_sound.mp3", PlayType::once);
    g_scene = Scene::result;
    if (g_result_music == -1) g_result_music = LoadMusic("sound/result.ogg");
    PlaySoundHandle(g_result_music, PlayType::loop, true);
    // The three fonts are made together, so this one handle answers for all of them.
    if (g_result_font_130 == -1) {
        g_result_font_50 = CreateFontToHandle(kFontFace, 50, 4, kFontTypePlain);
        g_result_font_130 = CreateFontToHandle(kFontFace, 130, 10, kFontTypePlain);
        g_result_font_70 = CreateFontToHandle(kFontFace, 70, 10, kFontTypePlain);
    }
    // A score equal to the best is not a new one and writes nothing.
    if (g_high_score < g_score) {
        // Kept in memory even when the file cannot be written.
        g_high_score = g_score;
        WriteHighScore(g_score);
    }
    // Outside the test above, because a hunt can be the day's best without beating the best of
    // every game. It returns at once when there is no daily date.
    FinishDailyHunt();
}

void UpdateResult() {
    const KeyInputData& keys = KeyInputData::Instance();
    // Apart from the chain below, so a share and a leave in one frame both happen; in the chain,
    // leaving wins over R.
    if (keys.IsTriggered(key::t)) {
        ShareScore();
        PlaySoundHandle(g_decision_sound, PlayType::once, true);
    }
    if (keys.IsTriggered(key::x) || keys.IsTriggered(key::z) || keys.IsTriggered(key::enter)) {
        EnterTitle();
        StopSound(g_result_music);
        PlaySoundHandle(g_decision_sound, PlayType::once, true);
    } else if (keys.IsTriggered(key::r)) {
        WatchKeptHunt();
    }
    // Drawn even in the frame that leaves. The daily part comes second because its text goes over
    // this picture.
    DrawResultScreen();
    UpdateDailyResult();
}

void DrawResultScreen() {
    DrawImage(0, 0, g_result_ui_image, true);
    const unsigned black = MakeColor(0, 0, 0);
    // Counts 1 to 4 stand at x 170, 340, 510 and 680; index 0 is not shown.
    for (int i = 1; i <= 4; ++i)
        DrawTextFormatted(170 * i, 210, black, g_result_font_50, "x%d",
                          g_catch_counts[static_cast<size_t>(i)]);
    const unsigned gold = MakeColor(231, 202, 75);
    // Padded with zeros to five digits, so 420 reads 00420.
    DrawTextFormatted(350, 420, gold, g_result_font_130, "%5.5d", g_score);
    DrawTextFormatted(90, 450, gold, g_result_font_70, "%5.5d", g_high_score);
    if (g_review_font == -1) g_review_font = CreateFontToHandle(kFontFace, 18, 3, kFontTypePlain);
    // In the dark corner beside the title: the key lines at the bottom are full.
    const unsigned hint = MakeColor(200, 214, 235);
    DrawTextFormatted(24, 14, hint, g_review_font, "R: watch this hunt again");
    DrawTextFormatted(24, 36, hint, g_review_font, "Rキー: もう一度見る");
}
