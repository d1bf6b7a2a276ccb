#include "traffic/sc_AvisoColisao.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/sc_GameCtrl.h"
#include "platform/Audio.h"
#include "platform/Path.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/World.h"
#include "traffic/sc_CarroCTRL.h"

void sc_AvisoColisao::Start() {
    for (GameObject* o : world().findAllWithTag("AreaDeColisao"))
        if (auto* b = o->getComponent<BoxCollider>()) areas_.emplace_back(b);
    // The frame's lists keep their room from frame to frame; taken here, a busier moment later on
    // finds it ready.
    const size_t n = sc_CarroCTRL::kListaReservada;
    const float olhadas = std::ceil(horizonte / passo) + 1;  // as preve takes them
    carros_.reserve(n);
    xs_.reserve(n);
    zs_.reserve(n);
    ruas_.reserve(n);
    candidatos_.reserve(n);
    previsto_.reserve(n);
    medido_.reserve(n);
    previsoes_.resize(n);
    if (olhadas >= 1 && olhadas <= 1024)
        for (std::vector<Vec3>& v : previsoes_) v.reserve(static_cast<size_t>(olhadas));
    caixas_.resize(n);
    alcances_.resize(n);
    guardados_.resize(n);
    esferas_.reserve(areas_.size());
    esferasAntes_.reserve(areas_.size());
    pares_.reserve(n);
    avisados_.reserve(n);
}

// Where the vehicle will be at each look, none without its path.
void sc_AvisoColisao::preve(const sc_CarroCTRL& c, std::vector<Vec3>& pontos) const {
    pontos.clear();
    const Path* p = c.spline.get();
    const PathAnimator* anim = c.spAnim.get();
    if (!p || !anim) return;
    const int n = static_cast<int>(std::ceil(horizonte / passo));
    float antes = 0;
    size_t hint = anim->hint();  // where the animator placed the vehicle: near the first look
    for (int i = 0; i <= n; ++i) {
        const float t = static_cast<float>(i) * passo;
        const float u = std::min(1.0f, anim->passedTime + anim->speed * t);
        // A standing vehicle, or one at its path's end, stays put: the same place as the last look.
        if (i > 0 && u == antes) {
            pontos.push_back(pontos.back());
            continue;
        }
        pontos.push_back(p->position(u, hint));
        antes = u;
    }
}

sc_AvisoColisao::Caixa sc_AvisoColisao::caixaDe(const std::vector<Vec3>& pontos) {
    Caixa k;
    if (pontos.empty()) return k;
    k.min = k.max = Vec2(pontos[0].x, pontos[0].z);
    for (const Vec3& q : pontos) {
        if (!std::isfinite(q.x) || !std::isfinite(q.z)) return Caixa{};
        k.min = glm::min(k.min, Vec2(q.x, q.z));
        k.max = glm::max(k.max, Vec2(q.x, q.z));
    }
    k.valida = true;
    return k;
}

sc_AvisoColisao::Alcance sc_AvisoColisao::alcanceDe(const sc_CarroCTRL& c) const {
    Alcance a;
    const Path* p = c.spline.get();
    const PathAnimator* anim = c.spAnim.get();
    if (!p || !anim) return a;  // no look ahead at all
    // The first and last look's parameters, worked out as preve does; the looks between lie
    // between them on the path.
    const int n = static_cast<int>(std::ceil(horizonte / passo));
    const float u0 = std::min(1.0f, anim->passedTime + anim->speed * (static_cast<float>(0) * passo));
    const float un = std::min(1.0f, anim->passedTime + anim->speed * (static_cast<float>(n) * passo));
    size_t hint = anim->hint();
    a.inicio = p->position(u0, hint);
    a.raio = p->reach(u0, un, hint);
    if (!std::isfinite(a.inicio.x) || !std::isfinite(a.inicio.z) || !std::isfinite(a.raio)) {
        a.podeEncontrar = true;  // nothing known: every pair is looked at
        return a;
    }
    // A meeting puts the middle of the two vehicles inside an area, so this vehicle within half the
    // meeting distance of it: within reach of this frame's place. Boxes are bounded by their
    // spheres; a little over for the rounding of the tests being bounded.
    for (const Esfera& e : esferas_) {
        if (!std::isfinite(e.x) || !std::isfinite(e.z)) {
            a.podeEncontrar = true;
            break;
        }
        const double dx = static_cast<double>(a.inicio.x) - e.x, dz = static_cast<double>(a.inicio.z) - e.z;
        const double folga = 0.01 + 1e-4 * (std::fabs(e.x) + std::fabs(e.z) + std::fabs(a.inicio.x) +
                                            std::fabs(a.inicio.z) + a.raio + distanciaEncontro);
        const double longe = static_cast<double>(a.raio) + 0.5 * distanciaEncontro + e.raio + folga;
        if (!(dx * dx + dz * dz <= longe * longe) && std::isfinite(longe)) continue;
        a.podeEncontrar = true;
        break;
    }
    return a;
}

