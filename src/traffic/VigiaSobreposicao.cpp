/*
 * Finds pairs of vehicles whose boxes overlap and keeps one case for each unbroken stretch of
 * overlap. A look gathers the active vehicles, sweeps them along x, and measures the pairs that
 * remain with a separating-axis test. abertos_ carries a pair from one frame to the next by frame
 * number and points by index into casos_, which only grows. A crash becomes known a frame after
 * the touch, so its case is marked then and left out when casos or json reports.
 */
#include "traffic/VigiaSobreposicao.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/GlobalVar.h"
#include "core/sc_GameCtrl.h"
#include "platform/Physics.h"
#include "platform/World.h"
#include "traffic/sc_CarCreator.h"
#include "traffic/sc_CarroCTRL.h"

namespace {

// A box turned freely in world space, the form the axis tests work on: meia holds half the size
// along each eixo, in the same order.
struct Caixa {
    Vec3 centro;
    Vec3 eixo[3];
    Vec3 meia;
};

Caixa caixaDe(const BoxCollider& c) {
    // The collider's kept world frame: its centre, rotation and scale as the transform gives them.
    const Collider::Placement& p = c.placement();
    const Quat r = p.rot;
    Caixa k;
    k.centro = p.origin;
    k.eixo[0] = r * Vec3(1, 0, 0);
    k.eixo[1] = r * Vec3(0, 1, 0);
    k.eixo[2] = r * Vec3(0, 0, 1);
    // A side of 2 at scale 1.5 gives a half extent of 1.5.
    k.meia = c.size() * p.scale * 0.5f;
    return k;
}

// Half the length of the box's shadow on an axis, which must have unit length: each half extent
// counts by how far its own direction leans along that axis. Half extents 1, 1 and 2, turned 45
// degrees about y, reach (1 + 2) * 0.707 = 2.12 along world x.
float raioNoEixo(const Caixa& k, const Vec3& eixo) {
    return k.meia.x * std::fabs(glm::dot(k.eixo[0], eixo)) + k.meia.y * std::fabs(glm::dot(k.eixo[1], eixo)) +
           k.meia.z * std::fabs(glm::dot(k.eixo[2], eixo));
}

// The vehicle's body: its holder's child that carries the solid box.
const BoxCollider* caixaDoCorpo(const sc_CarroCTRL& c, int tagVeiculo) {
    const Transform& t = c.transform();
    for (size_t i = 0; i < t.childCount(); ++i) {
        GameObject* filho = t.child(i);
        if (filho->tagNumber() != tagVeiculo) continue;
        if (auto* box = filho->getComponent<BoxCollider>(); box && box->enabled() && !box->isTrigger()) return box;
    }
    return nullptr;
}

int caminhoNaRua(const sc_CarroCTRL& c, const sc_CarCreator* cc) {
    if (!cc || c.numRuaCriado < 0 || static_cast<size_t>(c.numRuaCriado) >= cc->ruaSplines.size()) return -1;
    const auto& ruas = cc->ruaSplines[static_cast<size_t>(c.numRuaCriado)];
    // Empty slots are passed over; otherwise a vehicle without a path would match one of them.
    for (size_t j = 0; j < ruas.size(); ++j)
        if (ruas[j].get() && ruas[j].get() == c.spline.get()) return static_cast<int>(j);
    return -1;
}

}  // namespace

// Separating-axis test over the three face axes of each box and the nine cross products of their
// edges. The first axis that shows a gap ends it with 0; if none does, the smallest shared length
// is the depth.
float VigiaSobreposicao::sobreposicao(const BoxCollider& a, const BoxCollider& b) {
    const Caixa ka = caixaDe(a), kb = caixaDe(b);
    const Vec3 entre = kb.centro - ka.centro;
    float menor = std::numeric_limits<float>::max();
    auto testa = [&](Vec3 eixo) {
        const float n = glm::length(eixo);
        if (n < 1e-5f) return true;  // two parallel edges: the face axes already cover it
        // With unit length, p comes out in world units and can be compared between axes.
        eixo /= n;
        // Reaches of 1 and 1.5 with the centres 2.3 apart along the axis share 0.2; zero or less
        // is a gap.
        const float p = raioNoEixo(ka, eixo) + raioNoEixo(kb, eixo) - std::fabs(glm::dot(entre, eixo));
        menor = std::min(menor, p);
        return p > 0;
    };
    for (const Vec3& e : ka.eixo)
        if (!testa(e)) return 0;
    for (const Vec3& e : kb.eixo)
        if (!testa(e)) return 0;
    for (const Vec3& ea : ka.eixo)
        for (const Vec3& eb : kb.eixo)
            if (!testa(glm::cross(ea, eb))) return 0;
    return menor;
}

