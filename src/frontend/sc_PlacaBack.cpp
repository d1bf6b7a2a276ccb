/*
 * Writes the page change into sc_MenuCtrl::menuAtual, which the menu picks up in its own Update.
 */
#include "frontend/sc_PlacaBack.h"

#include "devices/sc_TimerOnOff.h"
#include "frontend/sc_MenuCtrl.h"
#include "frontend/sc_PlacaExit.h"

void sc_PlacaBack::Awake() { EscreveRotulo("Voltar", "Back"); }

void sc_PlacaBack::Update() {
    if (escapeDown() && sc_MenuCtrl::menuAtual != sc_MenuCtrl::Principal) Back();
}

void sc_PlacaBack::OnMouseDown() {
    if (!sc_MenuCtrl::Tocavel(*this)) return;
    Back();
}

void sc_PlacaBack::Back() {
    // On Cities an Escape passes the test in Update but stops here, leaving that page to the
    // confirmation sign.
    if (sc_MenuCtrl::menuAtual != sc_MenuCtrl::Survival && sc_MenuCtrl::menuAtual != sc_MenuCtrl::Challenge) return;
    sc_MenuCtrl::menuAtual = sc_MenuCtrl::Principal;
    sc_TimerOnOff::visible = false;
    // Cleared so that the same Escape press does not quit when the exit sign takes its later turn.
    sc_PlacaExit::canExit = false;
}
