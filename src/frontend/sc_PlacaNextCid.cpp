/*
 * Steps GlobalVar::numCidadeAtual forward; the city picture and the score board read it each frame
 * and follow.
 */
#include "frontend/sc_PlacaNextCid.h"

#include "frontend/sc_MenuCtrl.h"

void sc_PlacaNextCid::Awake() { EscreveRotulo("Próxima", "Next"); }

void sc_PlacaNextCid::OnMouseDown() {
    if (!sc_MenuCtrl::Tocavel(*this)) return;
    TocaClick();
    startCoroutine(&sc_PlacaNextCid::DelayQuit);
}

Task sc_PlacaNextCid::DelayQuit() {
    co_await waitSeconds(kDelay);
    ChangeCity();
}

void sc_PlacaNextCid::ChangeCity() {
    ++GlobalVar::numCidadeAtual;
    // Wraps past the last city: if numCidades were 6, city 6 would step to 7 and come back to 1.
    if (GlobalVar::numCidadeAtual > GlobalVar::numCidades) GlobalVar::numCidadeAtual = 1;
}
