#include "traffic/sc_GiraRodas.h"

#include "traffic/sc_CarroCTRL.h"

void sc_GiraRodas::Start() { CarroParent = getComponentInParent<sc_CarroCTRL>(); }

void sc_GiraRodas::Update() {
    const sc_CarroCTRL* carro = CarroParent.get();
    if (!carro) return;
    // 100 degrees per second for each world unit per second of speed.
    const float graus = 100.0f * deltaTime() * carro->baseSpeed;
    if (graus == 0.0f) return;  // standing (or paused): a turn by nothing still renormalises
    if (eixoX) transform().rotate(Vec3(-graus, 0, 0), Space::Self);
    if (eixoY) transform().rotate(Vec3(0, -graus, 0), Space::Self);
    if (eixoZ) transform().rotate(Vec3(0, 0, -graus), Space::Self);
}
