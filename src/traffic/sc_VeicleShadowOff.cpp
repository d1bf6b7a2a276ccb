/*
 * Start registers the shadow with its controller; Apaga switches the sprite off once colisao is
 * set, and nothing here switches it on again.
 */
#include "traffic/sc_VeicleShadowOff.h"

#include "platform/Render.h"
#include "traffic/sc_CarroCTRL.h"

void sc_VeicleShadowOff::Start() {
    carCtrl = getComponentInParent<sc_CarroCTRL>();
    sombra = getComponent<SpriteRenderer>();
    if (sc_CarroCTRL* carro = carCtrl.get()) carro->poeParte(*this);
}

void sc_VeicleShadowOff::Apaga() {
    const sc_CarroCTRL* carro = carCtrl.get();
    SpriteRenderer* s = sombra.get();
    if (carro && s && carro->colisao && s->enabled()) s->setEnabled(false);
}
