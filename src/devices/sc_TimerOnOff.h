// The countdown switch on the Survival page of the main menu.
#pragma once

#include "platform/World.h"

class sc_TimerOnOff : public Behaviour {
public:
    static inline bool visible = false;  // the switch is shown
};
