// SPDX-License-Identifier: MIT
#include "support/headless_fixture.h"

#include "app/accessibility.h"
#include "app/assets.h"
#include "app/keyinputdata.h"
#include "app/say.h"
#include "app/scene.h"
#include "game/draw.h"
#include "game/state.h"
#include "platform/headless/headless.h"
#include "platform/kit.h"
#include "platform/notice.h"
#include "platform/replay/replay.h"
#include "screens/daily_screens.h"
#include "screens/highscore.h"

// Every test program says what the game would say (the notices of the code below the app).
[[maybe_unused]] const bool kNoticesSaid = (SetNoticeSink(SayOnStandardError), true);

void HeadlessTest::SetUp() {
    ChooseKitBackend(KitBackend::headless);
    // Every module as at the program's start, whatever the test before left: no recording or
    // playback, the kit's comforts at their defaults, the game's switches on their defaults.
    replay::Stop();
    SetVolumes(100, 100);
    SetMute(false);
    SetPauseOnFocusLoss(false);
    SetSoundPlayedHook(nullptr);
    SetTraceFilter({});
    ResetAccessibility();
    SetTrailCulling(true);
    SetHighScoreSaving(true);
    headless::SetVirtualAssets(true);
    headless::Reset();
    KitInit();
    ForgetAssets();
    ResetGameState();  // the daily hunt's day too
    ResetDailyScreens();
    KeyInputData::Instance().Clear();
    g_scene = Scene::title;
    g_high_score = 0;
    StartTrace(true);
    ClearTrace();
}

void HeadlessTest::TearDown() {
    StopTrace();
    ClearTrace();
    KitEnd();
}

std::vector<std::string> HeadlessTest::TraceLines() {
    std::vector<std::string> lines;
    for (const auto& c : TracedCalls()) lines.push_back(c.Line());
    return lines;
}

int HeadlessTest::Count(const std::string& name, const std::string& args_prefix) {
    int n = 0;
    for (const auto& c : TracedCallsNamed(name))
        if (c.args.rfind(args_prefix, 0) == 0) ++n;
    return n;
}

void HeadlessTest::Press(std::initializer_list<int> scan_codes) {
    KeyInputData::Instance().Refresh();
    for (int c : scan_codes) headless::SetKey(c, true);
    KeyInputData::Instance().Refresh();
    for (int c : scan_codes) headless::SetKey(c, false);
}
