// The stop line of a light or barrier painted in its state across the lanes it stops: a thick red
// bar while closed, a thin green one while open (the two read apart without colour). When the
// state changes, the lanes up to the line light up for a moment, so that a player sees which
// street the button holds.
#pragma once

#include "devices/sc_Bloqueio.h"
#include "platform/Behaviour.h"

class SpriteRenderer;

class sc_FaixaParada : public Behaviour {
public:
    Ref<sc_Bloqueio> bloqueio;   // the stop zone whose flag the line shows
    Ref<SpriteRenderer> barra;   // lies on the road across the lanes, at the line
    Ref<SpriteRenderer> faixas;  // lies on the lanes before the line
    float largura = 4.0f;        // across the lanes, world units
    float grossuraFechado = 1.0f;
    float grossuraAberto = 0.35f;
    float tempoDestaque = 1.2f;  // seconds the lanes stay lit after a change
    float destaque = 0.0f;       // seconds left of it

    void Start() override;
    void Update() override;

private:
    bool ultimoStatus_ = false;
    void mostra();
};
