#include "traffic/sc_CruzamentoLivre.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "core/sc_GameCtrl.h"
#include "platform/Path.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/World.h"
#include "traffic/sc_CarroCTRL.h"

namespace {

// Where the middle of a body shifted `lado` to the side of path p stands at parameter t.
Vec3 pontoAoLado(const Path& p, float t, float lado, size_t& hint) {
    Vec3 ponto, f;
    p.placement(t, hint, ponto, f);
    return ponto + lado * Vec3(f.z, 0, -f.x);
}

const BoxCollider* caixaDoCorpo(const sc_CarroCTRL& c, float* lado) {
    const Transform& t = c.transform();
    for (size_t i = 0; i < t.childCount(); ++i) {
        GameObject* filho = t.child(i);
        if (!filho->compareTag("Veiculo")) continue;
        if (auto* box = filho->getComponent<BoxCollider>(); box && box->enabled() && !box->isTrigger()) {
            if (lado) *lado = filho->transform().localPosition().x;
            return box;
        }
    }
    return nullptr;
}

}  // namespace

void sc_CruzamentoLivre::Start() {
    for (GameObject* o : world().findAllWithTag("AreaDeColisao"))
        if (auto* b = o->getComponent<BoxCollider>(); b && b->isTrigger()) areas_.emplace_back(b);
    // The frame's lists keep their room from frame to frame; taken here, a busier moment later on
    // finds it ready.
    const size_t n = sc_CarroCTRL::kListaReservada;
    veiculos_.reserve(n);
    lembrados_.reserve(n);
    retidos_.reserve(n);
    retidosAgora_.reserve(n);
    marcar_.reserve(marcas.size());
}

const std::vector<sc_CruzamentoLivre::Trecho>& sc_CruzamentoLivre::trechos(const Path& p, float lado) {
    // Entries of the map stay where they are: a vehicle's kept pointer to them holds.
    Guardados& g = cache_[std::make_pair(&p, lado > 0 ? 1 : lado < 0 ? -1 : 0)];
    if (g.feitos && g.versao == p.version()) return g.trechos;
    std::vector<Trecho> out;
    const float comprimento = p.length();
    if (comprimento > 0) {
        const int n = std::max(2, static_cast<int>(std::ceil(comprimento / 0.25f)));
        int dentro = -1;  // the area the samples are in, or -1
        size_t hint = 0;
        for (int i = 0; i <= n; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(n);
            const Vec3 ponto = pontoAoLado(p, t, lado, hint);
            int aqui = -1;
            for (size_t a = 0; a < areas_.size(); ++a)
                if (const BoxCollider* b = areas_[a].get(); b && b->containsPoint(ponto + Vec3(0, 1, 0))) {
                    aqui = static_cast<int>(a);
                    break;
                }
            if (aqui != dentro) {
                if (dentro >= 0) out.back().sai = t;
                if (aqui >= 0) out.push_back({t, 1.0f, static_cast<size_t>(aqui)});
                dentro = aqui;
            }
        }
    }
    g = Guardados{p.version(), true, std::move(out)};
    return g.trechos;
}

sc_CruzamentoLivre::EsferaDaCaixa::EsferaDaCaixa(const BoxCollider& caixa) {
    const Collider::Placement& f = caixa.placement();
    const Vec3 meia = caixa.size() * f.scale * 0.5f;  // as distanceSquared has it
    centro = glm::dvec3(f.origin);
    raio = glm::length(glm::dvec3(meia));
    tamanho = std::fabs(centro.x) + std::fabs(centro.y) + std::fabs(centro.z) + raio;
}

bool sc_CruzamentoLivre::EsferaDaCaixa::longe(const Vec3& ponto) const {
    // The box lies within its half diagonal of its centre; distanceSquared's float rounding is a
    // few parts in ten million of the terms it works with, far inside the margin. A comparison
    // with anything not finite fails.
    const glm::dvec3 d = glm::dvec3(ponto) - centro;
    const double folga = 1e-3 + 1e-5 * (std::fabs(ponto.x) + std::fabs(ponto.y) + std::fabs(ponto.z) + tamanho);
    const double alcance = raio + 0.5 + folga;
    return d.x * d.x + d.y * d.y + d.z * d.z > alcance * alcance;
}

sc_CarroCTRL* sc_CruzamentoLivre::esperaPor(const sc_CarroCTRL& c) { return c.esperaCruzamento.get(); }

