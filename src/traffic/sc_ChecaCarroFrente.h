// The car-ahead sensor on a vehicle body: keeps the vehicle behind slower or standing vehicles
// of its own traffic, and ignores crossing traffic met inside a collision area.
#pragma once

#include "platform/Behaviour.h"

class sc_CarroCTRL;

class sc_ChecaCarroFrente : public Behaviour {
public:
    Ref<sc_CarroCTRL> esteCarroCtrl;
    Ref<GameObject> pontoFrente;
    Ref<GameObject> carroFrente;  // the body last seen ahead

    // Waits for Start: the body is attached to its holder after it has been copied. The
    // controller then calls Confere in its step.
    void Start() override;
    // The vehicle ahead has gone: drive on.
    void Confere();
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    // The vehicle ahead stays the same for many physics steps: its controller and rear point
    // are looked up once.
    Ref<GameObject> visto_;
    Ref<sc_CarroCTRL> vistoCtrl_;
    Ref<GameObject> vistoTraseiro_;
    Ref<sc_ChecaCarroFrente> vistoSensor_;
    // The car-ahead sensor of the body `outro` (the one last seen), as getComponentInChildren finds it.
    sc_ChecaCarroFrente* sensorDe(GameObject& outro);
};
