/*
 * Every way out plays the key sound and then quits through a timer, which leaves the sound time to
 * be heard. Awake uses a timer too, to unlock the back key through canExit.
 */
#include "frontend/sc_EndGame.h"

#include "platform/Audio.h"
#include "platform/World.h"

std::string sc_EndGame::linkLoja() { return std::string("market://details?id=") + GW_STORE_APP_ID; }

void sc_EndGame::Awake() {
    invoke([this] { SetExit(); }, kEsperaSaida);
}

void sc_EndGame::Update() {
    if (canExit && world().input().getKeyDown(Key::Escape)) {
        TocaTecla();
        invoke([this] { Exit(); }, kEsperaSaida);
    }
}

void sc_EndGame::TocaTecla() {
    if (auKey) auKey->play();
}

void sc_EndGame::Bt_Exit() {
    TocaTecla();
    invoke([this] { Exit(); }, kEsperaSaida);
}

void sc_EndGame::Bt_Play() {
    TocaTecla();
    invoke([this] { GoPlayStore(); }, kEsperaLoja);
    // Both timers start at the press: the store opens after 1.5 s and the quit follows at 2.5 s.
    invoke([this] { Exit(); }, kEsperaFimLoja);
}

void sc_EndGame::SetExit() { canExit = true; }

void sc_EndGame::Exit() { world().quit(); }

void sc_EndGame::GoPlayStore() { world().openURL(linkLoja()); }
