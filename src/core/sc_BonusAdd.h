// The bonus button on an emergency vehicle: a tap moves up to 20 units of the shared time bonus
// into the vehicle's countdown bar.
#pragma once

#include "core/sc_TimeBar.h"
#include "platform/World.h"

class sc_BonusAdd : public Behaviour {
public:
    Ref<sc_TimeBar> timeBar;

    void Awake() override;
    void OnMouseDown() override;
};
