#include "autoplay/sc_JogadorAutomatico.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/GlobalVar.h"
#include "core/sc_GameCtrl.h"
#include "core/sc_TimeBar.h"
#include "devices/sc_CancelaCtrl.h"
#include "frontend/sc_MenuCtrl.h"

namespace {

// How the bot judges distances and times (world units, seconds).
constexpr float kDentro = 2.2f;          // a body this close to a junction's box is in it
constexpr float kSaida = 7.0f;          // a body this close to a junction it left still holds it
constexpr float kBarraTransbordo = 25.0f;  // the urgency of a queue that reaches the last junction
constexpr float kMeioTrilho = 4.5f;     // a vehicle this close to the track is on it
constexpr float kAlcance = 48.0f;        // how far up a street the bot looks
constexpr float kLargura = 3.5f;         // half width of a lane's corridor
constexpr float kPassouParada = -1.0f;   // a body this far before the stop zone can still stop
constexpr float kHorizonteLivre = 6.5f;  // seconds of warning a street without a light gives
constexpr double kVerdeMaximo = 7.0;
constexpr double kVerdeMinimo = 2.0;   // a green is not taken back sooner, but for a street without a light
constexpr double kEsperaPortao = 6.0;  // waiting this long at a junction closes the light upstream     // green for one approach while others wait
constexpr double kIntervaloToque = 0.25; // the same button is not tapped again sooner
constexpr int kGrupoLivre = -100;        // approach groups without a light: kGrupoLivre - sector

Vec3 plano(Vec3 v) {
    v.y = 0;
    return v;
}

float comprimento(const Vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

Vec3 unitario(const Vec3& v) {
    const float l = comprimento(v);
    return l > 1e-5f ? Vec3(v.x / l, 0, v.z / l) : Vec3(0, 0, 1);
}

float produto(const Vec3& a, const Vec3& b) { return a.x * b.x + a.z * b.z; }
float cruzado(const Vec3& a, const Vec3& b) { return a.x * b.z - a.z * b.x; }

// One of eight compass sectors of a heading: the group of a street without a light.
int setor(const Vec3& rumo) {
    const float a = std::atan2(rumo.z, rumo.x);
    int s = static_cast<int>(std::lround(a / (3.14159265f / 4.0f)));
    return ((s % 8) + 8) % 8;
}

uint64_t chave(const GameObject* o) {
    return (static_cast<uint64_t>(o->handle().index) << 32) | o->handle().generation;
}

bool ehCena(const std::string& nome) { return nome.rfind("Cidade", 0) == 0; }

}  // namespace

void sc_JogadorAutomatico::OnDestroy() {
    if (partida_ >= 0 && partida_ < static_cast<int>(sessao->partidas.size()) && !sessao->partidas[partida_].terminou)
        sessao->partidas[partida_].duracao = world().time() - sessao->partidas[partida_].inicio;
}

void sc_JogadorAutomatico::Update() {
    if (ehCena(world().sceneName()))
        jogaCidade();
    else
        jogaMenus();
}

// ---- taps ----

void sc_JogadorAutomatico::toca(const std::string& nome, int indice) {
    InputEvent e;
    e.kind = InputEvent::Kind::Tap;
    e.target = nome;
    e.targetIndex = indice;
    world().queueInput(e);
    ++sessao->toques;
}

void sc_JogadorAutomatico::botao(const std::string& nome) {
    InputEvent e;
    e.kind = InputEvent::Kind::Button;
    e.target = nome;
    world().queueInput(e);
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
            case sc_MenuCtrl::Principal:
                toca(sessao->modoDesejado == 1 ? "PlacaSurvival" : "PlacaChallenge", 0);
                break;
            case sc_MenuCtrl::Survival:
                if (sessao->modoDesejado == 1) toca("PlacaPlaySurvival", 0);
                else toca("PlacaBackSurvival", 0);
                break;
            case sc_MenuCtrl::Challenge:
                if (sessao->modoDesejado == 0) toca("PlacaPlayChallenge", 0);
                else toca("PlacaBackChallenge", 0);
                break;
            default: {
                InputEvent e;
                e.kind = InputEvent::Kind::Key;
                e.key = Key::Escape;
                w.queueInput(e);
                break;
            }
        }
    } else if (cena == "MenuLevels") {
        // The highest open level: level k is the k-th level button.
        if (agora > 2.5) toca("Farol(Clone)", std::max(0, GlobalVar::nextLevel - 1));
    } else if (cena == "MenuHelp") {
        InputEvent e;
        e.kind = InputEvent::Kind::Key;
        e.key = Key::Escape;
        w.queueInput(e);
    } else {
        // The start-up screen and anything else: a tap on the screen.
        InputEvent e;
        e.kind = InputEvent::Kind::Press;
        w.queueInput(e);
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

void sc_JogadorAutomatico::jogaCidade() {
    World& w = world();
    sc_GameCtrl* ctrl = sc_GameCtrl::doMundo(w);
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
            InputEvent e;  // the game-over prompt asks for a tap
            e.kind = InputEvent::Kind::Press;
            w.queueInput(e);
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

    if (w.structureVersion() != versaoCena_ || w.time() >= proximaVarredura_) levantaCena();
    atualizaVeiculos();
    // The train, while the bell rings: where its track runs.
    trilho_ = false;
    if (sc_CancelaCtrl::tremOn)
        for (GameObject* t : w.findAllWithTag("Trem"))
            if (t->activeInHierarchy()) {
                trilho_ = true;
                posTrem_ = plano(t->transform().position());
                rumoTrem_ = unitario(plano(t->transform().forward()));
            }
    for (int j = 0; j < static_cast<int>(cruzamentos_.size()); ++j) controlaCruzamento(j);
    controlaCancelas();
    usaBonus();
}

// A countdown bar running low gets the time bonus, by a tap on the vehicle's bonus button.
void sc_JogadorAutomatico::usaBonus() {
    World& w = world();
    if (sc_GameCtrl::timeBonus <= 0 || w.time() < proximoBonus_) return;
    for (const auto& [id, v] : veiculos_) {
        if (v.barra > 40 || !v.corpo) continue;
        GameObject* bar = v.corpo->transform().find("BarraTempo");
        auto* tb = bar ? bar->getComponent<sc_TimeBar>() : nullptr;
        GameObject* bt = v.corpo->transform().find("BtBonus");
        if (!tb || tb->stopTimer || !bt || !bt->activeInHierarchy()) continue;
        int indice = 0;
        for (GameObject* o : w.objects()) {
            if (o == bt) break;
            if (o->name() == "BtBonus" && o->activeInHierarchy() && !o->destroyPending()) ++indice;
        }
        toca("BtBonus", indice);
        proximoBonus_ = w.time() + 1.0;
        return;
    }
}

// What is on the board: the junctions, the buttons with their stop zones, their directions.
void sc_JogadorAutomatico::levantaCena() {
    World& w = world();
    versaoCena_ = w.structureVersion();
    proximaVarredura_ = w.time() + 1.0;

    std::vector<Cruzamento> cruzamentos;
    for (GameObject* o : w.findAllWithTag("AreaDeColisao")) {
        if (!o->activeInHierarchy()) continue;
        Collider* c = o->getComponent<Collider>();
        if (!c) continue;
        Cruzamento j;
        j.area = c;
        j.centro = plano(c->worldCenter());
        // Keep the phase of a junction that was already there.
        for (const Cruzamento& velho : cruzamentos_)
            if (velho.area == c) {
                j.verde = velho.verde;
                j.verdeDesde = velho.verdeDesde;
                j.ultimoVerde = velho.ultimoVerde;
                j.esperaDesde = velho.esperaDesde;
            }
        cruzamentos.push_back(j);
    }

    std::vector<Dispositivo> dispositivos;
    std::map<std::string, int> vistos;
    for (GameObject* o : w.objects()) {
        if (!o->activeInHierarchy() || o->destroyPending()) continue;
        const int indice = vistos[o->name()]++;
        GameObject* bloqueio = o->transform().find("Bloqueio");
        if (!bloqueio || !o->getComponent<Collider>()) continue;
        Collider* zona = bloqueio->getComponent<Collider>();
        if (!zona) continue;
        Dispositivo d;
        d.botao = o;
        d.handle = o->handle();
        d.nome = o->name();
        d.indice = indice;
        d.grupo = static_cast<int>(o->handle().index);
        d.parada = plano(zona->worldCenter());
        d.cancela = d.nome.rfind("BotaoCancela", 0) == 0;
        for (const Dispositivo& velho : dispositivos_)
            if (velho.handle == d.handle) {
                d.ultimoToque = velho.ultimoToque;
                d.abertoPedido = velho.abertoPedido;
            }
        if (!d.cancela) {
            float melhor = 30.0f * 30.0f;
            for (int j = 0; j < static_cast<int>(cruzamentos.size()); ++j) {
                const float d2 = cruzamentos[j].area->distanceSquared(zona->worldCenter());
                if (d2 < melhor) {
                    melhor = d2;
                    d.cruzamento = j;
                }
            }
            if (d.cruzamento >= 0) d.direcao = unitario(cruzamentos[d.cruzamento].centro - d.parada);
        }
        dispositivos.push_back(d);
    }
    cruzamentos_ = std::move(cruzamentos);
    dispositivos_ = std::move(dispositivos);
}

void sc_JogadorAutomatico::atualizaVeiculos() {
    World& w = world();
    const double agora = w.time();
    const float dt = w.deltaTime();
    for (GameObject* o : w.findAllWithTag("Veiculo")) {
        if (!o->activeInHierarchy() || o->destroyPending()) continue;
        const Vec3 pos = plano(o->transform().position());
        auto [it, novo] = veiculos_.try_emplace(chave(o));
        Veiculo& v = it->second;
        if (novo) {
            v.pos = pos;
            v.rumo = unitario(plano(o->transform().forward()));
        } else if (dt > 0) {
            const Vec3 passo = pos - v.pos;
            const float l = comprimento(passo);
            v.velocidade = l / dt;
            if (l > 1e-3f) v.rumo = unitario(passo);
            v.pos = pos;
        }
        v.visto = agora;
        v.corpo = o;
        // An emergency vehicle carries its countdown bar; its length is the time left.
        v.barra = 1000;
        if (GameObject* barra = o->transform().find("BarraTempo"); barra && barra->activeInHierarchy())
            if (auto* tb = barra->getComponent<sc_TimeBar>()) v.barra = static_cast<float>(tb->atualTime);
    }
    for (auto it = veiculos_.begin(); it != veiculos_.end();)
        it = it->second.visto < agora ? veiculos_.erase(it) : std::next(it);
}

bool sc_JogadorAutomatico::aberto(const Dispositivo& d) const {
    // The button's lamp: green while open, red while closed.
    if (!world().isAlive(d.handle)) return true;
    GameObject* farol = d.botao->transform().find("Farol");
    if (farol)
        if (auto* r = farol->getComponent<MeshRenderer>(); r && !r->materials.empty()) {
            const Color c = r->materials[0].getColor("_EmissionColor");
            return c.g > c.r;
        }
    return d.abertoPedido;
}

void sc_JogadorAutomatico::quer(Dispositivo& d, bool abrir) {
    d.abertoPedido = abrir;
    if (aberto(d) == abrir) return;
    const double agora = world().time();
    if (agora - d.ultimoToque < kIntervaloToque) return;
    d.ultimoToque = agora;
    toca(d.nome, d.indice);
}

void sc_JogadorAutomatico::controlaCruzamento(int jIndex) {
    Cruzamento& j = cruzamentos_[jIndex];
    const double agora = world().time();

    // Per approach group: vehicles that will be in the junction whatever the lights do, and
    // vehicles waiting (or able to wait) at a light.
    std::map<int, bool> comprometido;
    std::map<int, bool> demanda;
    std::map<int, float> ameacaLivre;  // uncontrolled group -> the earliest arrival
    std::map<int, float> urgente;      // group -> the shortest countdown bar waiting in it

    for (auto& [id, v] : veiculos_) {
        const float d2 = j.area->distanceSquared(v.pos);
        const bool dentro = d2 < kDentro * kDentro;
        const Vec3 r = j.centro - v.pos;
        const float dist = comprimento(r);
        const bool vindo = !dentro && dist < kAlcance && dist > 1e-3f && produto(v.rumo, r) / dist > 0.85f &&
                           std::fabs(cruzado(v.rumo, r)) < kLargura + 1.5f;
        if (dentro) {
            auto g = v.grupo.find(jIndex);
            const int grupo = g != v.grupo.end() ? g->second : kGrupoLivre - setor(v.rumo);
            v.grupo[jIndex] = grupo;
            comprometido[grupo] = true;
            continue;
        }
        if (!vindo) {
            // One that has just come out still holds the exit: a car let in now would wait
            // behind it inside the junction.
            auto g = v.grupo.find(jIndex);
            if (g != v.grupo.end() && d2 < kSaida * kSaida) comprometido[g->second] = true;
            continue;
        }
        int grupo = kGrupoLivre - setor(v.rumo);
        bool podeParar = false;
        float urgencia = 1000;
        for (const Dispositivo& d : dispositivos_) {
            if (d.cruzamento != jIndex || produto(d.direcao, v.rumo) < 0.8f) continue;
            const Vec3 rel = v.pos - d.parada;
            if (std::fabs(cruzado(d.direcao, rel)) > kLargura) continue;
            const float s = produto(rel, d.direcao);
            if (s < -kAlcance) continue;
            grupo = d.grupo;
            urgencia = std::min(urgencia, v.barra);
            // A body standing in the zone of a closed light stays there while it is closed.
            podeParar = s < kPassouParada || (v.velocidade < 0.5f && s < 1.0f && !aberto(d));
            break;
        }
        if (grupo < 0) {
            // No light's lane: a vehicle still turning out of another junction keeps the group
            // it had here, else it counts once it drives straight at this junction.
            auto g = v.grupo.find(jIndex);
            if (g != v.grupo.end() && g->second >= 0) {
                comprometido[g->second] = true;
                continue;
            }
            const float a = static_cast<float>(setor(v.rumo)) * (3.14159265f / 4.0f);
            if (produto(v.rumo, Vec3(std::cos(a), 0, std::sin(a))) < 0.985f) continue;
        }
        v.grupo[jIndex] = grupo;
        if (grupo >= 0) {
            if (podeParar) {
                demanda[grupo] = true;
                // A queue standing back into the junction behind it blocks that junction: it
                // goes first, as an emergency vehicle would.
                // A train is coming and this one waits on the track: its light goes green first.
                if (trilho_ && std::fabs(cruzado(rumoTrem_, v.pos - posTrem_)) < kMeioTrilho)
                    urgencia = std::min(urgencia, 1.0f);
                if (v.velocidade < 0.5f)
                    for (int k = 0; k < static_cast<int>(cruzamentos_.size()); ++k)
                        if (k != jIndex && cruzamentos_[k].area->distanceSquared(v.pos) < kSaida * kSaida)
                            urgencia = std::min(urgencia, kBarraTransbordo);
                if (urgencia < 1000) {
                    auto [it, novo] = urgente.try_emplace(grupo, urgencia);
                    if (!novo) it->second = std::min(it->second, urgencia);
                }
            } else {
                comprometido[grupo] = true;
            }
        } else {
            const float borda = std::sqrt(std::max(0.0f, d2));
            const float eta = borda / std::max(v.velocidade, 3.0f);
            if (eta < kHorizonteLivre) {
                comprometido[grupo] = true;
                auto [it, novo] = ameacaLivre.try_emplace(grupo, eta);
                if (!novo) it->second = std::min(it->second, eta);
            }
        }
    }

    auto outrosComprometidos = [&](int grupo) {
        for (const auto& [g, c] : comprometido)
            if (c && g != grupo) return true;
        return false;
    };
    for (auto it = j.esperaDesde.begin(); it != j.esperaDesde.end();)
        it = demanda.count(it->first) ? std::next(it) : j.esperaDesde.erase(it);
    for (const auto& [g, _] : demanda) j.esperaDesde.try_emplace(g, agora);

    // The phase: the green approach keeps green until a street without a light needs the
    // junction, or it has had its turn while another approach waits, or it has nobody left. An
    // emergency vehicle's approach goes first, the one with the least time left first of all.
    auto maisUrgente = [&](int excluido) {
        int melhor = -1;
        float barra = 1000;
        for (const auto& [g, b] : urgente)
            if (g != excluido && b < barra) {
                melhor = g;
                barra = b;
            }
        return melhor;
    };
    // A street without a light that never leaves a gap starves the approaches that yield to it.
    // Its traffic comes through a light further up the street: hold that light red until the
    // waiting approach has had its turn.
    bool fome = false;
    for (const auto& [g, t] : j.esperaDesde)
        if (urgente.count(g) || agora - t > kEsperaPortao) fome = true;
    if (fome)
        for (const auto& [g, eta] : ameacaLivre) {
            const float a = static_cast<float>(kGrupoLivre - g) * (3.14159265f / 4.0f);
            const Vec3 rumo(std::cos(a), 0, std::sin(a));
            for (const Dispositivo& d : dispositivos_) {
                if (d.cancela || d.cruzamento == jIndex || d.cruzamento < 0 || produto(d.direcao, rumo) < 0.9f) continue;
                const Vec3 rel = j.centro - d.parada;
                if (produto(rel, rumo) > 0 && std::fabs(cruzado(rumo, rel)) < kLargura) portoes_[d.grupo] = agora + 0.5;
            }
        }
    auto fechado = [&](int g) {
        auto it = portoes_.find(g);
        return it != portoes_.end() && it->second > agora;
    };
    for (auto it = j.esperaDesde.begin(); it != j.esperaDesde.end();)
        it = fechado(it->first) ? j.esperaDesde.erase(it) : std::next(it);
    for (auto it = urgente.begin(); it != urgente.end();)
        it = fechado(it->first) ? urgente.erase(it) : std::next(it);
    if (j.verde != -1 && fechado(j.verde)) {
        j.ultimoVerde = j.verde;
        j.verde = -1;
    }

    if (j.verde != -1) {
        bool outroEspera = false;
        for (const auto& [g, _] : demanda)
            if (g != j.verde) outroEspera = true;
        const bool livreVem = !ameacaLivre.empty();
        const bool urgenteAqui = urgente.count(j.verde) != 0;
        const int urgenteOutro = maisUrgente(j.verde);
        const bool firme = agora - j.verdeDesde < kVerdeMinimo;
        const bool vez = agora - j.verdeDesde > kVerdeMaximo && outroEspera && !urgenteAqui;
        const bool vazio = !firme && !demanda.count(j.verde) && outroEspera;
        const bool cede = !firme && urgenteOutro != -1 && (!urgenteAqui || urgente[urgenteOutro] < urgente[j.verde] - 10);
        if (livreVem || vez || vazio || cede) {
            j.ultimoVerde = j.verde;
            j.verde = -1;
        }
    }
    if (j.verde == -1) {
        // The approach that needs it most, once nobody else is in or about to be; the approach
        // that has just had its turn comes last.
        int melhor = maisUrgente(-1);
        if (melhor == -1) {
            double desde = 0;
            for (const auto& [g, t] : j.esperaDesde) {
                const bool preferido = melhor == -1 || (g != j.ultimoVerde && (melhor == j.ultimoVerde || t < desde));
                if (preferido) {
                    melhor = g;
                    desde = t;
                }
            }
        }
        if (melhor != -1 && !outrosComprometidos(melhor) && ameacaLivre.empty()) {
            j.verde = melhor;
            j.verdeDesde = agora;
        }
    }
    // GW_AUTOPLAY_DEBUG=1 prints every junction's view once a second of frames, on stderr.
    static const bool depura = std::getenv("GW_AUTOPLAY_DEBUG") != nullptr;
    if (depura && world().frameCount() % 60 == 0) {
        std::fprintf(stderr, "t=%.1f J%d verde=%d fome=%d", agora, jIndex, j.verde, fome ? 1 : 0);
        for (const auto& [g, c] : comprometido) std::fprintf(stderr, " C%d", g);
        for (const auto& [g, c] : demanda) std::fprintf(stderr, " D%d", g);
        for (const auto& [g, c] : ameacaLivre) std::fprintf(stderr, " L%d:%.1f", g, c);
        std::fprintf(stderr, "\n");
        for (auto& [id, v] : veiculos_)
            if (v.grupo.count(jIndex) || comprimento(v.pos - j.centro) < 14)
                std::fprintf(stderr, "   v%llu (%.1f,%.1f) rumo(%.2f,%.2f) vel %.2f g%d barra %.0f\n", (unsigned long long)(id >> 32),
                             v.pos.x, v.pos.z, v.rumo.x, v.rumo.z, v.velocidade, v.grupo.count(jIndex) ? v.grupo[jIndex] : 9999, v.barra);
    }
    for (Dispositivo& d : dispositivos_) {
        if (d.cruzamento != jIndex || !world().isAlive(d.handle)) continue;
        quer(d, d.grupo == j.verde);
    }
}

// The level crossing: down while the bell rings, up once the train has gone.
void sc_JogadorAutomatico::controlaCancelas() {
    for (Dispositivo& d : dispositivos_) {
        if (!d.cancela || !world().isAlive(d.handle)) continue;
        quer(d, !sc_CancelaCtrl::tremOn);
    }
}
