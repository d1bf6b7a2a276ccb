#include "content/VehicleCosmetics.h"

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

// A tyre with a light hub bar across it, so that its turning shows. The axle is the mesh's x.
// Made once per wheel size and shared (meshes are never changed once made).
std::shared_ptr<const Mesh> wheelMesh(float radius) {
    static std::vector<std::pair<float, std::shared_ptr<const Mesh>>> made;
    for (const auto& [r, mesh] : made)
        if (r == radius) return mesh;
    const Quat side = gwmath::angleAxis(90.0f, Vec3(0, 0, 1));
    auto build = [&](int sides) {
        proc::MeshBuilder m(2);
        m.cylinder(0, Vec3(0), radius, 0.18f, sides, side);
        m.box(1, Vec3(0), Vec3(0.2f, radius * 1.6f, radius * 0.35f));
        return m.build();
    };
    // Wheels are most of a busy street's faces; a far one is drawn as a six-sided one.
    auto wheel = std::make_shared<Mesh>(*build(12));
    wheel->coarse = build(6);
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
