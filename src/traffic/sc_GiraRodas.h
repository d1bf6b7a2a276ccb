// A wheel of a vehicle body: it spins about its own axes with the vehicle's speed.
#pragma once

#include "platform/Behaviour.h"

class sc_CarroCTRL;

class sc_GiraRodas : public Behaviour {
public:
    bool eixoX = false;
    bool eixoY = false;
    bool eixoZ = false;
    Ref<sc_CarroCTRL> CarroParent;

    // The body is attached to its holder after it is copied, so the controller is looked up at Start.
    void Start() override;
    void Update() override;
};
