/*
 * Both buttons lift the pause first and then wait 0.2 s of game time, so the click can be heard
 * before the panel is destroyed or the menu scene is loaded in place of the game.
 */
#include "core/sc_TelaPause.h"

#include "core/GlobalVar.h"
#include "core/sc_PauseCtrl.h"
#include "platform/Audio.h"
#include "platform/Render.h"
#include "platform/World.h"

void sc_TelaPause::Awake() {
    const bool pt = GlobalVar::portugues();
    if (txtPause) txtPause->text = pt ? "PAUSA" : "PAUSE";
    if (txtOut) txtOut->text = pt ? "Sair" : "Exit";
}

void sc_TelaPause::PressContinue() {
    if (click) click->play();
    sc_PauseCtrl::UnPause(world());
    DelayDestroy();
}

void sc_TelaPause::PressExit() {
    if (click) click->play();
    sc_PauseCtrl::UnPause(world());
    DelayExit();
}

Task sc_TelaPause::DelayDestroy() {
    co_await waitSeconds(0.2f);
    destroy(gameObject());
}

Task sc_TelaPause::DelayExit() {
    co_await waitSeconds(0.2f);
    world().loadScene("Menu01");
}
