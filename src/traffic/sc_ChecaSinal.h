// The signal sensor on a vehicle body: brakes in a closed stop zone, drives on when it opens or
// when the sensor comes out of it.
#pragma once

#include "platform/Behaviour.h"

class sc_CarroCTRL;

class sc_ChecaSinal : public Behaviour {
public:
    Ref<sc_CarroCTRL> carroCtrl;

    // Waits for Start: the body is attached to its holder after it has been copied.
    void Start() override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
};
