/*
 * Turns a wheel about its chosen axes, keeping the rotation built for the last angle so a steady
 * speed costs no new trigonometry. Start registers the wheel with its controller. A single-axis
 * wheel can also take the finished product from the caller's Giro, which passes from wheel to
 * wheel; with two or three axes the turns are applied in x, y, z order.
 */
#include "traffic/sc_GiraRodas.h"

#include <bit>
#include <cstring>

#include "traffic/sc_CarroCTRL.h"

void sc_GiraRodas::Start() {
    CarroParent = getComponentInParent<sc_CarroCTRL>();
    if (sc_CarroCTRL* carro = CarroParent.get()) carro->poeParte(*this);
}

void sc_GiraRodas::Gira(float graus) {
    Giro nenhum;
    Gira(graus, nenhum);
}

void sc_GiraRodas::Gira(float graus, Giro& anterior) {
    if (graus == 0.0f) return;  // standing (or paused): a turn by nothing still renormalises
    const uint32_t bits = std::bit_cast<uint32_t>(graus);
    // Zero has already returned, so the initial 0 bits never match and the first real angle clears
    // the axis bits.
    if (bits != grausDoGiro_) {
        grausDoGiro_ = bits;
        eixosProntos_ = 0;
    }
    // The same as transform().rotate(angles, Space::Self) about each axis in turn.
    Transform& t = transform();
    if (static_cast<int>(eixoX) + static_cast<int>(eixoY) + static_cast<int>(eixoZ) == 1) {
        const int k = eixoX ? 0 : eixoY ? 1 : 2;
        const Quat& q = t.localRotation();
        if (anterior.valido && anterior.eixo == k && anterior.graus == bits &&
            std::memcmp(&anterior.de, &q, sizeof q) == 0) {
            t.setNormalisedLocalRotation(anterior.produto);  // the same product of the same two factors
            return;
        }
        if (!(eixosProntos_ & (1u << k))) Prepara(k, graus);
        const Quat produto = glm::normalize(q * giro_[k]);
        // Keeps the starting rotation before the set below replaces it in the transform.
        anterior = Giro{true, k, bits, q, produto};
        t.setNormalisedLocalRotation(produto);
        return;
    }
    if (eixoX) Gira(t, 0, graus);
    if (eixoY) Gira(t, 1, graus);
    if (eixoZ) Gira(t, 2, graus);
}

void sc_GiraRodas::Prepara(int k, float graus) {
    Vec3 angulos(0.0f);
    // The sign flips here: graus 10 builds a turn of -10 about the axis.
    angulos[k] = -graus;
    giro_[k] = gwmath::fromEuler(angulos);
    eixosProntos_ |= 1u << k;
}

void sc_GiraRodas::Gira(Transform& t, int k, float graus) {
    if (!(eixosProntos_ & (1u << k))) Prepara(k, graus);
    t.setLocalRotation(t.localRotation() * giro_[k]);
}
