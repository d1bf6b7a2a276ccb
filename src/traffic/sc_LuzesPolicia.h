// The police car's two roof lights: every 0.05 s one of the two, chosen at random, switches.
#pragma once

#include <vector>

#include "platform/Behaviour.h"

class Light;

class sc_LuzesPolicia : public Behaviour {
public:
    std::vector<Ref<Light>> luzes = std::vector<Ref<Light>>(2);

    void Awake() override;
    void PiscaLuzes();
};
