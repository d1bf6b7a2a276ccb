// Watches the city for a lock: standing vehicles that each wait for the vehicle ahead, round in
// a ring, so that none of them can ever move again. A lock that holds for a few seconds ends the
// game with its own cause, and the locked vehicles are named in the trace.
#pragma once

#include <vector>

#include "platform/Behaviour.h"

class sc_CarroCTRL;

class sc_ChecaTravamento : public Behaviour {
public:
    static constexpr float kIntervalo = 0.5f;  // seconds between two looks
    static constexpr float kTempo = 8.0f;      // seconds a ring must stand before it counts

    void Update() override;

    // The vehicles of one ring of standing vehicles that wait for each other, or none.
    static std::vector<sc_CarroCTRL*> anel(const World& w);

private:
    float proximaOlhada_ = kIntervalo;
    double travadoDesde_ = -1.0;  // game time the current ring was first seen
};