void VigiaSobreposicao::olha(const World& w) {
    const uint64_t quadro = w.frameCount();
    // Crossing traffic that touches crashes, but the physics reports the touch in the next step:
    // a pair still together in the last frame of the game, one of them crashed, was that crash.
    if (sc_GameCtrl::gameOver)
        for (const Aberto& a : abertos_)
            if (a.ultimoQuadro + 1 == quadro)
                if (const sc_CarroCTRL* ca = a.ctrlA.get(), *cb = a.ctrlB.get();
                    (ca && ca->colisao) || (cb && cb->colisao))
                    casos_[a.caso].batida = true;
    // While paused, after the game ends or without the spawner object, no pair is refreshed, so
    // the clean-up at the end closes them all. The crash check above therefore has to come first,
    // and a pair still together after a pause that was looked at counts as a new case.
    GameObject* criador = w.find("CarCreator");
    if (criador && !sc_GameCtrl::gameOver && !GlobalVar::pausaOn) {
        std::vector<Veiculo>& veiculos = veiculos_;
        veiculos.clear();
        const int tagVeiculo = w.tagNumber("Veiculo");
        for (GameObject* o : w.objectsWith<sc_CarroCTRL>()) {
            if (o->destroyPending() || !o->activeInHierarchy()) continue;
            auto* c = o->getComponent<sc_CarroCTRL>();
            if (!c || c->colisao) continue;
            if (const BoxCollider* box = caixaDoCorpo(*c, tagVeiculo))
                veiculos.push_back({c, box, box->placement().origin, box->boundingRadius()});
        }
        const auto* cc = criador->getComponent<sc_CarCreator>();
        // Only vehicles whose reach along x meets can touch: a sweep over them in order of their
        // reach's start finds every pair the test of the two reaches lets through (the sweep's
        // reach is a little wider, for the rounding), and the pairs that overlap are then taken in
        // the order of the vehicles' list, as a look at every pair would take them.
        constexpr float kFolga = 0.01f;
        // Indices are sorted instead of the vehicles, which keeps the list's own order for the
        // pairs later on.
        std::vector<uint32_t>& ordem = aoLongoDeX_;
        ordem.resize(veiculos.size());
        for (uint32_t i = 0; i < ordem.size(); ++i) ordem[i] = i;
        std::sort(ordem.begin(), ordem.end(), [&](uint32_t a, uint32_t b) {
            const float ia = veiculos[a].centro.x - veiculos[a].raio, ib = veiculos[b].centro.x - veiculos[b].raio;
            // Equal starts fall back on the index, since std::sort promises no order between
            // equals.
            return ia != ib ? ia < ib : a < b;
        });
        toques_.clear();
        for (size_t n = 0; n < ordem.size(); ++n) {
            const Veiculo& va = veiculos[ordem[n]];
            const float fim = va.centro.x + va.raio + kFolga;
            for (size_t m = n + 1; m < ordem.size(); ++m) {
                const Veiculo& vb = veiculos[ordem[m]];
                // Starts only grow along ordem, so the first one past fim ends the search for va.
                // With va at 10 and radius 2, fim is 12.01; a start at 12.03 gives 12.02 and stops
                // it.
                if (vb.centro.x - vb.raio - kFolga > fim) break;
                const float alcance = va.raio + vb.raio;
                const Vec3 d = vb.centro - va.centro;
                // Both sides are squared to spare a root; spheres that just touch still go on to
                // the box test.
                if (glm::dot(d, d) > alcance * alcance) continue;
                const uint32_t i = std::min(ordem[n], ordem[m]), j = std::max(ordem[n], ordem[m]);
                // The same pair, the same way round, as the look at every pair tested.
                const float p = sobreposicao(*veiculos[i].caixa, *veiculos[j].caixa);
                if (p > kTolerancia) toques_.push_back({i, j, p});
            }
        }
        std::sort(toques_.begin(), toques_.end(),
                  [](const Toque& a, const Toque& b) { return a.i != b.i ? a.i < b.i : a.j < b.j; });
        for (const Toque& t : toques_) {
            const Veiculo &va = veiculos[t.i], &vb = veiculos[t.j];
            const float p = t.p;
            // The pair is looked up in this order only, so a case carries on as long as
            // objectsWith lists the two the same way round.
            const ObjectHandle ha = va.ctrl->gameObject()->handle(), hb = vb.ctrl->gameObject()->handle();
            auto it =
                std::find_if(abertos_.begin(), abertos_.end(), [&](const Aberto& a) { return a.a == ha && a.b == hb; });
            // Parted pairs are dropped at the end of each look, so an entry that fails this test
            // means frames went by without one: last seen in 41 and met again in 43, the pair
            // starts a new case. A second look within one frame would start one too.
            if (it == abertos_.end() || it->ultimoQuadro + 1 != quadro) {
                if (it != abertos_.end()) abertos_.erase(it);
                Caso k;
                k.desde = w.time();
                k.cena = w.sceneName();
                const sc_CarroCTRL* par[2] = {va.ctrl, vb.ctrl};
                for (int n = 0; n < 2; ++n) {
                    k.corpos[n] = (n == 0 ? va : vb).caixa->gameObject()->name();
                    k.rua[n] = par[n]->numRuaCriado;
                    k.faixa[n] = par[n]->numFaixa;
                    k.caminho[n] = caminhoNaRua(*par[n], cc);
                    k.ruaAtual[n] = par[n]->numRuaAtual;
                    k.status[n] = par[n]->status;
                }
                k.onde = (va.centro + vb.centro) * 0.5f;
                casos_.push_back(k);
                // The case is kept by index because push_back may move the elements of casos_,
                // which would leave a pointer dangling.
                abertos_.push_back({ha, hb, va.ctrl, vb.ctrl, casos_.size() - 1, quadro});
                it = abertos_.end() - 1;
            }
            it->ultimoQuadro = quadro;
            Caso& k = casos_[it->caso];
            // Reached by new cases too, so the opening frame makes quadros 1 and sets the first
            // depth.
            ++k.quadros;
            k.maior = std::max(k.maior, p);
        }
    }
    // A pair not seen this frame has parted.
    std::erase_if(abertos_, [&](const Aberto& a) { return a.ultimoQuadro != quadro; });
}

