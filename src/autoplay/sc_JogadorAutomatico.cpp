#include "autoplay/sc_JogadorAutomatico.h"

#include <algorithm>
#include <cmath>

#include "core/GlobalVar.h"
#include "core/sc_GameCtrl.h"
#include "core/sc_ReplayCtrl.h"
#include "core/sc_TimeBar.h"
#include "devices/sc_CancelaCtrl.h"
#include "frontend/sc_MenuCtrl.h"
#include "platform/World.h"

namespace {

constexpr double kIntervaloToque = 0.25;  // the same button is not tapped again sooner

bool ehCena(const std::string& nome) { return nome.rfind("Cidade", 0) == 0; }

}  // namespace

void sc_JogadorAutomatico::OnDestroy() {
    if (partida_ >= 0 && partida_ < static_cast<int>(sessao->partidas.size()) && !sessao->partidas[partida_].terminou)
        sessao->partidas[partida_].duracao = world().time() - sessao->partidas[partida_].inicio;
}

void sc_JogadorAutomatico::Update() {
    // A game played again takes its taps from the replay.
    if (sc_ReplayCtrl::assistindo) return;
    if (ehCena(world().sceneName())) jogaCidade();
    else jogaMenus();
}

// ---- taps ----

void sc_JogadorAutomatico::toca(const std::string& nome, int indice) {
    world().queueInput(InputEvent::tapOn(nome, indice));
    ++sessao->toques;
}

void sc_JogadorAutomatico::botao(const std::string& nome) {
    world().queueInput(InputEvent::buttonOn(nome));
    ++sessao->toques;
}

// ---- menus: the way back into a game ----

void sc_JogadorAutomatico::jogaMenus() {
    World& w = world();
    const double agora = w.unscaledTime();
    if (agora < proximoMenu_) return;
    proximoMenu_ = agora + 1.0;
    const std::string& cena = w.sceneName();
    if (cena == "Menu01") {
        switch (sc_MenuCtrl::menuAtual) {
            case sc_MenuCtrl::Principal: toca(sessao->modoDesejado == 1 ? "PlacaSurvival" : "PlacaChallenge", 0); break;
            case sc_MenuCtrl::Survival:
                if (sessao->modoDesejado == 1) toca("PlacaPlaySurvival", 0);
                else toca("PlacaBackSurvival", 0);
                break;
            case sc_MenuCtrl::Challenge:
                if (sessao->modoDesejado == 0) toca("PlacaPlayChallenge", 0);
                else toca("PlacaBackChallenge", 0);
                break;
            default: w.queueInput(InputEvent::keyDown(Key::Escape)); break;
        }
    } else if (cena == "MenuLevels") {
        // The highest open level: level k is the k-th level button.
        if (agora > 2.5) toca("Farol(Clone)", std::max(0, GlobalVar::nextLevel - 1));
    } else if (cena == "MenuHelp") {
        w.queueInput(InputEvent::keyDown(Key::Escape));
    } else {
        // The start-up screen and anything else: a tap on the screen.
        w.queueInput(InputEvent::pressAt());
        ++sessao->toques;
    }
}

// ---- a city game ----

void sc_JogadorAutomatico::fimDaPartida(bool venceu) {
    if (partida_ < 0) return;
    Partida& p = sessao->partidas[partida_];
    if (p.terminou) return;
    p.terminou = true;
    p.venceu = venceu;
    p.duracao = world().time() - p.inicio;
    p.score = sc_GameCtrl::score + sc_GameCtrl::emergencyScore;
}

sc_GameCtrl* sc_JogadorAutomatico::controle() {
    const World& w = world();
    const bool valido = ctrl_ && w.isAlive(ctrlHandle_) && !ctrl_->gameObject()->destroyPending() &&
                        ctrl_->gameObject()->activeInHierarchy() && ctrl_->enabled();
    if (!valido || versaoCtrl_ != w.structureVersion()) {
        ctrl_ = sc_GameCtrl::doMundo(w);
        ctrlHandle_ = ctrl_ ? ctrl_->gameObject()->handle() : ObjectHandle{};
        versaoCtrl_ = w.structureVersion();
    }
    return ctrl_;
}

void sc_JogadorAutomatico::jogaCidade() {
    World& w = world();
    sc_GameCtrl* ctrl = controle();
    if (partida_ < 0) {
        Partida p;
        p.cena = w.sceneName();
        p.cidade = GlobalVar::numCidadeAtual;
        p.modo = GlobalVar::gameMode;
        p.nivel = GlobalVar::gameMode == 0 ? GlobalVar::levelNum : 0;
        p.inicio = w.time();
        sessao->partidas.push_back(p);
        partida_ = static_cast<int>(sessao->partidas.size()) - 1;
    }
    Partida& p = sessao->partidas[partida_];
    if (!p.terminou) {
        p.duracao = w.time() - p.inicio;
        p.score = sc_GameCtrl::score + sc_GameCtrl::emergencyScore;
    }

    const double agora = w.unscaledTime();
    if (sc_GameCtrl::gameOver || (ctrl && ctrl->gameWin)) {
        fimDaPartida(ctrl && ctrl->gameWin);
        if (agora < proximoMenu_) return;
        proximoMenu_ = agora + 1.0;
        if (ctrl && ctrl->gameWin) {
            // The win sign: on to the next level, or back to the menus for another Survival game.
            if (w.find("BtNext")) botao(sessao->modoDesejado == 0 ? "BtNext" : "BtBack");
        } else if (sc_GameCtrl::killAudio) {
            w.queueInput(InputEvent::pressAt());  // the game-over prompt asks for a tap
            ++sessao->toques;
        }
        return;
    }
    if (GlobalVar::pausaOn) {
        // The goal sign of a Challenge level waits for "Continue".
        if (agora >= proximoMenu_ && w.find("BtContinue")) {
            proximoMenu_ = agora + 0.5;
            botao("BtContinue");
        }
        return;
    }

    levantamento_.atualiza(w);
    for (int j = 0; j < static_cast<int>(levantamento_.quadro.cruzamentos.size()); ++j) controlaCruzamento(j);
    controlaCancelas();
    usaBonus();
}

