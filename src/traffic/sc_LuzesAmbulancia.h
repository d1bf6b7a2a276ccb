// The ambulance's roof light: it flickers at random, about one switch every 0.2 s.
#pragma once

#include "platform/Behaviour.h"

class Light;

class sc_LuzesAmbulancia : public Behaviour {
public:
    Ref<Light> luz;

    void Awake() override;
    void PiscaLuzes();
};