// Crash cases are filtered out of the copy and stay in casos_, since removing them would shift the
// indices held in abertos_.
std::vector<VigiaSobreposicao::Caso> VigiaSobreposicao::casos() const {
    std::vector<Caso> out;
    for (const Caso& k : casos_)
        if (!k.batida) out.push_back(k);
    return out;
}

// The totals cover every case that is not a crash, while the list stops at `exemplos`: 20 cases
// with the default 8 give a count of 20 and 8 entries.
nlohmann::json VigiaSobreposicao::json(size_t exemplos) const {
    const std::vector<Caso> validos = casos();
    float maior = 0;
    int maisLongo = 0;
    for (const Caso& k : validos) {
        maior = std::max(maior, k.maior);
        maisLongo = std::max(maisLongo, k.quadros);
    }
    nlohmann::json lista = nlohmann::json::array();
    for (size_t i = 0; i < validos.size() && i < exemplos; ++i) {
        const Caso& k = validos[i];
        nlohmann::json par = nlohmann::json::array();
        for (int n = 0; n < 2; ++n)
            par.push_back({{"body", k.corpos[n]},
                           {"street", k.rua[n]},
                           {"lane", k.faixa[n]},
                           {"path", k.caminho[n]},
                           {"streetNow", k.ruaAtual[n]},
                           {"status", k.status[n]}});
        // Times and depths keep three decimals, so 12.34567 is written as 12.346; the place keeps
        // one, and its height is left out.
        lista.push_back({{"scene", k.cena},
                         {"from", std::round(k.desde * 1000) / 1000},
                         {"frames", k.quadros},
                         {"depth", std::round(static_cast<double>(k.maior) * 1000) / 1000},
                         {"at",
                          {std::round(static_cast<double>(k.onde.x) * 10) / 10,
                           std::round(static_cast<double>(k.onde.z) * 10) / 10}},
                         {"vehicles", par}});
    }
    return {{"count", validos.size()},
            {"deepest", std::round(static_cast<double>(maior) * 1000) / 1000},
            {"longestFrames", maisLongo},
            {"cases", lista}};
}
