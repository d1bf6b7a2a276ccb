// The touches every vehicle body carries: wheels that spin with the speed, a painted part with a
// random colour, and a shadow that goes after a crash.
#pragma once

#include "platform/Behaviour.h"

namespace cosmetics {

struct WheelLayout {
    float halfTrack = 0.5f;   // x of the wheel centres
    float axleFront = 0.85f;  // z of the front axle
    float axleRear = -0.85f;  // z of the rear axle
    float radius = 0.22f;
};

// Four wheels "Roda0".."Roda3" (children of `body`, turning about their own x), the paint on
// material `paintSlot` of the body's renderer, and the shadow "Sombra" of a `size` footprint.
void addCosmetics(World& w, GameObject* body, const Vec3& size, const WheelLayout& wheels, int paintSlot);

}  // namespace cosmetics