const sc_AvisoColisao::Alcance& sc_AvisoColisao::alcanceGuardado(size_t k, const sc_CarroCTRL& c) {
    AlcanceGuardado& g = guardados_[k];
    const Path* p = c.spline.get();
    const PathAnimator* anim = c.spAnim.get();
    if (!p || !anim) {
        g.valido = false;
        g.alcance = alcanceDe(c);
        return g.alcance;
    }
    const uint64_t versao = p->version();
    const uint32_t lugar = std::bit_cast<uint32_t>(anim->passedTime);
    const uint32_t velocidade = std::bit_cast<uint32_t>(anim->speed);
    if (!g.valido || g.caminho != p || g.versao != versao || g.lugar != lugar || g.velocidade != velocidade) {
        g = AlcanceGuardado{p, versao, lugar, velocidade, true, alcanceDe(c)};
    }
    return g.alcance;
}

bool sc_AvisoColisao::foraDeAlcance(size_t k, const sc_CarroCTRL& c) const {
    const Path* p = c.spline.get();
    const PathAnimator* anim = c.spAnim.get();
    if (!p || !anim) return true;  // alcanceDe's answer: no look ahead, no meeting
    const AlcanceGuardado& g = guardados_[k];
    return g.valido && g.caminho == p && g.versao == p->version() &&
           g.lugar == std::bit_cast<uint32_t>(anim->passedTime) &&
           g.velocidade == std::bit_cast<uint32_t>(anim->speed) && !g.alcance.podeEncontrar;
}

bool sc_AvisoColisao::longeDemais(const Alcance& a, const Alcance& b) const {
    if (!std::isfinite(a.inicio.x) || !std::isfinite(a.inicio.z) || !std::isfinite(b.inicio.x) ||
        !std::isfinite(b.inicio.z) || !std::isfinite(a.raio) || !std::isfinite(b.raio))
        return false;
    // Two looks at the same moment closer than the meeting distance are each within reach of
    // their vehicle's place now.
    const double dx = static_cast<double>(a.inicio.x) - b.inicio.x, dz = static_cast<double>(a.inicio.z) - b.inicio.z;
    const double folga = 0.01 + 1e-4 * (std::fabs(a.inicio.x) + std::fabs(a.inicio.z) + std::fabs(b.inicio.x) +
                                        std::fabs(b.inicio.z) + a.raio + b.raio + distanciaEncontro);
    const double perto = static_cast<double>(a.raio) + b.raio + distanciaEncontro + folga;
    return dx * dx + dz * dz > perto * perto;
}

bool sc_AvisoColisao::longeDemais(const Caixa& a, const Caixa& b) const {
    if (!a.valida || !b.valida) return false;
    // Every look of a is at least `gap` from every look of b along x (or z), and a float
    // difference of points inside the boxes is never smaller than that of their edges: when the
    // gap's square passes the meeting distance's, so does every pair's, as seEncontram works it out.
    const float limite = distanciaEncontro * distanciaEncontro;
    for (const float gap : {a.min.x - b.max.x, b.min.x - a.max.x, a.min.y - b.max.y, b.min.y - a.max.y})
        if (gap > 0 && gap * gap > limite) return true;
    return false;
}

bool sc_AvisoColisao::seEncontram(const std::vector<Vec3>& pa, const std::vector<Vec3>& pb, float& quando,
                                  Vec3& onde) const {
    for (size_t i = 0; i < pa.size() && i < pb.size(); ++i) {
        const float t = static_cast<float>(i) * passo;
        const Vec3& qa = pa[i];
        const Vec3& qb = pb[i];
        const Vec3 d = qa - qb;
        if (d.x * d.x + d.z * d.z > distanciaEncontro * distanciaEncontro) continue;
        const Vec3 meio = (qa + qb) * 0.5f;
        for (const Ref<BoxCollider>& area : areas_) {
            const BoxCollider* box = area.get();
            if (!box) continue;
            const Vec3 c = box->placement().origin;  // worldCenter(), kept by the box
            if (box->containsPoint(Vec3(meio.x, c.y, meio.z))) {
                quando = t;
                onde = meio;
                return true;
            }
        }
    }
    return false;
}