// A countdown bar running low gets the time bonus, by a tap on the vehicle's bonus button.
void sc_JogadorAutomatico::usaBonus() {
    World& w = world();
    if (sc_GameCtrl::timeBonus <= 0 || w.time() < proximoBonus_) return;
    // Of two bars running low at once, the bonus goes first to the vehicle whose body has the
    // lower slot in the world: the choice the bot has always made, which seeded games rely on.
    auto vaga = [](const GameObject* o) {
        return (static_cast<uint64_t>(o->handle().index) << 32) | o->handle().generation;
    };
    GameObject* bt = nullptr;
    uint64_t primeira = 0;
    for (size_t i = 0; i < levantamento_.quadro.veiculos.size(); ++i) {
        GameObject* corpo = levantamento_.corpos[i].objeto;
        if (levantamento_.quadro.veiculos[i].barra > 40 || !corpo) continue;
        GameObject* bar = corpo->transform().find("BarraTempo");
        auto* tb = bar ? bar->getComponent<sc_TimeBar>() : nullptr;
        GameObject* botao = corpo->transform().find("BtBonus");
        if (!tb || tb->stopTimer || !botao || !botao->activeInHierarchy()) continue;
        if (!bt || vaga(corpo) < primeira) {
            bt = botao;
            primeira = vaga(corpo);
        }
    }
    if (!bt) return;
    int indice = 0;
    for (GameObject* o : w.objects()) {
        if (o == bt) break;
        if (o->name() == "BtBonus" && o->activeInHierarchy() && !o->destroyPending()) ++indice;
    }
    toca("BtBonus", indice);
    proximoBonus_ = w.time() + 1.0;
}

void sc_JogadorAutomatico::quer(size_t luz, bool abrir) {
    Levantamento::Botao& b = levantamento_.botoes[luz];
    b.abertoPedido = abrir;
    // The lamp as the survey read it this frame (the bot's taps wait in the input queue); a
    // button without a lamp shows what is asked.
    if ((b.lampada ? levantamento_.quadro.luzes[luz].aberta : abrir) == abrir) return;
    const double agora = world().time();
    if (agora - b.ultimoToque < kIntervaloToque) return;
    b.ultimoToque = agora;
    toca(b.nome, b.indice);
}

// The junction's lights to the phase its policy wants.
void sc_JogadorAutomatico::controlaCruzamento(int j) {
    politica::Quadro& q = levantamento_.quadro;
    politica::decideCruzamento(q, j, world().time(), visao_);
    if (sessao->rastreiaCruzamentos && world().frameCount() % 60 == 0) rastreiaCruzamento(j, visao_);
    const int verde = q.cruzamentos[j].verde;
    for (size_t i = 0; i < q.luzes.size(); ++i) {
        if (q.luzes[i].cruzamento != j || !world().isAlive(levantamento_.botoes[i].handle)) continue;
        quer(i, q.luzes[i].grupo == verde);
    }
}

// What the policy weighed at a junction, once a second of frames: the "bot" trace event.
void sc_JogadorAutomatico::rastreiaCruzamento(int j, const politica::Visao& visao) {
    using nlohmann::json;
    const politica::Quadro& q = levantamento_.quadro;
    const politica::Cruzamento& c = q.cruzamentos[j];
    json comprometidos = json::array(), esperando = json::array(), livres = json::object();
    for (const auto& [g, sim] : visao.comprometido)
        if (sim) comprometidos.push_back(g);
    for (const auto& [g, sim] : visao.demanda)
        if (sim) esperando.push_back(g);
    for (const auto& [g, eta] : visao.ameacaLivre) livres[std::to_string(g)] = std::round(eta * 10.0f) / 10.0;
    json veiculos = json::array();
    for (const politica::Veiculo& v : q.veiculos) {
        const auto g = v.grupo.find(j);
        if (g == v.grupo.end() && politica::comprimento(v.pos - c.centro) >= 14) continue;
        veiculos.push_back({{"id", v.id},
                            {"x", std::round(v.pos.x * 10.0f) / 10.0},
                            {"z", std::round(v.pos.z * 10.0f) / 10.0},
                            {"speed", std::round(v.velocidade * 100.0f) / 100.0},
                            {"group", g != v.grupo.end() ? json(g->second) : json()},
                            {"bar", v.barra}});
    }
    world().trace("bot", {{"junction", j},
                          {"green", c.verde},
                          {"starved", visao.fome},
                          {"committed", comprometidos},
                          {"waiting", esperando},
                          {"free", livres},
                          {"vehicles", veiculos}});
}

// The level crossing: down while the bell rings, up once the train has gone.
void sc_JogadorAutomatico::controlaCancelas() {
    const politica::Quadro& q = levantamento_.quadro;
    for (size_t i = 0; i < q.luzes.size(); ++i) {
        if (!q.luzes[i].cancela || !world().isAlive(levantamento_.botoes[i].handle)) continue;
        quer(i, !sc_CancelaCtrl::tremOn);
    }
}
