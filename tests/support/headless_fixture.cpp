#include "support/headless_fixture.h"

#include "app/assets.h"
#include "app/keyinputdata.h"
#include "app/scene.h"
#include "game/state.h"
#include "platform/headless.h"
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
