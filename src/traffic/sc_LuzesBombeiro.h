// The fire engine's roof lights: every 0.05 s one of them, chosen at random, switches.
#pragma once

#include <vector>

#include "platform/Behaviour.h"
#include "platform/Pool.h"

class Light;

class sc_LuzesBombeiro : public Behaviour {
public:
    // Kept memory: a fire engine is made afresh for every call-out.
    std::vector<Ref<Light>, PoolAllocator<Ref<Light>>> luzes;

    void Awake() override;
    void PiscaLuzes();
};
