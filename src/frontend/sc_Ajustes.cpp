/*
 * Each settings handler changes one value in the shared Ajustes state and calls Guarda, which
 * applies it, saves it and rewrites every text. Resetting progress takes two steps, PedeApagar and
 * ConfirmaApagar, and the confirmation object's active state is the only record that the question
 * is open.
 */
#include "frontend/sc_Ajustes.h"

#include <algorithm>
#include <string>

#include "core/Ajustes.h"
#include "core/GlobalVar.h"
#include "platform/Audio.h"
#include "platform/Prefs.h"
#include "platform/Render.h"
#include "platform/World.h"

namespace {

// Read at each call and not stored, so the texts follow GlobalVar::idioma as it stands.
bool pt() { return GlobalVar::idioma == "pt"; }

std::string simNao(bool v) {
    if (pt()) return v ? "Sim" : "Não";
    return v ? "On" : "Off";
}

}  // namespace

void sc_Ajustes::Awake() {
    // Update takes an active confirmation as an open question, so it must start hidden or the
    // first Escape would not leave the page.
    if (confirmacao) confirmacao->setActive(false);
    Escreve();
}

void sc_Ajustes::Update() {
    if (!world().input().getKeyDown(Key::Escape)) return;
    // The back key closes the question first, then the page.
    if (confirmacao && confirmacao->activeSelf()) ConfirmaApagar(false);
    else Voltar();
}

void sc_Ajustes::Escreve() {
    // Texts that are not set are skipped, so a scene may leave some out.
    auto put = [](Ref<UiText>& t, const std::string& s) {
        if (t) t->text = s;
    };
    put(titulo, pt() ? "Ajustes" : "Settings");
    put(rotuloEfeitos, pt() ? "Efeitos sonoros" : "Sound effects");
    put(rotuloCidade, pt() ? "Som da cidade" : "City sound");
    put(rotuloMudo, pt() ? "Sem som" : "Mute");
    put(rotuloEcra, pt() ? "Ecrã inteiro" : "Full screen");
    put(rotuloIdioma, pt() ? "Idioma" : "Language");
    put(valorEfeitos, std::to_string(Ajustes::volumeEfeitos));
    put(valorCidade, std::to_string(Ajustes::volumeCidade));
    put(valorMudo, simNao(Ajustes::mudo));
    put(valorEcra, simNao(Ajustes::ecraInteiro));
    const char* idiomas[] = {pt() ? "do sistema" : "the system's", "Português", "English"};
    // The clamp keeps a value outside 0 to 2 from reading past the three names; 7 would show as
    // English.
    put(valorIdioma, idiomas[std::clamp(Ajustes::idioma, 0, 2)]);
    put(textoApagar, pt() ? "Apagar o progresso" : "Reset progress");
    put(textoVoltar, pt() ? "Voltar" : "Back");
    put(textoConfirmacao, pt() ? "Apagar recordes e níveis abertos?" : "Forget every record and open level?");
    put(textoSim, pt() ? "Apagar" : "Reset");
    put(textoNao, pt() ? "Cancelar" : "Cancel");
}

void sc_Ajustes::Guarda() {
    // Applied before Escreve, so the texts are written from the state that results.
    Ajustes::Aplica(world());
    Ajustes::Grava(world().prefs());
    Escreve();
}

void sc_Ajustes::Clica() {
    if (click) click->play();
}

void sc_Ajustes::MudaEfeitos(int passo) {
    // Steps stop at both ends: at kVolumeMax a step of 1 changes nothing but is still saved and
    // clicked.
    Ajustes::volumeEfeitos = std::clamp(Ajustes::volumeEfeitos + passo, 0, Ajustes::kVolumeMax);
    Guarda();
    Clica();  // at the new volume, so that the player hears it
}

void sc_Ajustes::MudaCidade(int passo) {
    Ajustes::volumeCidade = std::clamp(Ajustes::volumeCidade + passo, 0, Ajustes::kVolumeMax);
    Guarda();
    Clica();
}

void sc_Ajustes::TrocaMudo() {
    // The click starts under the old mute state; the new one takes effect in Guarda.
    Clica();
    Ajustes::mudo = !Ajustes::mudo;
    Guarda();
}

void sc_Ajustes::TrocaEcra() {
    Clica();
    Ajustes::ecraInteiro = !Ajustes::ecraInteiro;
    Guarda();
}

void sc_Ajustes::TrocaIdioma() {
    Clica();
    // Cycles 0, 1, 2 and back to 0, the order of the names in Escreve.
    Ajustes::idioma = (Ajustes::idioma + 1) % 3;
    Ajustes::idiomaDaExecucao.clear();  // the player's newest choice wins over the command line's
    Guarda();
}

void sc_Ajustes::PedeApagar() {
    Clica();
    // Removes the note of an earlier reset, so that it does not stand beside the new question.
    if (aviso) aviso->text.clear();
    if (confirmacao) confirmacao->setActive(true);
}

void sc_Ajustes::ConfirmaApagar(bool sim) {
    Clica();
    // Either answer closes the question; only a yes goes on to the reset.
    if (confirmacao) confirmacao->setActive(false);
    if (!sim) return;
    Ajustes::ApagaProgresso(world());
    if (aviso) aviso->text = pt() ? "Progresso apagado." : "Progress reset.";
}

void sc_Ajustes::Voltar() {
    Clica();
    world().loadScene("Menu01");
}
