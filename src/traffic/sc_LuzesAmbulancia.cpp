/*
 * Flips its light on about one tick in four; the number is drawn even when no light is set.
 */
#include "traffic/sc_LuzesAmbulancia.h"

#include "platform/Render.h"
#include "platform/World.h"

void sc_LuzesAmbulancia::Awake() {
    invokeRepeating([this] { PiscaLuzes(); }, 0.0f, 0.05f);
}

void sc_LuzesAmbulancia::PiscaLuzes() {
    if (world().random().range(0, 4) != 0) return;
    if (Light* l = luz.get()) l->setEnabled(!l->enabled());
}
