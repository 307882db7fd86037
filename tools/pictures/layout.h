// SPDX-License-Identifier: MIT
// Where the game expects things in each picture: sizes, cells and anchor points. The generator
// draws to these numbers and the contact sheet marks them.
#pragma once

namespace pictures {

struct Point {
    double x;
    double y;
};

constexpr int kFootprintCell = 50;    // four cells per strip, cell i = direction i
constexpr int kPlayerCell = 100;      // four cells per strip
constexpr Point kPlayerFeet{55, 75};  // the player's position inside its cell

// Solid features: image size, the foot (centre of the blocking circle) and its radius.
struct FeatureLayout {
    int width;
    int height;
    Point foot;
    double radius;
};
constexpr FeatureLayout kTree{160, 176, {65, 145}, 25};
constexpr FeatureLayout kStone{80, 88, {34, 71}, 16};
constexpr FeatureLayout kPipe{190, 140, {92, 112}, 32.5};

constexpr int kUnsnowSize = 512;  // stretched to 20..620 pixels by the game
// Lumps of snow on the soil: four cells in a row, drawn unscaled, the lump centred in its cell.
constexpr int kClumpCell = 32;
constexpr double kClumpRadius = 11;  // the largest lump's, before its wobble (at most 1.32x)
constexpr int kGamebackSize = 500;
constexpr int kMapSize = 100;
constexpr double kWorldPerMapPixel = 40;

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
// The play field shows through the frame here (inclusive pixel bounds).
constexpr int kFieldLeft = 30, kFieldTop = 70, kFieldRight = 529, kFieldBottom = 569;

// Top-left corners of the texts that the game writes over the frame and the result screen.
constexpr Point kTimerText{55, 25};
constexpr Point kScoreText{600, 525};
constexpr Point kCounterText[4] = {{650, 110}, {740, 110}, {650, 210}, {740, 210}};
constexpr double kResultCounterY = 210;
constexpr double kResultCounterX[4] = {170, 340, 510, 680};
constexpr Point kResultScoreText{350, 420};
constexpr Point kResultBestText{90, 450};

}  // namespace pictures
