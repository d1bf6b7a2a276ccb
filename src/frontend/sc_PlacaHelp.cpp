/*
 * Opens the help scene from whichever page is current, without the Tocavel test that the pole
 * signs make.
 */
#include "frontend/sc_PlacaHelp.h"

#include "frontend/sc_MenuCtrl.h"
#include "platform/World.h"

void sc_PlacaHelp::Awake() { EscreveRotulo("Ajuda", "Help"); }

void sc_PlacaHelp::OnMouseDown() { GoHelp(); }

void sc_PlacaHelp::GoHelp() {
    TocaClick();
    // Recorded before the scene changes, because sc_MenuCtrl reads it in Awake to reopen on this
    // page.
    GlobalVar::menuAtual = sc_MenuCtrl::menuAtual;
    startCoroutine(&sc_PlacaHelp::DelayQuit);
}

Task sc_PlacaHelp::DelayQuit() {
    co_await waitSeconds(kDelay);
    world().loadScene("MenuHelp");
}
