/*
 * Ends the game by tap or Escape, which meet in ShowInterstitial; only Escape has to wait for
 * canExit.
 */
#include "frontend/sc_PlacaExit.h"

#include "ads/MyAds.h"
#include "platform/World.h"

void sc_PlacaExit::Awake() {
    EscreveRotulo("Sair", "Exit");
    invoke([this] { EnableExit(); }, kEsperaSaida);
}

void sc_PlacaExit::Update() {
    if (!escapeDown()) return;
    if (canExit) {
        TocaClick();
        ShowInterstitial();
    } else {
        // A refused press still counts: canExit is set 1.5 s later, and an Escape after that can
        // quit.
        invoke([this] { EnableExit(); }, kEsperaSaida);
    }
}

void sc_PlacaExit::OnMouseDown() {
    TocaClick();
    ShowInterstitial();
}

void sc_PlacaExit::ShowInterstitial() {
    MyAds::ShowVideo(world());
    // The quit runs on its own timer and takes no signal from the advert.
    invoke([this] { GoMenuEnd(); }, kEsperaAnuncio);
}

void sc_PlacaExit::GoMenuEnd() { world().quit(); }

void sc_PlacaExit::EnableExit() { canExit = true; }
