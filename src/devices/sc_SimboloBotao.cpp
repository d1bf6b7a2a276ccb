/*
 * The sprite is chosen afresh on each update from the light or barrier among the parents, so no
 * copy of the state is kept here.
 */
#include "devices/sc_SimboloBotao.h"

#include "devices/sc_CancelaCtrl.h"
#include "devices/sc_SemaforosCtrl.h"
#include "platform/Render.h"

void sc_SimboloBotao::Start() {
    sprite = getComponent<SpriteRenderer>();
    Update();
}

bool sc_SimboloBotao::aberto() const {
    // A traffic light is looked for before a barrier; with neither above it, the symbol reads as
    // open.
    if (const auto* luz = getComponentInParent<sc_SemaforosCtrl>()) return luz->status == sc_SemaforosCtrl::aberto;
    if (const auto* cancela = getComponentInParent<sc_CancelaCtrl>()) return cancela->status == sc_CancelaCtrl::aberto;
    return true;
}

void sc_SimboloBotao::Update() {
    if (SpriteRenderer* s = sprite.get()) s->sprite = aberto() ? simboloAberto : simboloFechado;
}
