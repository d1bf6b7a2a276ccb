#include "devices/sc_TimerOnOff.h"

#include "core/GlobalVar.h"
#include "platform/Audio.h"
#include "platform/Render.h"

void sc_TimerOnOff::Awake() {
    visible = PaginaMenu::atual == PaginaMenu::Survival;
    btImageSc = getComponent<UiImage>();
    aClick = getComponent<AudioSource>();
    MostraEstado();
    Update();
}

void sc_TimerOnOff::Update() {
    // The switch belongs to the Survival page: the Cities page, reached from it, hides it too.
    const bool mostra = visible && PaginaMenu::atual == PaginaMenu::Survival;
    if (btImageSc) btImageSc->setEnabled(mostra);
    if (legenda) legenda->setEnabled(mostra);
    // A hidden switch cannot be pressed either.
    if (auto* bt = getComponent<UiButton>()) bt->setEnabled(mostra);
}

void sc_TimerOnOff::ButtonPress() {
    if (aClick) aClick->play();
    GlobalVar::timerOn = !GlobalVar::timerOn;
    MostraEstado();
}

void sc_TimerOnOff::MostraEstado() {
    if (btImageSc) btImageSc->sprite = imgBotton[GlobalVar::timerOn ? 0 : 1];
    if (legenda) {
        const bool pt = GlobalVar::idioma == "pt";
        if (GlobalVar::timerOn) legenda->text = pt ? "Contagem: LIGADA" : "Countdown: ON";
        else legenda->text = pt ? "Contagem: DESLIGADA" : "Countdown: OFF";
    }
}
