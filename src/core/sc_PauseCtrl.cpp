/*
 * Changes the pause flag and the world's time scale together, so they agree.
 */
#include "core/sc_PauseCtrl.h"

#include "core/GlobalVar.h"
#include "platform/World.h"

void sc_PauseCtrl::Pause(World& w) {
    GlobalVar::pausaOn = true;
    w.setTimeScale(0);
}

void sc_PauseCtrl::UnPause(World& w) {
    GlobalVar::pausaOn = false;
    w.setTimeScale(1);
}
