#include "autoplay/Autoplay.h"

#include <cmath>

#include "autoplay/sc_JogadorAutomatico.h"
#include "core/GlobalVar.h"
#include "core/sc_ReplayCtrl.h"
#include "platform/World.h"

namespace {

void poeJogador(World& w, const std::shared_ptr<SessaoAutoplay>& sessao) {
    w.createObject("JogadorAutomatico")->addComponent<sc_JogadorAutomatico>()->sessao = sessao;
}

}  // namespace

std::shared_ptr<SessaoAutoplay> iniciaAutoplay(World& w, bool rastreiaCruzamentos) {
    auto sessao = std::make_shared<SessaoAutoplay>();
    sessao->rastreiaCruzamentos = rastreiaCruzamentos;
    // A Challenge level entered directly keeps the bot in Challenge; otherwise it plays Survival.
    const bool desafio = w.sceneName().rfind("Cidade", 0) == 0 && GlobalVar::gameMode == 0;
    sessao->modoDesejado = desafio ? 0 : 1;
    // The bot knows the game: the first level's lesson is not for it (it is not saved as seen).
    GlobalVar::licaoVista = true;
    sc_ReplayCtrl::EstadoAntesDoPrimeiroQuadro(w);
    // After whatever the runner already adds to every scene.
    std::function<void(World&)> antes = w.sceneLoadedHook();
    w.setSceneLoadedHook([antes, sessao](World& world) {
        if (antes) antes(world);
        poeJogador(world, sessao);
    });
    poeJogador(w, sessao);
    return sessao;
}

nlohmann::json SessaoAutoplay::json() const {
    nlohmann::json jogos = nlohmann::json::array();
    for (const auto& p : partidas) {
        jogos.push_back({{"scene", p.cena},
                         {"city", p.cidade},
                         {"mode", p.modo == 1 ? "survival" : "challenge"},
                         {"level", p.nivel},
                         {"seconds", std::round(p.duracao * 1000.0) / 1000.0},
                         {"score", p.score},
                         {"won", p.venceu},
                         {"ended", p.terminou}});
    }
    return {{"taps", toques}, {"games", jogos}};
}
