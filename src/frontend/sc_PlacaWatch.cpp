/*
 * Offers a stored replay only when its file exists. Update looks for the file when the number from
 * alvo changes, and Mostra shows or hides the sign to match. A tap waits kDelay, then Assiste asks
 * sc_ReplayCtrl to play the file; a refusal becomes one line on the page in the player's language.
 */
#include "frontend/sc_PlacaWatch.h"

#include <sys/stat.h>

#include "core/sc_ReplayCtrl.h"
#include "frontend/sc_Level.h"
#include "frontend/sc_MenuCtrl.h"
#include "platform/Prefs.h"
#include "platform/Render.h"
#include "platform/World.h"

namespace {

// Only a regular file counts: an empty path, a failed stat or a directory gives false.
bool existe(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string textoRecusa(sc_ReplayCtrl::Recusa r, bool pt) {
    using R = sc_ReplayCtrl::Recusa;
    switch (r) {
        case R::OutraVersao:
            return pt ? "Este replay foi gravado por outra versão do Green Wave e não pode ser visto."
                      : "This replay was recorded by another version of Green Wave and cannot be played.";
        case R::Danificado:
            return pt ? "O arquivo deste replay está danificado e não pode ser visto."
                      : "This replay's file is damaged and cannot be played.";
        case R::Ilegivel:
            return pt ? "O arquivo deste replay não pode ser lido." : "This replay's file cannot be read.";
        case R::SemCena:
            return pt ? "A cidade deste replay não está neste jogo." : "This replay's city is not in this game.";
        case R::Nenhuma: break;
    }
    return {};
}

}  // namespace

void sc_PlacaWatch::Awake() {
    // Taken before Mostra can set the scale to zero, since this is the size it restores when a
    // replay is found.
    escala_ = transform().localScale();
    EscreveRotulo("Ver o recorde", "Watch record");
}

int sc_PlacaWatch::alvo() const {
    if (!nivel) return GlobalVar::numCidadeAtual;
    const GameObject* pai = transform().parent();
    const sc_Level* luz = pai ? pai->getComponent<sc_Level>() : nullptr;
    // Without a sc_Level on the parent the answer is 0, which arquivo turns into an empty path,
    // and the sign stays hidden.
    return luz ? luz->farolLevelNum : 0;
}

std::string sc_PlacaWatch::arquivo() const {
    const int n = alvo();
    if (n < 1) return {};
    return nivel ? sc_ReplayCtrl::arquivoNivel(world().prefs(), n) : sc_ReplayCtrl::arquivoCidade(world().prefs(), n);
}

void sc_PlacaWatch::Mostra(bool temReplay) {
    temReplay_ = temReplay;
    // Shrunk to nothing, a sign is neither drawn nor tapped.
    transform().setLocalScale(temReplay ? escala_ : Vec3(0.0f));
}

void sc_PlacaWatch::Update() {
    // The Cities page changes its city under the sign; a record set meanwhile comes with a new page.
    const int agora = alvo();
    // escrito_ starts at -1, outside the city and level numbers, so the first Update looks for the
    // file; later frames touch the disk only after a change.
    if (escrito_ == agora) return;
    escrito_ = agora;
    Mostra(existe(arquivo()));
}

void sc_PlacaWatch::OnMouseDown() {
    // The page test is for the city sign alone; a level sign needs only its replay.
    if (!temReplay_ || (!nivel && !sc_MenuCtrl::Tocavel(*this))) return;
    TocaClick();
    invoke([this] { Assiste(); }, kDelay);
}

void sc_PlacaWatch::Assiste() {
    // The path is worked out again here, so a city changed during the delay is the one played.
    const auto recusa = sc_ReplayCtrl::AssisteArquivo(world(), arquivo(), nivel ? "MenuLevels" : "Menu01");
    if (recusa == sc_ReplayCtrl::Recusa::Nenhuma) return;
    if (GameObject* o = world().find("AvisoReplay"))
        if (auto* t = o->getComponent<UiText>()) t->text = textoRecusa(recusa, GlobalVar::portugues());
}