bool sc_AvisoColisao::EmRotaDeColisao(const sc_CarroCTRL& a, const sc_CarroCTRL& b, float& quando, Vec3& onde) const {
    if (a.numRuaCriado == b.numRuaCriado) return false;
    std::vector<Vec3> pa, pb;
    preve(a, pa);
    preve(b, pb);
    if (pa.empty() || pb.empty()) return false;
    return seEncontram(pa, pb, quando, onde);
}

void sc_AvisoColisao::Update() {
    relogio_ += world().unscaledDeltaTime();
    const float agora = static_cast<float>(world().time());
    avisados_.clear();
    if (sc_GameCtrl::gameOver) {
        pares_.clear();
    } else {
        std::vector<sc_CarroCTRL*>& carros = carros_;
        {
            // Written in place (the lists are as long as the holders at most), then cut to length.
            const std::vector<GameObject*>& holders = world().objectsWith<sc_CarroCTRL>();
            carros.resize(holders.size());
            xs_.resize(holders.size());
            zs_.resize(holders.size());
            ruas_.resize(holders.size());
            size_t m = 0;
            for (GameObject* o : holders)
                if (!o->transform().parent() && o->activeInHierarchy() && !o->destroyPending())
                    if (auto* c = o->getComponent<sc_CarroCTRL>(); c && !c->colisao) {
                        carros[m] = c;
                        const Vec3 lugar = o->transform().position();
                        xs_[m] = lugar.x;
                        zs_[m] = lugar.z;
                        ruas_[m] = c->numRuaCriado;
                        ++m;
                    }
            carros.resize(m);
            xs_.resize(m);
            zs_.resize(m);
            ruas_.resize(m);
        }
        candidatos_.resize(carros.size());
        if (previsoes_.size() < carros.size()) previsoes_.resize(carros.size());
        if (caixas_.size() < carros.size()) caixas_.resize(carros.size());
        if (alcances_.size() < carros.size()) alcances_.resize(carros.size());
        esferas_.clear();
        for (const Ref<BoxCollider>& area : areas_)
            if (const BoxCollider* box = area.get()) {
                const Vec3 o = box->placement().origin;
                esferas_.push_back(Esfera{o.x, o.z, box->boundingRadius()});
            }
        previsto_.assign(carros.size(), 0);
        medido_.assign(carros.size(), 0);
        // Kept reaches hold while the areas and the settings are the same as when they were kept.
        const uint32_t ajustes[3] = {std::bit_cast<uint32_t>(horizonte), std::bit_cast<uint32_t>(passo),
                                     std::bit_cast<uint32_t>(distanciaEncontro)};
        const auto mesma = [](const Esfera& x, const Esfera& y) {
            return std::bit_cast<uint32_t>(x.x) == std::bit_cast<uint32_t>(y.x) &&
                   std::bit_cast<uint32_t>(x.z) == std::bit_cast<uint32_t>(y.z) &&
                   std::bit_cast<uint32_t>(x.raio) == std::bit_cast<uint32_t>(y.raio);
        };
        if (!std::equal(esferas_.begin(), esferas_.end(), esferasAntes_.begin(), esferasAntes_.end(), mesma) ||
            !std::equal(std::begin(ajustes), std::end(ajustes), std::begin(ajustesAntes_))) {
            for (AlcanceGuardado& g : guardados_) g.valido = false;
            esferasAntes_ = esferas_;
            std::copy(std::begin(ajustes), std::end(ajustes), std::begin(ajustesAntes_));
        }
        if (guardados_.size() < carros.size()) guardados_.resize(carros.size());
        auto alcance = [&](size_t k) -> const Alcance& {
            if (!medido_[k]) {
                alcances_[k] = alcanceGuardado(k, *carros[k]);
                medido_[k] = 1;
            }
            return alcances_[k];
        };
        auto previsao = [&](size_t k) -> const std::vector<Vec3>& {
            if (!previsto_[k]) {
                preve(*carros[k], previsoes_[k]);
                caixas_[k] = caixaDe(previsoes_[k]);
                previsto_[k] = 1;
            }
            return previsoes_[k];
        };
        // Quick rejection: two vehicles farther apart than they can close in the look ahead.
        const float maximo = 2.0f * 8.0f * horizonte + distanciaEncontro;
        const float limite = maximo * maximo;
        const size_t n = carros.size();
        for (size_t i = 0; i < n; ++i) {
            // A vehicle that cannot reach an area meets nobody: its row would end at its first
            // pair. Known at no cost for one standing where it stood (its reach is kept).
            if (foraDeAlcance(i, *carros[i])) continue;
            // The row's pairs of different streets within reach, marked in one branch-free pass
            // over the flat lists (the same float operations as one pair at a time).
            const float* __restrict xs = xs_.data();
            const float* __restrict zs = zs_.data();
            const int* __restrict ruas = ruas_.data();
            int* __restrict marcas = candidatos_.data();
            const float xi = xs[i], zi = zs[i];
            const int ri = ruas[i];
            int algum = 0;
            for (size_t j = i + 1; j < n; ++j) {
                const float dx = xi - xs[j], dz = zi - zs[j];
                const int sim = static_cast<int>(ruas[j] != ri) & static_cast<int>(!(dx * dx + dz * dz > limite));
                marcas[j] = sim;
                algum |= sim;
            }
            if (!algum) continue;
            for (size_t j = i + 1; j < n; ++j) {
                if (!candidatos_[j]) continue;
                // Neither able to reach an area, or too far apart to meet: no look ahead needed.
                const Alcance& ai = alcance(i);
                if (!ai.podeEncontrar) break;  // nor with any later vehicle
                const Alcance& aj = alcance(j);
                if (!aj.podeEncontrar || longeDemais(ai, aj)) continue;
                float quando = 0;
                Vec3 onde(0.0f);
                const std::vector<Vec3>& pa = previsao(i);
                const std::vector<Vec3>& pb = previsao(j);
                if (pa.empty() || pb.empty() || longeDemais(caixas_[i], caixas_[j]) ||
                    !seEncontram(pa, pb, quando, onde))
                    continue;
                const ObjectHandle ha = carros[i]->gameObject()->handle(), hb = carros[j]->gameObject()->handle();
                auto it =
                    std::find_if(pares_.begin(), pares_.end(), [&](const Par& p) { return p.ha == ha && p.hb == hb; });
                if (it != pares_.end()) {
                    it->visto = agora;
                    continue;
                }
                pares_.push_back(Par{carros[i], carros[j], ha, hb, agora});
                // A pair newly on course to meet: one beep, and a line in the trace.
                if (AudioSource* s = bip.get()) s->play();
                if (world().tracing())
                    world().trace("aviso",
                                  {{"em", std::round(quando * 100.0) / 100.0},
                                   {"pos", {std::round(onde.x * 10.0) / 10.0, std::round(onde.z * 10.0) / 10.0}}});
            }
        }
        std::erase_if(pares_, [&](const Par& p) {
            return !p.a || !p.b || p.a->colisao || p.b->colisao || agora - p.visto > espera;
        });
        for (const Par& p : pares_)
            for (sc_CarroCTRL* c : {p.a.get(), p.b.get()})
                if (std::find(avisados_.begin(), avisados_.end(), c->gameObject()) == avisados_.end())
                    avisados_.push_back(c->gameObject());
    }
    mostraAneis();
}

void sc_AvisoColisao::mostraAneis() {
    const float pulso = 0.5f + 0.5f * std::sin(relogio_ * 2.0f * 3.14159265f * 3.0f);
    for (size_t i = 0; i < aneis.size(); ++i) {
        SpriteRenderer* sp = aneis[i].get();
        if (!sp) continue;
        if (i >= avisados_.size()) {
            sp->setEnabled(false);
            continue;
        }
        const Vec3 p = avisados_[i]->transform().position();
        sp->transform().setPosition(Vec3(p.x, p.y + 0.08f, p.z));
        sp->setEnabled(true);
        const float tamanho = 3.4f + 0.8f * pulso;
        sp->size = Vec2(tamanho, tamanho);
        sp->color = Color(1.0f, 0.35f + 0.3f * pulso, 0.05f, 0.65f + 0.35f * pulso);
    }
}
