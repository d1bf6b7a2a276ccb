// The level-crossing barrier button: lowers and raises the arm, rings the bell while a train runs.
#pragma once

#include "platform/World.h"

class sc_CancelaCtrl : public Behaviour {
public:
    static inline bool tremOn = false;  // a train is running through the crossing
};
