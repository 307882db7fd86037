// SPDX-License-Identifier: MIT
#include "app/keyinputdata.h"

#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "support/headless_fixture.h"

namespace {

// Drives the shared KeyInputData by hand: a test sets key states in the headless kit, and each
// Refresh takes one snapshot, standing for one frame. A key is held if the latest snapshot has it
// down, and triggered if the snapshot before did not.
class Keys : public HeadlessTest {
protected:
    KeyInputData& keys = KeyInputData::Instance();
    void Press(int code, bool down) {
        // The state must change before the refresh, which samples only that moment.
        headless::SetKey(code, down);
        keys.Refresh();
    }
};

TEST_F(Keys, NewlyPressedInExactlyOneFrameHeldUntilReleased) {
    Press(key::z, true);
    EXPECT_TRUE(keys.IsTriggered(key::z));
    EXPECT_TRUE(keys.IsHeld(key::z));
    EXPECT_TRUE(keys.IsTriggered(key::z)) << "asking twice in a frame gives the same answer";
    Press(key::z, true);
    EXPECT_FALSE(keys.IsTriggered(key::z));
    EXPECT_TRUE(keys.IsHeld(key::z));
    Press(key::z, false);
    EXPECT_FALSE(keys.IsHeld(key::z));
    // The snapshots run down, down, up, down; the release makes this press new again.
    Press(key::z, true);
    EXPECT_TRUE(keys.IsTriggered(key::z));
}

TEST_F(Keys, HeldAtStartUpIsNotNewInTheFirstFrame) {
    headless::SetKey(key::enter, true);
    keys.Refresh();  // the start-up snapshot
    keys.Refresh();  // the first frame
    EXPECT_TRUE(keys.IsHeld(key::enter));
    EXPECT_FALSE(keys.IsTriggered(key::enter));
}

TEST_F(Keys, TwoKeysInOneFrameAreBothNew) {
    headless::SetKey(key::z, true);
    headless::SetKey(key::h, true);
    keys.Refresh();
    EXPECT_TRUE(keys.IsTriggered(key::z));
    EXPECT_TRUE(keys.IsTriggered(key::h));
}

TEST_F(Keys, APressBetweenRefreshesIsNeverSeen) {
    // A baseline with X up; both changes below fall before the next snapshot, which finds it up
    // again.
    keys.Refresh();
    headless::SetKey(key::x, true);
    headless::SetKey(key::x, false);
    keys.Refresh();
    EXPECT_FALSE(keys.IsHeld(key::x));
    EXPECT_FALSE(keys.IsTriggered(key::x));
}

}  // namespace
