/*
 * Names the day's city on its label and, shortly after a tap, starts the day's game through
 * Diario.
 */
#include "frontend/sc_PlacaDaily.h"

#include <string>

#include "core/Diario.h"
#include "core/LevelCatalogue.h"
#include "frontend/sc_MenuCtrl.h"
#include "platform/World.h"

void sc_PlacaDaily::Awake() {
    const std::string cidade = std::to_string(Diario::Cidade(Diario::Hoje()));
    EscreveRotulo("Diária: Cidade " + cidade, "Daily: City " + cidade);
}

void sc_PlacaDaily::OnMouseDown() {
    if (!sc_MenuCtrl::Tocavel(*this)) return;
    TocaClick();
    invoke([this] { GoGame(); }, kDelay);
}

void sc_PlacaDaily::GoGame() {
    // Saved before the scene changes, so that the menu reopens on this page.
    GlobalVar::menuAtual = sc_MenuCtrl::menuAtual;
    Diario::Comeca();
    // numCidadeAtual is read after Comeca, so a city set by that call is the one opened.
    const std::string cena = LevelCatalogue::cenaDaCidade(GlobalVar::numCidadeAtual);
    if (!cena.empty()) world().loadScene(cena);
}
