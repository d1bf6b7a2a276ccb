#include "traffic/sc_PiscaSetas.h"

#include <algorithm>
#include <cmath>

#include "platform/Path.h"
#include "platform/Render.h"
#include "platform/World.h"
#include "traffic/sc_CarroCTRL.h"

namespace {

float rumo(const Vec3& d) { return std::atan2(d.x, d.z); }

float diferenca(float a, float b) {
    float d = a - b;
    while (d > gwmath::kPi) d -= 2.0f * gwmath::kPi;
    while (d < -gwmath::kPi) d += 2.0f * gwmath::kPi;
    return d;
}

}  // namespace

std::vector<sc_PiscaSetas::Curva> sc_PiscaSetas::CurvasDoCaminho(const Path& p) {
    std::vector<Curva> out;
    if (p.length() <= 0) return out;
    const float passo = 0.5f;
    const int n = std::max(2, static_cast<int>(std::ceil(p.length() / passo)));
    // Heading change from one sample to the next; a turn is a run of samples that keep turning
    // the same way, kept when it adds up to more than 40 degrees.
    std::vector<float> giro(static_cast<size_t>(n), 0.0f);
    for (int i = 0; i < n; ++i) {
        const float t0 = static_cast<float>(i) / n, t1 = static_cast<float>(i + 1) / n;
        giro[static_cast<size_t>(i)] = diferenca(rumo(p.tangent(t1)), rumo(p.tangent(t0)));
    }
    const float limiar = gwmath::radians(0.5f);
    int i = 0;
    while (i < n) {
        const float g = giro[static_cast<size_t>(i)];
        if (std::fabs(g) < limiar) {
            ++i;
            continue;
        }
        const int sinal = g > 0 ? 1 : -1;
        int j = i;
        float total = 0;
        while (j < n && giro[static_cast<size_t>(j)] * static_cast<float>(sinal) >= limiar)
            total += giro[static_cast<size_t>(j++)];
        if (std::fabs(total) > gwmath::radians(40.0f)) {
            // Heading measured as atan2(x, z) grows when turning from +z towards +x, which is the
            // vehicle's right (+x of a vehicle facing +z).
            out.push_back(Curva{static_cast<float>(i) / n, static_cast<float>(j) / n, sinal});
        }
        i = j;
    }
    return out;
}

const std::vector<sc_PiscaSetas::Curva>& sc_PiscaSetas::curvas(const Path& p) {
    // Entries of the map stay where they are. A path never laid (version 0) has no turns, as a
    // new entry has none.
    Guardadas& g = curvas_[&p];
    if (g.versao != p.version()) g = Guardadas{p.version(), CurvasDoCaminho(p)};
    return g.curvas;
}

int sc_PiscaSetas::LadoDaSeta(const Path& p, float parametro, float velocidade) const {
    auto it = curvas_.find(&p);
    const bool guardadas = it != curvas_.end() && it->second.versao == p.version();
    const std::vector<Curva> proprias = guardadas ? std::vector<Curva>{} : CurvasDoCaminho(p);
    return ladoEm(guardadas ? it->second.curvas : proprias, p, parametro, velocidade);
}

int sc_PiscaSetas::ladoEm(const std::vector<Curva>& lista, const Path& p, float parametro, float velocidade) const {
    const float alcance = std::max(distanciaMinima, velocidade * antecedencia) / p.length();
    for (const Curva& c : lista)
        if (parametro <= c.fim && parametro >= c.inicio - alcance) return c.lado;
    return 0;
}

void sc_PiscaSetas::Start() {
    // The frame's lists keep their room from frame to frame; taken here, a busier moment later on
    // finds it ready.
    lembradas_.reserve(sc_CarroCTRL::kListaReservada);
    sinalizando_.reserve(sc_CarroCTRL::kListaReservada);
}

void sc_PiscaSetas::Update() {
    sinalizando_.clear();
    size_t k = 0;  // the vehicle's place among those with a path, for the turns kept for it
    for (GameObject* o : world().objectsWith<sc_CarroCTRL>()) {
        if (o->transform().parent() || !o->activeInHierarchy() || o->destroyPending()) continue;
        auto* c = o->getComponent<sc_CarroCTRL>();
        if (!c || c->colisao) continue;
        const Path* p = c->spline.get();
        const PathAnimator* a = c->spAnim.get();
        if (!p || !a || p->length() <= 0) continue;
        if (k >= lembradas_.size()) lembradas_.resize(k + 1);
        Lembrada& l = lembradas_[k++];
        if (l.caminho != p || l.versao != p->version()) l = Lembrada{p, p->version(), &curvas(*p)};
        if (const int lado = ladoEm(*l.curvas, *p, a->passedTime, c->baseSpeed)) sinalizando_.emplace_back(o, lado);
    }
    const bool aceso = std::fmod(static_cast<float>(world().time()) * frequencia, 1.0f) < 0.5f;
    if (lampadasVistas_ != lampadas.size()) acesas_ = SIZE_MAX;
    const size_t agora = aceso ? 2 * sinalizando_.size() : 0;  // the lamps that may be lit now
    const size_t olhar = std::min(lampadas.size(), std::max(acesas_, agora));
    acesas_ = agora;
    lampadasVistas_ = lampadas.size();
    for (size_t i = 0; i < olhar; ++i) {
        SpriteRenderer* sp = lampadas[i].get();
        if (!sp) continue;
        const size_t v = i / 2;
        if (v >= sinalizando_.size() || !aceso) {
            sp->setEnabled(false);
            continue;
        }
        const Transform& t = sinalizando_[v].first->transform();
        // Front and back corner of the turning side, a little above the body so it reads from above.
        const float frente = i % 2 == 0 ? 1.25f : -1.25f;
        sp->transform().setPosition(t.position() + t.right() * (0.6f * static_cast<float>(sinalizando_[v].second)) +
                                    t.forward() * frente + Vec3(0, 1.3f, 0));
        sp->setEnabled(true);
    }
}
