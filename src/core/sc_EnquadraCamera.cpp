#include "core/sc_EnquadraCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/World.h"

namespace {

bool aceitaToques(World& w, GameObject& o) {
    bool taps = false;
    w.forEachBehaviour(o, [&](Behaviour& b) { taps = taps || b.takesTaps(); });
    return taps;
}

void cantos(const BoxCollider& box, float folga, std::vector<Vec3>& out) {
    const Vec3 h = box.size() * 0.5f + Vec3(folga, 0.0f, folga);
    for (int i = 0; i < 8; ++i)
        out.push_back(box.transform().transformPoint(box.center() +
                                                     Vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z)));
}

}  // namespace

void sc_EnquadraCamera::Start() {
    auto* cam = getComponent<Camera>();
    if (!cam || !cam->enabled()) return;
    const Vec3 f = transform().forward();
    const float horizontal = std::sqrt(f.x * f.x + f.z * f.z);
    const float inclinacao = std::atan2(-f.y, horizontal) * 180.0f / gwmath::kPi;
    if (horizontal > 1e-4f && inclinacao < inclinacaoMinima) {
        const float a = gwmath::radians(inclinacaoMinima);
        const Vec3 para(f.x / horizontal * std::cos(a), -std::sin(a), f.z / horizontal * std::cos(a));
        transform().lookAt(transform().position() + para);
    }
    Enquadra(PontosDoJogo());
}

std::vector<Vec3> sc_EnquadraCamera::PontosDoJogo() const {
    std::vector<Vec3> pontos;
    World& w = world();
    for (GameObject* o : w.objects()) {
        if (o->destroyPending() || !o->activeInHierarchy()) continue;
        const bool area = o->compareTag("AreaDeColisao");
        const bool parada = o->name() == "Bloqueio";
        const bool botao = aceitaToques(w, *o);
        if (!area && !parada && !botao) continue;
        for (BoxCollider* b : o->getComponents<BoxCollider>()) cantos(*b, area ? folga : 0.0f, pontos);
        if (botao) pontos.push_back(o->transform().position());
    }
    return pontos;
}

void sc_EnquadraCamera::Enquadra(const std::vector<Vec3>& pontos) {
    auto* cam = getComponent<Camera>();
    if (!cam || pontos.empty()) return;
    Transform& t = transform();
    const Vec3 p = t.position(), R = t.right(), U = t.up(), F = t.forward();
    const float tanV = std::tan(gwmath::radians(cam->fieldOfView) * 0.5f);
    const float tanH = tanV * 16.0f / 9.0f;
    // Visible share of each half of the view: x to either side, y up (under the panel) and down.
    const float sx = tanH * (1.0f - 2.0f * margem), sUp = tanV * (1.0f - 2.0f * margemTopo),
                sDown = tanV * (1.0f - 2.0f * margem);
    struct Ponto {
        float x, y, z;
    };
    std::vector<Ponto> rel;
    float zMin = 1e30f;
    for (const Vec3& q : pontos) {
        const Vec3 d = q - p;
        rel.push_back({glm::dot(d, R), glm::dot(d, U), glm::dot(d, F)});
        zMin = std::min(zMin, rel.back().z);
    }
    // For a dolly of c along the view, the sideways shifts that keep every point in view form an
    // interval; it only narrows as the camera comes closer, so the closest fit is found by halving.
    auto encaixe = [&](float c, float& a, float& b) {
        float aLo = -1e30f, aHi = 1e30f, bLo = -1e30f, bHi = 1e30f;
        for (const Ponto& q : rel) {
            const float z = q.z - c;
            if (z <= cam->nearClipPlane) return false;
            aLo = std::max(aLo, q.x - z * sx);
            aHi = std::min(aHi, q.x + z * sx);
            bLo = std::max(bLo, q.y - z * sUp);
            bHi = std::min(bHi, q.y + z * sDown);
        }
        if (aLo > aHi || bLo > bHi) return false;
        a = (aLo + aHi) * 0.5f;
        b = (bLo + bHi) * 0.5f;
        return true;
    };
    float a = 0, b = 0;
    if (!encaixe(0.0f, a, b)) return;  // the scene's own framing is kept when even it cannot show all
    float perto = 0.0f, longe = zMin;  // `perto` fits, `longe` does not
    for (int i = 0; i < 40; ++i) {
        const float c = (perto + longe) * 0.5f;
        float ta, tb;
        (encaixe(c, ta, tb) ? perto : longe) = c;
    }
    encaixe(perto, a, b);
    t.setPosition(p + R * a + U * b + F * perto);
}
