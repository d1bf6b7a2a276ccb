/*
 * Turns a tap into a game, with the route chosen by the page that is current once the delay ends.
 */
#include "frontend/sc_PlacaPlay.h"

#include "core/LevelCatalogue.h"
#include "frontend/sc_MenuCtrl.h"
#include "platform/World.h"

void sc_PlacaPlay::Awake() { EscreveRotulo("Jogar", "Play"); }

void sc_PlacaPlay::OnMouseDown() {
    if (!sc_MenuCtrl::Tocavel(*this)) return;
    TocaClick();
    invoke([this] { GoGame(); }, kDelay);
}

void sc_PlacaPlay::GoGame() {
    // Kept for the menu's next Awake, which reopens on this page.
    GlobalVar::menuAtual = sc_MenuCtrl::menuAtual;
    if (sc_MenuCtrl::menuAtual == sc_MenuCtrl::Survival) {
        GlobalVar::gameMode = 1;
        const std::string cena = LevelCatalogue::cenaDaCidade(GlobalVar::numCidadeAtual);
        if (!cena.empty()) world().loadScene(cena);
    } else {
        // Any page other than Survival comes this way, and the mode is set before level selection
        // opens.
        GlobalVar::gameMode = 0;
        world().loadScene("MenuLevels");
    }
}
