#include "devices/sc_CancelaCtrl.h"

#include "core/GlobalVar.h"
#include "core/sc_GameCtrl.h"
#include "devices/sc_Bloqueio.h"
#include "devices/sc_Cancela.h"
#include "platform/Audio.h"
#include "platform/Render.h"

void sc_CancelaCtrl::Awake() {
    if (GameObject* farol = transform().find("Farol")) farolVidro = farol->getComponent<MeshRenderer>();
    if (GameObject* zona = transform().find("Bloqueio")) bloqueio = zona->getComponent<sc_Bloqueio>();
    status = aberto;
    if (sinoCancela) sinoCancela->stop();
    ButtonColorChange();
    tremOn = false;
}

void sc_CancelaCtrl::ButtonColorChange() {
    const Color c = status == aberto ? Color::green() : Color::red();
    if (ltButton) ltButton->color = c;
    if (farolVidro && !farolVidro->materials.empty()) farolVidro->material(0).setColor("_EmissionColor", c);
}

void sc_CancelaCtrl::OnMouseDown() {
    if (GlobalVar::pausaOn) return;
    if (status == aberto) {
        if (!tremOn) return;
        status = fechado;
        if (bloqueio) bloqueio->status = true;
        if (cancela) cancela->down = true;
    } else {
        status = aberto;
        if (bloqueio) bloqueio->status = false;
        if (cancela) cancela->down = false;
        if (audioArrancada) audioArrancada->play();
    }
    ButtonColorChange();
}

void sc_CancelaCtrl::Update() {
    // After game over the bell stays silent; the train may still raise the flag while it rolls
    // to a stop, so the bell is not started only to be stopped again below.
    if (sinoCancela && !sc_GameCtrl::gameOver) {
        // A bell the pause interrupted is continued below rather than started over.
        if (tremOn && !sinoCancela->isPlaying() && !sinoCancela->isPaused()) sinoCancela->play();
        if (!tremOn && (sinoCancela->isPlaying() || sinoCancela->isPaused())) sinoCancela->stop();
    }
    if (sc_GameCtrl::gameOver) {
        if (sinoCancela) sinoCancela->stop();
        tremOn = false;
    }
    if (GlobalVar::pausaOn) {
        if (audioArrancada && audioArrancada->isPlaying()) audioArrancada->pause();
        if (sinoCancela && sinoCancela->isPlaying()) sinoCancela->pause();
    } else {
        if (audioArrancada && !audioArrancada->isPlaying()) audioArrancada->unPause();
        if (sinoCancela && !sinoCancela->isPlaying()) sinoCancela->unPause();
    }
}
