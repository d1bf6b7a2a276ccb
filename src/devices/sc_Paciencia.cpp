/*
 * Vehicles only stamp the game time through veiculoEsperando; Update turns a fresh stamp into a
 * growing wait and derives the honks, the end of the game and the meter from it. When reports stop
 * or the zone opens, the wait merely stands still. It goes back to zero in veiculoPassou, together
 * with the honk count and the stamp.
 */
#include "devices/sc_Paciencia.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "core/GlobalVar.h"
#include "core/sc_GameCtrl.h"
#include "devices/sc_Bloqueio.h"
#include "platform/Audio.h"
#include "platform/Render.h"
#include "platform/World.h"

void sc_Paciencia::Awake() {
    bloqueio_ = getComponent<sc_Bloqueio>();
    if (SpriteRenderer* m = medidor.get()) m->setEnabled(false);
}

void sc_Paciencia::veiculoEsperando() { vistoEm_ = world().time(); }

void sc_Paciencia::veiculoPassou() {
    espera = 0;
    buzinadas_ = 0;
    vistoEm_ = -1.0;
}

void sc_Paciencia::Update() {
    const sc_Bloqueio* b = bloqueio_.get();
    // A report from this or the last physics step: a frame may fall between two steps.
    const bool esperando = b && b->status && vistoEm_ >= 0 && world().time() - vistoEm_ < 0.1;
    if (GlobalVar::timerOn && !sc_GameCtrl::gameOver && !GlobalVar::pausaOn && esperando) {
        espera = std::min(kLimite, espera + deltaTime());
        // One honk is due from 30 s and two from 45 s. Comparing with the number already sounded
        // plays each once per wait, although the condition stays true on later frames.
        const int buzinadasDevidas = espera >= kLimite * 0.75f ? 2 : espera >= kLimite * 0.5f ? 1 : 0;
        if (buzinadasDevidas > buzinadas_) {
            buzinadas_ = buzinadasDevidas;
            if (AudioSource* s = buzina.get()) s->play();
        }
        if (espera >= kLimite) {
            sc_GameCtrl::Termina(world(), sc_GameCtrl::CausaFim::Paciencia);
            if (world().tracing()) {
                GameObject* botao = transform().parent();
                const std::string nome = botao ? botao->name() : gameObject()->name();
                world().trace("patience", {{"op", "expired"}, {"object", nome}});
            }
        }
    }
    if (SpriteRenderer* m = medidor.get()) {
        const float f = fracao();
        const bool mostra = GlobalVar::timerOn && f >= 1.0f / 3.0f;
        m->setEnabled(mostra);
        if (mostra) {
            // At a wait of 45 s f is 0.75, so a meter 3.0 wide is drawn 2.25 wide and turns red.
            m->size = Vec2(tamanhoMedidor.x * f, tamanhoMedidor.y);
            m->color = f >= 0.75f ? Color::red() : Color::yellow();
        }
    }
}
