// A warning cross on a street: it blinks while an emergency vehicle of the street is on its way
// and goes dark when an emergency vehicle drives through its trigger.
#pragma once

#include "platform/Behaviour.h"
#include "traffic/sc_RotuloEmergencia.h"

class SpriteRenderer;

class sc_PiscaCruzEmergency : public Behaviour {
public:
    float pisca = 0;    // seconds until the next flip
    bool liga = false;  // blinking
    Ref<SpriteRenderer> spRend;
    Ref<sc_RotuloEmergencia> rotulo;  // its name tag, shown steadily while the cross blinks

    void Awake() override;
    void Update() override;

private:
    bool wasOn_ = false;  // for the trace of switch-offs
};
