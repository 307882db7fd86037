// SPDX-License-Identifier: MIT
// A fresh headless kit and a fresh game for every test.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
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
    // How many traced calls named `name` have arguments starting with `args_prefix`.
    static int Count(const std::string& name, const std::string& args_prefix = "");
    // The keys go down in a frame of their own, after a frame with nothing held.
    static void Press(std::initializer_list<int> scan_codes);
};
