// SPDX-License-Identifier: MIT
#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include "platform/kit.h"
#include "support/headless_fixture.h"

namespace {

// Drives the kit's headless backend through the ordinary kit calls and checks what comes out. The
// headless:: functions script the clock, the keys and the frame limit, PresentFrame moves time on
// by one frame, and PumpMessages begins the next. Drawing is checked through Calls, which gives
// back the recorded calls by name.
class HeadlessKit : public HeadlessTest {};

TEST_F(HeadlessKit, ClockAdvancesOneSixtiethOfASecondPerFrame) {
    headless::SetNow(1000);
    EXPECT_EQ(NowMs(), 1000);
    // Sixty frames must come to exactly 1000 ms, so the fraction of 16.67 ms has to be carried: 60
    // steps of 16 would give only 960.
    for (int i = 0; i < 60; ++i) PresentFrame();
    // The kit reads the clock as a frame begins: until then the frame's clock holds.
    EXPECT_EQ(NowMs(), 1000);
    PumpMessages();
    EXPECT_EQ(NowMs(), 2000);
    // 61 frames are 1016.67 ms, cut to 1016, hence 2016.
    PresentFrame();
    PumpMessages();
    EXPECT_EQ(NowMs(), 2016);
}

TEST_F(HeadlessKit, KeyScriptHoldsKeysForInclusiveFrameSpans) {
    std::string error;
    // Frames count from 0 and both ends of a span are held: 0x2c is down in frame 0, W in 1 and 2,
    // Esc in 3.
    ASSERT_TRUE(headless::LoadKeyScript("# walk\nW 1 2\nEsc 3 3\n0x2c 0 0\n", &error)) << error;
    unsigned char table[256];
    ReadKeyboard(table);
    EXPECT_EQ(table[0x2C], 1);
    EXPECT_EQ(table[0x11], 0);
    PresentFrame();
    ReadKeyboard(table);
    EXPECT_EQ(table[0x11], 1);
    EXPECT_EQ(table[0x2C], 0);
    PresentFrame();
    PresentFrame();
    ReadKeyboard(table);
    EXPECT_EQ(table[0x11], 0);
    EXPECT_EQ(table[0x01], 1);
}

TEST_F(HeadlessKit, ATapBetweenTwoReadsIsDownForTheNextReadOnly) {
    headless::TapKey(0x23);
    unsigned char table[256];
    ReadKeyboard(table);
    EXPECT_EQ(table[0x23], 1);
    ReadKeyboard(table);
    EXPECT_EQ(table[0x23], 0);
}

TEST_F(HeadlessKit, KeyScriptRejectsBadLines) {
    std::string error;
    // Each line breaks one rule: unknown key, end before start, missing end, extra field, negative
    // frame, code beyond the 256 entries.
    for (const char* bad : {"Q 1 2", "W 2 1", "W 1", "W 1 2 3", "W -1 2", "0x100 1 2"}) {
        EXPECT_FALSE(headless::LoadKeyScript(bad, &error)) << bad;
        EXPECT_NE(error.find("line 1"), std::string::npos);
    }
}

TEST_F(HeadlessKit, FrameLimitClosesTheWindow) {
    headless::SetFrameLimit(2);
    EXPECT_EQ(PumpMessages(), 0);
    PresentFrame();
    EXPECT_EQ(PumpMessages(), 0);
    PresentFrame();
    EXPECT_NE(PumpMessages(), 0);
}

TEST_F(HeadlessKit, BlendAndBrightnessAreClampedAndTraced) {
    // Each draw record carries the state in force at the draw, so out-of-range values show up
    // clamped to 0 and 255.
    SetBlend(BlendMode::alpha, -40);
    SetDrawBrightness(256, 300, -1);
    DrawImage(1, 2, 0, true);
    const auto draws = Calls("DrawImage");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].blend, 1);
    EXPECT_EQ(draws[0].opacity, 0);
    EXPECT_EQ(draws[0].bright_r, 255);
    EXPECT_EQ(draws[0].bright_g, 255);
    EXPECT_EQ(draws[0].bright_b, 0);
}

TEST_F(HeadlessKit, SoundsPlayForTheirLengthAndMinusOneDoesNothing) {
    const int s = LoadSound("sound/catch.wav", 3);
    ASSERT_GE(s, 0);
    EXPECT_EQ(IsSoundPlaying(s), 0);
    PlaySoundHandle(s, PlayType::once, true);
    EXPECT_EQ(IsSoundPlaying(s), 1);
    for (int i = 0; i < 60; ++i) PresentFrame();
    EXPECT_EQ(IsSoundPlaying(s), 0);
    PlaySoundHandle(s, PlayType::loop, true);
    for (int i = 0; i < 600; ++i) PresentFrame();
    EXPECT_EQ(IsSoundPlaying(s), 1);
    StopSound(s);
    EXPECT_EQ(IsSoundPlaying(s), 0);
    PlaySoundHandle(-1, PlayType::once, true);
    EXPECT_EQ(IsSoundPlaying(-1), 0);
}

TEST_F(HeadlessKit, TextIsFormattedAndCutAt2047Characters) {
    const int font = CreateFontToHandle("ＭＳ 明朝", 25, 3);
    DrawTextFormatted(0, 0, MakeColor(0, 0, 0), font, "%05d", -800);
    std::string long_text(3000, 'a');
    DrawTextFormatted(0, 0, 0, font, "%s", long_text.c_str());
    const auto texts = Calls("DrawText");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].args.find("\"-0800\""), std::string::npos);
    // The closing quote straight after the 2047th letter proves the cut.
    EXPECT_NE(texts[1].args.find("\"" + std::string(2047, 'a') + "\""), std::string::npos);
}

}  // namespace
