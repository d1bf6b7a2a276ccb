/*
 * Switches the page and raises the static flag that sc_PlacaBack lowers on the way back to the
 * main page.
 */
#include "frontend/sc_PlacaSurvival.h"

#include "devices/sc_TimerOnOff.h"
#include "frontend/sc_MenuCtrl.h"

void sc_PlacaSurvival::Awake() { EscreveRotulo("Sobreviva", "Survival"); }

void sc_PlacaSurvival::OnMouseDown() {
    if (!sc_MenuCtrl::Tocavel(*this)) return;
    sc_MenuCtrl::menuAtual = sc_MenuCtrl::Survival;
    sc_TimerOnOff::visible = true;
}
