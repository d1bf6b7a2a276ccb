#include "content/VehicleCosmetics.h"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "content/Procedural.h"
#include "platform/Render.h"
#include "platform/World.h"
#include "traffic/sc_CarColorChange.h"
#include "traffic/sc_GiraRodas.h"
#include "traffic/sc_VeicleShadowOff.h"

namespace cosmetics {

namespace {

constexpr float kTyreWidth = 0.18f, kBarLength = 0.2f;

// The far form of a wheel: a six-sided tyre whose ends are polygons (no centre point: 4 faces
// each, not 6), and of the hub bar only its two ends on the axle, which are all of it that shows
// beyond the tyre (its sides stand out of the tyre by a centimetre). 28 faces instead of 36.
std::shared_ptr<const Mesh> farWheel(float radius, const Quat& side) {
    constexpr int kSides = 6;
    proc::MeshBuilder m(2);
    const float hh = kTyreWidth * 0.5f;
    const Vec3 top(0, hh, 0), bot(0, -hh, 0);
    auto at = [&](int i) {
        const float a = 2.0f * gwmath::kPi * static_cast<float>(i) / static_cast<float>(kSides);
        return Vec3(std::cos(a) * radius, 0, std::sin(a) * radius);
    };
    for (int i = 0; i < kSides; ++i) {
        const float a0 = 2.0f * gwmath::kPi * static_cast<float>(i) / static_cast<float>(kSides);
        const float a1 = 2.0f * gwmath::kPi * static_cast<float>(i + 1) / static_cast<float>(kSides);
        const Vec3 p0 = at(i), p1 = at(i + 1);
        const Vec3 n = side * glm::normalize(Vec3(std::cos((a0 + a1) * 0.5f), 0, std::sin((a0 + a1) * 0.5f)));
        m.tri(0, side * (p0 + bot), side * (p1 + top), side * (p1 + bot), n);
        m.tri(0, side * (p0 + bot), side * (p0 + top), side * (p1 + top), n);
    }
    for (int i = 1; i + 1 < kSides; ++i) {
        m.tri(0, side * (at(0) + top), side * (at(i + 1) + top), side * (at(i) + top), side * Vec3(0, 1, 0));
        m.tri(0, side * (at(0) + bot), side * (at(i) + bot), side * (at(i + 1) + bot), side * Vec3(0, -1, 0));
    }
    // The bar's ends, wound as MeshBuilder::box winds them.
    const Vec3 h(kBarLength * 0.5f, radius * 0.8f, radius * 0.175f);
    auto P = [&](float x, float y, float z) { return Vec3(x * h.x, y * h.y, z * h.z); };
    m.tri(1, P(1, -1, -1), P(1, 1, -1), P(1, 1, 1), Vec3(1, 0, 0));
    m.tri(1, P(1, -1, -1), P(1, 1, 1), P(1, -1, 1), Vec3(1, 0, 0));
    m.tri(1, P(-1, -1, -1), P(-1, -1, 1), P(-1, 1, 1), Vec3(-1, 0, 0));
    m.tri(1, P(-1, -1, -1), P(-1, 1, 1), P(-1, 1, -1), Vec3(-1, 0, 0));
    return m.build();
}

// A tyre with a light hub bar across it, so that its turning shows. The axle is the mesh's x.
// Made once per wheel size and shared (meshes are never changed once made).
std::shared_ptr<const Mesh> wheelMesh(float radius) {
    static std::vector<std::pair<float, std::shared_ptr<const Mesh>>> made;
    for (const auto& [r, mesh] : made)
        if (r == radius) return mesh;
    const Quat side = gwmath::angleAxis(90.0f, Vec3(0, 0, 1));
    proc::MeshBuilder m(2);
    m.cylinder(0, Vec3(0), radius, kTyreWidth, 12, side);
    m.box(1, Vec3(0), Vec3(kBarLength, radius * 1.6f, radius * 0.35f));
    // Wheels are most of a busy street's faces; a far one is drawn in its far form.
    auto wheel = std::make_shared<Mesh>(*m.build());
    wheel->coarse = farWheel(radius, side);
    made.emplace_back(radius, std::move(wheel));
    return made.back().second;
}

}  // namespace

void addCosmetics(World& w, GameObject* body, const Vec3& size, const WheelLayout& wl, int paintSlot) {
    const auto mesh = wheelMesh(wl.radius);
    int k = 0;
    for (float z : {wl.axleFront, wl.axleRear})
        for (float x : {-wl.halfTrack, wl.halfTrack}) {
            GameObject* roda = w.createObject("Roda" + std::to_string(k++), body);
            roda->transform().setLocalPosition(Vec3(x, wl.radius, z));
            proc::addMesh(roda, mesh, {Color(0.08f, 0.08f, 0.08f), Color(0.75f, 0.75f, 0.78f)});
            roda->addComponent<sc_GiraRodas>()->eixoX = true;
        }

    if (body->getComponent<MeshRenderer>()) body->addComponent<sc_CarColorChange>()->numMaterial = paintSlot;

    GameObject* sombra = w.createObject("Sombra", body);
    sombra->transform().setLocalPosition(Vec3(0, 0.02f, 0));
    sombra->transform().setLocalRotation(gwmath::angleAxis(90.0f, Vec3(1, 0, 0)));  // flat on the road
    auto* sp = sombra->addComponent<SpriteRenderer>();
    sp->sprite = proc::shadowSprite();
    sp->size = Vec2(size.x + 0.4f, size.z + 0.4f);
    sombra->addComponent<sc_VeicleShadowOff>();
}

}  // namespace cosmetics
