// A wheel of a vehicle body: it spins about its own axes with the vehicle's speed.
#pragma once

#include <cstdint>

#include "platform/Behaviour.h"

class sc_CarroCTRL;

class sc_GiraRodas : public Behaviour {
public:
    bool eixoX = false;
    bool eixoY = false;
    bool eixoZ = false;
    Ref<sc_CarroCTRL> CarroParent;

    // The body is attached to its holder after it is copied, so the controller is looked up at
    // Start; the wheel then turns in the controller's step.
    void Start() override;
    // Turns by `graus` degrees about each of its axes (the same as transform().rotate about each
    // in turn, Space::Self). 0 turns nothing.
    void Gira(float graus);
    // The turn about one axis that the last wheel worked out: the wheels of a body turn alike from
    // the same rotation, and the next one takes the same product, already normalised, instead of
    // working it out again.
    struct Giro {
        bool valido = false;
        int eixo = 0;
        uint32_t graus = 0;                        // the angle's bits
        Quat de{1, 0, 0, 0}, produto{1, 0, 0, 0};  // produto: glm::normalize(de * the turn)
    };
    void Gira(float graus, Giro& anterior);

private:
    void Gira(Transform& t, int eixo, float graus);  // the turn about one axis
    void Prepara(int eixo, float graus);             // the turn by `graus` about that axis, kept
    // A vehicle at a steady speed turns its wheels by the same angle every frame: the turns of
    // the last angle, per axis (bit 0: x, 1: y, 2: z, set once worked out for that angle).
    uint32_t grausDoGiro_ = 0;  // the angle's bits
    unsigned eixosProntos_ = 0;
    Quat giro_[3] = {Quat(1, 0, 0, 0), Quat(1, 0, 0, 0), Quat(1, 0, 0, 0)};
};
