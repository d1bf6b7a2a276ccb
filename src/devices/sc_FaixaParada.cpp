#include "devices/sc_FaixaParada.h"

#include <cmath>

#include "platform/Render.h"
#include "platform/World.h"

void sc_FaixaParada::Start() {
    if (bloqueio) ultimoStatus_ = bloqueio->status;
    mostra();
}

void sc_FaixaParada::Update() {
    // Real time: the line answers a tap at once, also while the game is paused.
    const float dt = world().unscaledDeltaTime();
    if (bloqueio && bloqueio->status != ultimoStatus_) {
        ultimoStatus_ = bloqueio->status;
        destaque = tempoDestaque;
    } else if (destaque > 0) {
        destaque = std::max(0.0f, destaque - dt);
    }
    mostra();
}

void sc_FaixaParada::mostra() {
    // A light switched off with its button shows no line.
    const bool ativo = bloqueio && bloqueio->gameObject()->activeInHierarchy();
    const bool fechado = ativo && bloqueio->status;
    if (barra) {
        barra->setEnabled(ativo);
        barra->color = fechado ? Color(0.95f, 0.12f, 0.1f, 1.0f) : Color(0.15f, 0.9f, 0.25f, 1.0f);
        barra->size = Vec2(largura, fechado ? grossuraFechado : grossuraAberto);
    }
    if (faixas) {
        faixas->setEnabled(ativo && destaque > 0);
        // Two quick pulses that fade.
        const float k = destaque / tempoDestaque;
        const float pulso = 0.5f + 0.5f * std::cos((1.0f - k) * 4.0f * 3.14159265f);
        Color c = fechado ? Color(1.0f, 0.3f, 0.2f, 1.0f) : Color(0.4f, 1.0f, 0.5f, 1.0f);
        c.a = 0.55f * k * (0.4f + 0.6f * pulso);
        faixas->color = c;
    }
}
