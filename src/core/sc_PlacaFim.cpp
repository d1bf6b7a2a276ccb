#include "core/sc_PlacaFim.h"

#include <algorithm>
#include <string>

#include "core/GlobalVar.h"
#include "core/LevelCatalogue.h"
#include "core/sc_GameCtrl.h"
#include "core/sc_ReplayCtrl.h"
#include "platform/Render.h"
#include "platform/World.h"

namespace {
void escreve(GameObject* placa, const char* caminho, const std::string& texto) {
    if (GameObject* o = placa->transform().find(caminho))
        if (auto* t = o->getComponent<UiText>()) t->text = texto;
}
}  // namespace

void sc_PlacaFim::Awake() {
    const bool pt = GlobalVar::portugues();
    const sc_GameCtrl* ctrl = getComponentInParent<sc_GameCtrl>();
    const int emergencias = std::max(0, sc_GameCtrl::emergencyScore);
    // An emergency vehicle counts twice in score: the cars are what is left.
    const int carros = std::max(0, sc_GameCtrl::score - 2 * emergencias);
    const int pontos = ctrl && ctrl->scoreFinal() >= 0 ? ctrl->scoreFinal() : sc_GameCtrl::score + emergencias;
    const int anterior = ctrl ? ctrl->recordeAnterior() : 0;
    const int recorde = std::max(anterior, pontos);

    GameObject* placa = gameObject();
    escreve(placa, "Causa", sc_GameCtrl::textoCausa(sc_GameCtrl::causaFim, pt));
    escreve(placa, "TxtPontos", pt ? "Pontos" : "Score");
    escreve(placa, "Pontos", std::to_string(pontos));
    escreve(placa, "TxtRecorde", pt ? "Recorde" : "Record");
    escreve(placa, "Recorde", std::to_string(recorde));
    escreve(placa, "TxtCarros", pt ? "Carros que passaram" : "Cars through");
    escreve(placa, "Carros", std::to_string(carros));
    escreve(placa, "TxtEmergencias", pt ? "Emergências atendidas" : "Emergency vehicles through");
    escreve(placa, "Emergencias", std::to_string(emergencias));
    const bool novo = pontos > anterior && pontos > 0;
    escreve(placa, "NovoRecorde", novo ? (pt ? "Novo recorde!" : "New record!") : "");
    if (GameObject* o = placa->transform().find("NovoRecorde")) o->setActive(novo);
    escreve(placa, "BtRetry/TextRetry", pt ? "Tentar de novo" : "Retry");
    escreve(placa, "BtMenu/TextMenu", "Menu");
    escreve(placa, "BtReplay/TextReplay", "Replay");
    // A game that was not recorded from its first frame cannot be shown again.
    if (GameObject* o = placa->transform().find("BtReplay")) o->setActive(sc_ReplayCtrl::gravando());
}

void sc_PlacaFim::Replay() { sc_ReplayCtrl::PressReplay(world()); }

void sc_PlacaFim::Retry() {
    // The level's goals are set again, as its level button sets them; a Survival game keeps its
    // city. Either way the game starts afresh in the scene it was played in.
    if (GlobalVar::gameMode == 0 && LevelCatalogue::row(GlobalVar::levelNum))
        LevelCatalogue::Objetivos(GlobalVar::levelNum);
    const std::string cena = LevelCatalogue::cenaDaCidade(GlobalVar::numCidadeAtual);
    world().loadScene(cena.empty() ? world().sceneName() : cena);
}

void sc_PlacaFim::Menu() { world().loadScene("Menu01"); }
