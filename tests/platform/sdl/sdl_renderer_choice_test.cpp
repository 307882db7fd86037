// SPDX-License-Identifier: MIT
// Whether a GPU could be there, judged by the device nodes in a folder laid out like /dev.
#include "platform/sdl/sdl_renderer_choice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Gives HasGpuDevice a throwaway folder for each case, filled with that case's node files, and
// compares its answer with the expected one. The fixture creates the folder before the case and
// removes it afterwards, so no case sees another's nodes. A separate test asks about a folder it
// never creates.
struct DevCase {
    const char* name;
    std::vector<std::string> nodes;  // files made under the folder
    bool gpu;
};

class GpuDevice : public testing::TestWithParam<DevCase> {
protected:
    void SetUp() override {
        dev_ =
            fs::temp_directory_path() /
            ("frostmere-dev-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + GetParam().name);
        // An interrupted run can leave this path behind, and an old node there could turn a false
        // case true.
        fs::remove_all(dev_);
        fs::create_directories(dev_);
    }
    void TearDown() override { fs::remove_all(dev_); }
    fs::path dev_;
};

TEST_P(GpuDevice, FoundOnlyByItsNode) {
    for (const std::string& node : GetParam().nodes) {
        // std::ofstream does not create folders, so dri/card0 needs dri made first.
        fs::create_directories((dev_ / node).parent_path());
        std::ofstream(dev_ / node).put('\0');
    }
    EXPECT_EQ(HasGpuDevice(dev_.string()), GetParam().gpu);
}

// dri/by-path/x creates dri with no card or render node in it: the folder alone must not count.
INSTANTIATE_TEST_SUITE_P(
    Nodes, GpuDevice,
    testing::Values(DevCase{"empty", {}, false},
                    DevCase{"unrelated", {"null", "tty0", "input/event0"}, false},
                    DevCase{"dri_without_nodes", {"dri/by-path/x"}, false},
                    DevCase{"render_node", {"dri/renderD128"}, true},
                    DevCase{"card_only", {"dri/card0"}, true},
                    DevCase{"nvidia", {"nvidiactl"}, true}, DevCase{"wsl", {"dxg"}, true}),
    [](const testing::TestParamInfo<DevCase>& c) { return std::string(c.param.name); });

TEST(GpuDevice, MissingFolderIsNoGpu) {
    EXPECT_FALSE(HasGpuDevice((fs::temp_directory_path() / "frostmere-no-such-dev").string()));
}

}  // namespace
