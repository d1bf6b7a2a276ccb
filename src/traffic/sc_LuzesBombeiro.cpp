/*
 * Flips one randomly drawn light per tick; an empty list returns before anything is taken from the
 * world's random numbers.
 */
#include "traffic/sc_LuzesBombeiro.h"

#include "platform/Render.h"
#include "platform/World.h"

void sc_LuzesBombeiro::Awake() {
    invokeRepeating([this] { PiscaLuzes(); }, 0.0f, 0.05f);
}

void sc_LuzesBombeiro::PiscaLuzes() {
    if (luzes.empty()) return;
    const int i = world().random().range(0, static_cast<int>(luzes.size()));
    if (Light* l = luzes[static_cast<size_t>(i)].get()) l->setEnabled(!l->enabled());
}
