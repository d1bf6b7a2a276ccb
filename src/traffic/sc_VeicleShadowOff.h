// The shadow sprite under a vehicle body: it goes when the vehicle has crashed.
#pragma once

#include "platform/Behaviour.h"

class SpriteRenderer;
class sc_CarroCTRL;

class sc_VeicleShadowOff : public Behaviour {
public:
    Ref<sc_CarroCTRL> carCtrl;
    Ref<SpriteRenderer> sombra;

    // The body is attached to its holder after it is copied, so the controller is looked up at
    // Start; the controller calls Apaga in its step once the vehicle has crashed.
    void Start() override;
    void Apaga();
};
