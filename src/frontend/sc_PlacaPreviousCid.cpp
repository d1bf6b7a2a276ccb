/*
 * Steps GlobalVar::numCidadeAtual back, the mirror of the Next sign, after the same tap test and a
 * short wait.
 */
#include "frontend/sc_PlacaPreviousCid.h"

#include "frontend/sc_MenuCtrl.h"

void sc_PlacaPreviousCid::Awake() { EscreveRotulo("Anterior", "Previous"); }

void sc_PlacaPreviousCid::OnMouseDown() {
    if (!sc_MenuCtrl::Tocavel(*this)) return;
    TocaClick();
    startCoroutine(&sc_PlacaPreviousCid::DelayQuit);
}

Task sc_PlacaPreviousCid::DelayQuit() {
    co_await waitSeconds(kDelay);
    ChangeCity();
}

void sc_PlacaPreviousCid::ChangeCity() {
    --GlobalVar::numCidadeAtual;
    // City 1 steps to 0, which wraps to the last city, numCidades.
    if (GlobalVar::numCidadeAtual <= 0) GlobalVar::numCidadeAtual = GlobalVar::numCidades;
}
