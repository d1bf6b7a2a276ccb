// The stop zone of a traffic light or barrier: a trigger in the lane and one flag, raised while
// the light or barrier is closed. Vehicles' signal sensors read it.
#pragma once

#include "platform/Behaviour.h"

class sc_Bloqueio : public Behaviour {
public:
    bool status = false;  // true: closed, vehicles stop
};
