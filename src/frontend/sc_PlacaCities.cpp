/*
 * Sets the current page, which the menu then animates to.
 */
#include "frontend/sc_PlacaCities.h"

#include "core/GlobalVar.h"
#include "frontend/sc_MenuCtrl.h"

void sc_PlacaCities::Awake() { EscreveRotulo("Cidades", "Cities"); }

void sc_PlacaCities::OnMouseDown() {
    if (!sc_MenuCtrl::Tocavel(*this)) return;
    sc_MenuCtrl::menuAtual = sc_MenuCtrl::Cities;
    // Also kept in GlobalVar, from which the menu takes its page when its scene opens again.
    GlobalVar::menuAtual = sc_MenuCtrl::Cities;
}
