#include "traffic/sc_GiraRodas.h"

#include <bit>

#include "traffic/sc_CarroCTRL.h"

void sc_GiraRodas::Start() {
    CarroParent = getComponentInParent<sc_CarroCTRL>();
    if (sc_CarroCTRL* carro = CarroParent.get()) carro->poeParte(*this);
}

void sc_GiraRodas::Gira(float graus) {
    if (graus == 0.0f) return;  // standing (or paused): a turn by nothing still renormalises
    const uint32_t bits = std::bit_cast<uint32_t>(graus);
    if (bits != grausDoGiro_) {
        grausDoGiro_ = bits;
        eixosProntos_ = 0;
    }
    // The same as transform().rotate(angles, Space::Self) about each axis in turn.
    Transform& t = transform();
    if (eixoX) Gira(t, 0, graus);
    if (eixoY) Gira(t, 1, graus);
    if (eixoZ) Gira(t, 2, graus);
}

void sc_GiraRodas::Gira(Transform& t, int k, float graus) {
    if (!(eixosProntos_ & (1u << k))) {
        Vec3 angulos(0.0f);
        angulos[k] = -graus;
        giro_[k] = gwmath::fromEuler(angulos);
        eixosProntos_ |= 1u << k;
    }
    t.setLocalRotation(t.localRotation() * giro_[k]);
}
