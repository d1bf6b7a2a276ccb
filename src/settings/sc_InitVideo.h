// Fixes the rendering settings once, when its object is created: screens taller than 720 pixels
// render at 1280 x 720 full screen, and the game's fixed quality profile is applied.
#pragma once

#include "platform/Behaviour.h"

class sc_InitVideo : public Behaviour {
public:
    void Awake() override;
};
