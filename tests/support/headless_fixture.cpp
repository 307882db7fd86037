// SPDX-License-Identifier: MIT
#include "support/headless_fixture.h"

#include "app/assets.h"
#include "app/keyinputdata.h"
#include "app/scene.h"
#include "game/state.h"
#include "platform/headless/headless.h"
#include "platform/kit.h"

void HeadlessTest::SetUp() {
    ChooseKitBackend(KitBackend::headless);
    headless::SetVirtualAssets(true);
    headless::Reset();
    KitInit();
    ForgetAssets();
    ResetGameState();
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
