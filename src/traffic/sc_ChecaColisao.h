// The street triggers and crashes of a vehicle body: collision areas, street markers, the lane
// count given back, emergency countdowns and bonus, scoring at the street's end, and the crash
// with a vehicle of another street inside a collision area or with the train.
#pragma once

#include "platform/Behaviour.h"

class sc_CarroCTRL;
class sc_CarCreator;

class sc_ChecaColisao : public Behaviour {
public:
    Ref<sc_CarroCTRL> carCtrl;
    Ref<sc_CarCreator> carCreator;

    // Waits for Start: the body is attached to its holder after it has been copied.
    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void OnCollisionEnter(const Collision& c) override;

    // The crash push on every body within 1 unit.
    void Explosao();
};
