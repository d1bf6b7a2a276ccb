// The fire engine's roof lights: every 0.05 s one of them, chosen at random, switches.
#pragma once

#include <vector>

#include "platform/Behaviour.h"

class Light;

class sc_LuzesBombeiro : public Behaviour {
public:
    std::vector<Ref<Light>> luzes;

    void Awake() override;
    void PiscaLuzes();
};
