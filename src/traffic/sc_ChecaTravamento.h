// Watches the city for a lock: standing vehicles that each wait for the vehicle ahead, round in
// a ring, so that none of them can ever move again. A lock that holds for a few seconds ends the
// game with its own cause, and the locked vehicles are named in the trace.
#pragma once

#include <utility>
#include <vector>

#include "platform/Behaviour.h"

class sc_CarroCTRL;

class sc_ChecaTravamento : public Behaviour {
public:
    static constexpr float kIntervalo = 0.5f;  // seconds between two looks
    static constexpr float kTempo = 8.0f;      // seconds a ring must stand before it counts

    void Start() override;
    void Update() override;

    // The vehicles of one ring of standing vehicles that wait for each other, or none.
    static std::vector<sc_CarroCTRL*> anel(const World& w);

private:
    // The look's working lists, kept from look to look so that a look allocates nothing.
    struct Busca {
        std::vector<sc_CarroCTRL*> carros;
        std::vector<std::pair<sc_CarroCTRL*, int>> ordem;  // by address, for finding a vehicle's place
        std::vector<int> proximo;                          // the place of the one each waits for, or -1
        std::vector<int> passeio;                          // the walk each was first reached on, or -1
    };
    static std::vector<sc_CarroCTRL*> anel(const World& w, Busca& b);
    Busca busca_;
    float proximaOlhada_ = kIntervalo;
    double travadoDesde_ = -1.0;  // game time the current ring was first seen
};
