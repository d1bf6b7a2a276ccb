#include "autoplay/PoliticaCruzamento.h"

#include <algorithm>

namespace politica {

static_assert(vagaDoGrupo(kGrupoLivre - 7) == 0 && vagaDoGrupo(kGrupoLivre) == kSetores - 1 &&
              vagaDoGrupo(0) == kSetores);
static_assert(grupoDaVaga(0) == kGrupoLivre - 7 && grupoDaVaga(kSetores - 1) == kGrupoLivre &&
              grupoDaVaga(kSetores + 3) == 3);
static_assert(vagaDoGrupo(-1) == -1 && vagaDoGrupo(kGrupoLivre + 1) == -1 && vagaDoGrupo(kGrupoLivre - kSetores) == -1);

int setor(const Vec3& rumo) {
    const float a = std::atan2(rumo.z, rumo.x);
    int s = static_cast<int>(std::lround(a / (3.14159265f / 4.0f)));
    return ((s % 8) + 8) % 8;
}

namespace {

// The heading a compass sector stands for, worked out once per sector.
[[gnu::always_inline]] inline Vec3 rumoDoSetor(Visao& visao, int setor) {
    auto rumo = [](int s) {
        const float a = static_cast<float>(s) * (3.14159265f / 4.0f);
        return Vec3(std::cos(a), 0, std::sin(a));
    };
    if (setor < 0 || setor >= kSetores) return rumo(setor);
    const unsigned bit = 1u << setor;
    if (!(visao.rumosFeitos & bit)) {
        visao.rumos[static_cast<size_t>(setor)] = rumo(setor);
        visao.rumosFeitos |= bit;
    }
    return visao.rumos[static_cast<size_t>(setor)];
}

}  // namespace

void decideCruzamento(Quadro& q, int jIndex, double agora, Visao& visao) {
    Cruzamento& j = q.cruzamentos[jIndex];
    // Per approach group: vehicles that will be in the junction whatever the lights do, and
    // vehicles waiting (or able to wait) at a light.
    Mapa<int, bool>& comprometido = visao.comprometido;
    Mapa<int, bool>& demanda = visao.demanda;
    Mapa<int, float>& ameacaLivre = visao.ameacaLivre;  // uncontrolled group -> the earliest arrival
    Mapa<int, float>& urgente = visao.urgente;          // group -> the shortest countdown bar waiting in it
    comprometido.clear();
    demanda.clear();
    ameacaLivre.clear();
    urgente.clear();
    visao.fome = false;
    // Room for every group there can be (one per light, one per sector of the streets without),
    // taken once.
    const size_t grupos = q.luzes.size() + 8;
    comprometido.reserve(grupos);
    demanda.reserve(grupos);
    ameacaLivre.reserve(grupos);
    urgente.reserve(grupos);
    j.esperaDesde.reserve(q.luzes.size());
    q.portoes.reserve(q.luzes.size());
    bool impaciente = false;  // a queue at a light here is running out of patience

    // While the vehicles are weighed, each group's tallies go to its slot (vagaDoGrupo), the
    // slots touched listed; a group without a slot goes to the maps straight away.
    std::vector<Visao::Conta>& contas = visao.contas;
    std::vector<int>& tocadas = visao.tocadas;
    int maiorGrupo = -1;
    for (const Luz& d : q.luzes) maiorGrupo = std::max(maiorGrupo, d.grupo);
    if (contas.size() < static_cast<size_t>(kSetores + maiorGrupo + 1)) [[unlikely]] {
        contas.resize(static_cast<size_t>(kSetores + maiorGrupo + 1));
        tocadas.resize(contas.size());
    }
    size_t nTocadas = 0;  // the first of tocadas, which has room for every slot
    auto conta = [&](int grupo) __attribute__((always_inline))->Visao::Conta* {
        const int i = vagaDoGrupo(grupo);
        if (i < 0) return nullptr;
        if (static_cast<size_t>(i) >= contas.size()) [[unlikely]] {
            contas.resize(static_cast<size_t>(i) + 1);
            tocadas.resize(contas.size());
        }
        Visao::Conta& c = contas[static_cast<size_t>(i)];
        if (!c.tocada()) tocadas[nTocadas++] = i;
        return &c;
    };
    // The least of a group's values so far (a countdown bar, an arrival), in its tally slot or,
    // for a group without one, in the map.
    auto guardaMenor = [&](int grupo, float x, bool Visao::Conta::*tem, float Visao::Conta::*menor,
                           Mapa<int, float>& mapa) __attribute__((always_inline)) {
        if (Visao::Conta* c = conta(grupo)) {
            c->*menor = c->*tem ? std::min(c->*menor, x) : x;
            c->*tem = true;
        } else {
            auto [it, novo] = mapa.try_emplace(grupo, x);
            if (!novo) it->second = std::min(it->second, x);
        }
    };
    auto compromete = [&](int grupo) {
        if (Visao::Conta* c = conta(grupo)) c->comprometido = true;
        else comprometido[grupo] = true;
    };

    const size_t nCruzamentos = q.cruzamentos.size();
    for (Veiculo& v : q.veiculos) {
        const float d2 = v.distancia2[jIndex];
        if (d2 < kDentro * kDentro) {
            // In it: the group it came in by, else the sector it drives in.
            auto [g, novo] = v.grupo.try_emplace(jIndex);
            if (novo) g->second = kGrupoLivre - setorDe(v);
            compromete(g->second);
            continue;
        }
        const bool vindo = v.vem.size() == nCruzamentos ? v.vem[jIndex] != 0 : vemPara(v.pos, v.rumo, j.centro);
        if (!vindo) {
            // One that has just come out and is slow still holds the exit: a car let in now
            // would wait behind it inside the junction. One driving off at speed does not.
            if (d2 < kSaida * kSaida && v.velocidade < kSaindoRapido)
                if (auto g = v.grupo.find(jIndex); g != v.grupo.end()) compromete(g->second);
            continue;
        }
        int grupo = kGrupoLivre - setorDe(v);
        bool podeParar = false;
        float urgencia = 1000;
        for (const Luz& d : q.luzes) {
            if (d.cruzamento != jIndex || produto(d.direcao, v.rumo) < 0.8f) continue;
            const Vec3 rel = v.pos - d.parada;
            if (std::fabs(cruzado(d.direcao, rel)) > kLargura) continue;
            const float s = produto(rel, d.direcao);
            if (s < -kAlcance) continue;
            grupo = d.grupo;
            urgencia = std::min(urgencia, v.barra);
            // A queue whose patience runs low is as urgent as a countdown bar with that time left.
            if (d.paciencia > 0) {
                urgencia = std::min(urgencia, (1.0f - d.paciencia) * kPacienciaTotal / kSegundosPorUnidade);
                if (d.paciencia >= kPacienciaApertada) impaciente = true;
            }
            // A body standing in the zone of a closed light stays there while it is closed.
            podeParar = s < kPassouParada || (v.velocidade < 0.5f && s < 1.0f && !d.aberta);
            break;
        }
        if (grupo < 0) {
            // No light's lane: a vehicle still turning out of another junction keeps the group
            // it had here, else it counts once it drives straight at this junction.
            auto g = v.grupo.find(jIndex);
            if (g != v.grupo.end() && g->second >= 0) {
                compromete(g->second);
                continue;
            }
            if (produto(v.rumo, rumoDoSetor(visao, setorDe(v))) < 0.985f) continue;
        }
        v.grupo[jIndex] = grupo;
        if (grupo >= 0) {
            if (podeParar) {
                if (Visao::Conta* c = conta(grupo)) c->demanda = true;
                else demanda[grupo] = true;
                // A train is coming and this one waits on the track: its light goes green first.
                if (q.trem.passa && std::fabs(cruzado(q.trem.rumo, v.pos - q.trem.pos)) < kMeioTrilho)
                    urgencia = std::min(urgencia, 1.0f);
                // A queue standing back into the junction behind it blocks that junction: it
                // goes first, as an emergency vehicle would.
                if (v.velocidade < 0.5f)
                    for (int k = 0; k < static_cast<int>(q.cruzamentos.size()); ++k)
                        if (k != jIndex && v.distancia2[k] < kSaida * kSaida)
                            urgencia = std::min(urgencia, kBarraTransbordo);
                if (urgencia < 1000)
                    guardaMenor(grupo, urgencia, &Visao::Conta::urgente, &Visao::Conta::barra, urgente);
            } else {
                compromete(grupo);
            }
        } else {
            const float borda = std::sqrt(std::max(0.0f, d2));
            const float eta = borda / std::max(v.velocidade, kVelocidadeLivre);
            if (eta < kHorizonteLivre) guardaMenor(grupo, eta, &Visao::Conta::ameaca, &Visao::Conta::eta, ameacaLivre);
        }
    }
    // The tallies into the maps, in the order of their groups.
    for (size_t a = 1; a < nTocadas; ++a)  // a few, mostly in order already
        for (size_t b = a; b > 0 && tocadas[b - 1] > tocadas[b]; --b) std::swap(tocadas[b - 1], tocadas[b]);
    for (size_t t = 0; t < nTocadas; ++t) {
        const int i = tocadas[t];
        Visao::Conta& c = contas[static_cast<size_t>(i)];
        const int g = grupoDaVaga(i);
        if (c.comprometido) comprometido.acrescenta(g, true);
        if (c.demanda) demanda.acrescenta(g, true);
        if (c.ameaca) ameacaLivre.acrescenta(g, c.eta);
        if (c.urgente) urgente.acrescenta(g, c.barra);
        c = Visao::Conta{};
    }

    // A street without a light holds the junction while its next vehicle is near; a queue that
    // is running out of patience takes a tighter gap.
    const float horizonte = impaciente ? kHorizonteApertado : kHorizonteLivre;
    for (auto it = ameacaLivre.begin(); it != ameacaLivre.end();) {
        if (it->second < horizonte) {
            comprometido[it->first] = true;
            ++it;
        } else {
            it = ameacaLivre.erase(it);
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
    bool& fome = visao.fome;
    for (const auto& [g, t] : j.esperaDesde)
        if (urgente.count(g) || agora - t > kEsperaPortao) fome = true;
    if (fome)
        for (const auto& [g, eta] : ameacaLivre) {
            const Vec3 rumo = rumoDoSetor(visao, kGrupoLivre - g);
            for (const Luz& d : q.luzes) {
                if (d.cancela || d.cruzamento == jIndex || d.cruzamento < 0 || produto(d.direcao, rumo) < 0.9f)
                    continue;
                if (d.paciencia > 0.5f) continue;  // its own queue has waited long enough
                const Vec3 rel = j.centro - d.parada;
                if (produto(rel, rumo) > 0 && std::fabs(cruzado(rumo, rel)) < kLargura)
                    q.portoes[d.grupo] = agora + 0.5;
            }
        }
    auto fechado = [&](int g) {
        auto it = q.portoes.find(g);
        return it != q.portoes.end() && it->second > agora;
    };
    for (auto it = j.esperaDesde.begin(); it != j.esperaDesde.end();)
        it = fechado(it->first) ? j.esperaDesde.erase(it) : std::next(it);
    for (auto it = urgente.begin(); it != urgente.end();) it = fechado(it->first) ? urgente.erase(it) : std::next(it);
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
        const bool cede =
            !firme && urgenteOutro != -1 && (!urgenteAqui || urgente.at(urgenteOutro) < urgente.at(j.verde) - 10);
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
}

}  // namespace politica