void sc_CruzamentoLivre::Update() {
    // This frame's marks and held vehicles fill buffers kept from frame to frame.
    std::vector<char>& marcar = marcar_;
    marcar.assign(marcas.size(), 0);
    std::vector<Ref<sc_CarroCTRL>>& retidos = retidosAgora_;
    retidos.clear();
    if (!sc_GameCtrl::gameOver) {
        std::vector<Veiculo>& veiculos = veiculos_;
        veiculos.clear();
        for (GameObject* o : world().objectsWith<sc_CarroCTRL>()) {
            if (o->transform().parent() || !o->activeInHierarchy() || o->destroyPending()) continue;
            auto* c = o->getComponent<sc_CarroCTRL>();
            if (!c || c->colisao) continue;
            float lado = 0;
            if (const BoxCollider* b = caixaDoCorpo(*c, &lado)) veiculos.push_back(Veiculo{c, b, lado, false, {}});
        }
        if (lembrados_.size() < veiculos.size()) lembrados_.resize(veiculos.size());
        for (size_t k = 0; k < veiculos.size(); ++k) {
            const Veiculo& v = veiculos[k];
            sc_CarroCTRL& c = *v.ctrl;
            const Path* p = c.spline.get();
            const PathAnimator* a = c.spAnim.get();
            if (c.areaDeColisao || !p || !a || p->length() <= 0) continue;
            const float lado = v.lado;
            const float comprimento = p->length();
            const float meio = v.caixa->size().z * 0.5f;
            // The next junction the front has not reached, and how far the front is from it.
            const Trecho* proximo = nullptr;
            float ateEntrada = 0;
            // The junctions looked up for this place in the list last time: mostly the same path.
            Lembrado& l = lembrados_[k];
            const int sinal = lado > 0 ? 1 : lado < 0 ? -1 : 0;
            if (l.caminho != p || l.sinal != sinal || l.versao != p->version())
                l = Lembrado{p, p->version(), sinal, &trechos(*p, lado)};
            for (const Trecho& t : *l.trechos)
                if (const float d = (t.entra - a->passedTime) * comprimento - meio; d > 0) {
                    proximo = &t;
                    ateEntrada = d;
                    break;
                }
            if (!proximo) continue;
            const float parada = c.baseSpeed * c.baseSpeed / (2.0f * kNivelFreio);
            if (ateEntrada > parada + kMargem) continue;
            const bool jaRetido = c.esperaCruzamento.get() != nullptr;
            if (ateEntrada < parada && !jaRetido) continue;  // too late to stop in front of it
            // The stretch its body needs beyond the junction's far edge.
            sc_CarroCTRL* bloqueia = nullptr;
            const float alem = (2.0f * meio + kFolga) / comprimento;
            const int n = std::max(2, static_cast<int>(std::ceil((2.0f * meio + kFolga) / 0.5f)));
            size_t hint = 0;
            for (int i = 0; i <= n && !bloqueia; ++i) {
                const float t = proximo->sai + alem * static_cast<float>(i) / static_cast<float>(n);
                if (t > 1.0f) break;
                const Vec3 ponto = pontoAoLado(*p, t, lado, hint) + Vec3(0, 0.5f, 0);
                for (Veiculo& w : veiculos) {
                    if (w.ctrl == &c || !(w.ctrl->baseSpeed < kLento)) continue;
                    if (!w.medida) {
                        w.esfera = EsferaDaCaixa(*w.caixa);
                        w.medida = true;
                    }
                    if (!w.esfera.longe(ponto) && w.caixa->distanceSquared(ponto) < 0.25f) {
                        bloqueia = w.ctrl;
                        break;
                    }
                }
            }
            if (!bloqueia) continue;
            if (!jaRetido && world().tracing()) {
                const BoxCollider* area = areas_[proximo->area].get();
                world().trace("keepclear", {{"vehicle", v.caixa->gameObject()->name()},
                                            {"junction", area ? area->gameObject()->name() : std::string()}});
            }
            c.esperaCruzamento = bloqueia;
            if (c.status != sc_CarroCTRL::Parado) {
                c.status = sc_CarroCTRL::Freiando;
                c.nivelFreio = kNivelFreio;
            }
            retidos.emplace_back(&c);
            if (proximo->area < marcar.size()) marcar[proximo->area] = 1;
        }
    }
    // Whoever waited and waits no more drives on; a light or a vehicle ahead stops it again in the
    // next physics step if it must.
    for (const Ref<sc_CarroCTRL>& r : retidos_) {
        sc_CarroCTRL* c = r.get();
        if (!c || std::any_of(retidos.begin(), retidos.end(), [&](const Ref<sc_CarroCTRL>& x) { return x.get() == c; }))
            continue;
        c->esperaCruzamento = nullptr;
        if (!sc_GameCtrl::gameOver && (c->status == sc_CarroCTRL::Parado || c->status == sc_CarroCTRL::Freiando))
            c->status = sc_CarroCTRL::Acelerando;
    }
    retidos_.swap(retidos);
    for (size_t i = 0; i < marcas.size(); ++i)
        if (SpriteRenderer* m = marcas[i].get()) m->setEnabled(marcar[i] != 0);
}
