// SPDX-License-Identifier: MIT
// What rabbits, mice and deer share: the hide-and-flee walker and the trail it leaves. One
// update serves all three, so that the frame's call to an animal's update goes to the same
// place for most of the prey, whichever of them it is (the kinds lie mixed in the list).
#pragma once

#include "creatures/charcter.h"
#include "creatures/hidemove.h"

class HidingPrey : public Animal {
public:
    void Update() final;
    void Draw() final {}
    void DrawFootprints() final;

    AIWalker walker;

protected:
    HidingPrey(float radius_, float x_, float y_, int32_t kind, float speed,
               const TrailStyle& style)
        : Animal(radius_, x_, y_, kind, false), walker{speed, {}, {}}, style_(&style) {}

private:
    const TrailStyle* style_;  // the class's own, alive for the whole run
};
