/*
 * A tap starts a coroutine that waits, then hands the store address to the platform without
 * changing scene.
 */
#include "frontend/sc_PlacaMore.h"

#include "platform/World.h"

void sc_PlacaMore::Awake() { EscreveRotulo("Mais...", "More..."); }

void sc_PlacaMore::OnMouseDown() {
    TocaClick();
    startCoroutine(&sc_PlacaMore::DelayQuit);
}

Task sc_PlacaMore::DelayQuit() {
    co_await waitSeconds(kDelay);
    world().openURL(kLojaEditora);
}
