#include "frontend/sc_PlacaMore.h"

void sc_PlacaMore::Awake() { EscreveRotulo("Mais...", "More..."); }

void sc_PlacaMore::OnMouseDown() {
    TocaClick();
    DelayQuit();
}

Task sc_PlacaMore::DelayQuit() {
    co_await waitSeconds(kDelay);
    world().openURL(kLojaEditora);
}
