/*
 * Draws 0 or 1 per tick and flips that light; the draw is made even when the list is too short.
 */
#include "traffic/sc_LuzesPolicia.h"

#include "platform/Render.h"
#include "platform/World.h"

void sc_LuzesPolicia::Awake() {
    invokeRepeating([this] { PiscaLuzes(); }, 0.0f, 0.05f);
}

void sc_LuzesPolicia::PiscaLuzes() {
    const int i = world().random().range(0, 2);
    if (static_cast<size_t>(i) >= luzes.size()) return;
    if (Light* l = luzes[static_cast<size_t>(i)].get()) l->setEnabled(!l->enabled());
}
