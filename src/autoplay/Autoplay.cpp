#include "autoplay/Autoplay.h"

#include "autoplay/sc_JogadorAutomatico.h"
#include "core/GlobalVar.h"
#include "platform/World.h"

namespace {

void poeJogador(World& w) { w.createObject("JogadorAutomatico")->addComponent<sc_JogadorAutomatico>(); }

}  // namespace

void iniciaAutoplay(World& w) {
    sc_JogadorAutomatico::ativo = true;
    sc_JogadorAutomatico::partidas.clear();
    sc_JogadorAutomatico::toques = 0;
    // A Challenge level entered directly keeps the bot in Challenge; otherwise it plays Survival.
    const bool desafio = w.sceneName().rfind("Cidade", 0) == 0 && GlobalVar::gameMode == 0;
    sc_JogadorAutomatico::modoDesejado = desafio ? 0 : 1;
    // After whatever the runner already adds to every scene.
    std::function<void(World&)> antes = w.sceneLoadedHook();
    w.setSceneLoadedHook([antes](World& world) {
        if (antes) antes(world);
        poeJogador(world);
    });
    poeJogador(w);
}

bool autoplayAtivo() { return sc_JogadorAutomatico::ativo; }

nlohmann::json autoplayStats() {
    nlohmann::json jogos = nlohmann::json::array();
    for (const auto& p : sc_JogadorAutomatico::partidas) {
        jogos.push_back({{"scene", p.cena},
                         {"city", p.cidade},
                         {"mode", p.modo == 1 ? "survival" : "challenge"},
                         {"level", p.nivel},
                         {"seconds", std::round(p.duracao * 1000.0) / 1000.0},
                         {"score", p.score},
                         {"won", p.venceu},
                         {"ended", p.terminou}});
    }
    return {{"taps", sc_JogadorAutomatico::toques}, {"games", jogos}};
}
