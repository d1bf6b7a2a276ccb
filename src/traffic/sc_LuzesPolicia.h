// The police car's two roof lights: every 0.05 s one of the two, chosen at random, switches.
#pragma once

#include <vector>

#include "platform/Behaviour.h"
#include "platform/Pool.h"

class Light;

class sc_LuzesPolicia : public Behaviour {
public:
    // Kept memory: a police car is made afresh for every call-out.
    std::vector<Ref<Light>, PoolAllocator<Ref<Light>>> luzes = std::vector<Ref<Light>, PoolAllocator<Ref<Light>>>(2);

    void Awake() override;
    void PiscaLuzes();
};
