/*
 * Changes only the page variable; the menu's Update notices it and swaps the poles.
 */
#include "frontend/sc_PlacaChallenge.h"

#include "frontend/sc_MenuCtrl.h"

void sc_PlacaChallenge::Awake() { EscreveRotulo("Desafio", "Challenge"); }

void sc_PlacaChallenge::OnMouseDown() {
    if (!sc_MenuCtrl::Tocavel(*this)) return;
    sc_MenuCtrl::menuAtual = sc_MenuCtrl::Challenge;
}
