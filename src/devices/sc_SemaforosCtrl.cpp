/*
 * Taps and, with autoClose set, a random countdown flip one light. Both paths call alterna, which
 * changes the status and the stop zone's flag together, and then ButtonColorChange, which repaints
 * the lamps from the status. Closing paints amber and starts delayRed, and Update runs
 * SemaforoClosed until red replaces it. The stop zone is already closed during amber.
 */
#include "devices/sc_SemaforosCtrl.h"

#include <algorithm>

#include "core/GlobalVar.h"
#include "devices/sc_Bloqueio.h"
#include "platform/Audio.h"
#include "platform/Render.h"
#include "platform/World.h"

void sc_SemaforosCtrl::Awake() {
    if (GameObject* farol = transform().find("Farol")) render = farol->getComponent<MeshRenderer>();
    if (GameObject* b = transform().find("Bloqueio")) bloqueio = b->getComponent<sc_Bloqueio>();
    audioArrancada = getComponent<AudioSource>();
    status = aberto;
    // Needs the render found above, and brings the lamps in line with the open status.
    ButtonColorChange();
    autoCloseDelay = world().random().range(10.0f, 25.0f);
}

void sc_SemaforosCtrl::lampada(size_t slot, const Color& c) {
    MeshRenderer* r = semaforoRender.get();
    // A model with fewer lamp slots shows fewer lamps; the light still works.
    if (r && slot < r->materials.size()) r->materials[slot].setColor("_EmissionColor", c);
}

void sc_SemaforosCtrl::ButtonColorChange() {
    // Cleared first so that reopening during amber cancels the pending red; otherwise
    // SemaforoClosed would light the red lamp on an open light.
    delayRed = 0;
    const bool aberto_ = status == aberto;
    const Color cor = aberto_ ? Color::green() : Color::red();
    if (Light* l = ltButton.get()) l->color = cor;
    if (MeshRenderer* r = render.get(); r && !r->materials.empty()) r->materials[0].setColor("_EmissionColor", cor);
    if (aberto_) {
        lampada(kPrincipalVerde, Color::green());
        lampada(kPrincipalVermelha, Color::black());
        lampada(kPrincipalAmarela, Color::black());
        lampada(kSegundaVermelha, Color::red());
        lampada(kSegundaVerde, Color::black());
    } else {
        lampada(kPrincipalAmarela, Color::yellow());
        lampada(kPrincipalVerde, Color::black());
        delayRed = 0.5f;
        lampada(kSegundaVerde, Color::green());
        lampada(kSegundaVermelha, Color::black());
    }
}

void sc_SemaforosCtrl::SemaforoClosed() {
    // With frames of 0.2 s delayRed goes 0.5, 0.3, 0.1, -0.1, so red appears on the third call.
    // Update then stops calling, as the value is no longer above zero.
    delayRed -= deltaTime();
    if (delayRed > 0) return;
    lampada(kPrincipalVermelha, Color::red());
    lampada(kPrincipalAmarela, Color::black());
}

// Leaves the lamps alone, so a caller must follow it with ButtonColorChange.
void sc_SemaforosCtrl::alterna() {
    if (status == aberto) {
        status = fechado;
        if (sc_Bloqueio* b = bloqueio.get()) b->status = true;
    } else {
        status = aberto;
        if (sc_Bloqueio* b = bloqueio.get()) b->status = false;
    }
}

void sc_SemaforosCtrl::OnMouseDown() {
    if (GlobalVar::pausaOn) return;
    // A tap also draws a new interval, so the automatic flip is counted from the player's last
    // choice.
    autoCloseDelay = world().random().range(10.0f, 25.0f);
    alterna();
    if (status == aberto)
        if (AudioSource* s = audioArrancada.get()) s->play();
    ButtonColorChange();
}

void sc_SemaforosCtrl::Update() {
    if (delayRed > 0) SemaforoClosed();
    if (autoClose && !GlobalVar::pausaOn) {
        autoCloseDelay = std::max(0.0f, autoCloseDelay - deltaTime());
        // The exact comparison works because max returns precisely 0.0f once the countdown is used
        // up.
        if (autoCloseDelay == 0.0f) {
            alterna();
            autoCloseDelay = world().random().range(10.0f, 25.0f);
            ButtonColorChange();
        }
    }
    if (AudioSource* s = audioArrancada.get()) {
        if (GlobalVar::pausaOn && s->isPlaying()) {
            s->pause();
        } else if (!GlobalVar::pausaOn && !s->isPlaying()) {
            s->unPause();
        }
    }
}
