// A fresh headless kit and a fresh game for every test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/trace.h"

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Calls traced since SetUp (or the last ClearTrace), one line each.
    static std::vector<std::string> TraceLines();
    static std::vector<KitCall> Calls(const std::string& name) { return TracedCallsNamed(name); }
};
