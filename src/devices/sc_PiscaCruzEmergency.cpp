#include "devices/sc_PiscaCruzEmergency.h"

#include <nlohmann/json.hpp>

#include "platform/Render.h"
#include "platform/World.h"

void sc_PiscaCruzEmergency::Awake() {
    spRend = getComponent<SpriteRenderer>();
    liga = false;
}

void sc_PiscaCruzEmergency::Update() {
    if (wasOn_ != liga && world().tracing())
        world().trace("cruz", {{"op", liga ? "blink" : "off"}, {"object", gameObject()->name()}});
    wasOn_ = liga;
    if (sc_RotuloEmergencia* r = rotulo.get()) r->mostra = liga;
    SpriteRenderer* sp = spRend.get();
    if (!sp) return;
    if (liga) pisca -= deltaTime();
    else sp->setEnabled(false);
    if (pisca <= 0) {
        sp->setEnabled(!sp->enabled());
        pisca = 0.5f;
    }
    // A cross that is off stays dark, also on the frame its countdown runs out.
    if (!liga) sp->setEnabled(false);
}
