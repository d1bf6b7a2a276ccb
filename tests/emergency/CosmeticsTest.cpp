// Roof lights and paint of the vehicle bodies.
#include <gtest/gtest.h>

#include <cmath>

#include "content/Procedural.h"
#include "platform/Render.h"
#include "platform/World.h"
#include "support/TestWorld.h"
#include "traffic/sc_CarColorChange.h"
#include "traffic/sc_CarroCTRL.h"
#include "traffic/sc_GiraRodas.h"
#include "traffic/sc_LuzesAmbulancia.h"
#include "traffic/sc_LuzesBombeiro.h"
#include "traffic/sc_LuzesPolicia.h"
#include "traffic/sc_VeicleShadowOff.h"

namespace {

std::vector<Light*> lampsOn(World& w, GameObject* body, int n) {
    std::vector<Light*> out;
    for (int i = 0; i < n; ++i) out.push_back(w.createObject("Luz" + std::to_string(i), body)->addComponent<Light>());
    return out;
}
}  // namespace

TEST(Luzes, EachKindSwitchesItsLightsEveryTwentiethOfASecond) {
    // Toggles counted over 10 s = 200 blink steps (the first one at once).
    TestWorld t(7);
    World& w = t.world;
    std::vector<Light*> amb, bomb, pol;
    {
        World::BuildScope build(w);
        GameObject* a = w.createObject("Ambulancia");
        amb = lampsOn(w, a, 1);
        a->addComponent<sc_LuzesAmbulancia>()->luz = amb[0];
        GameObject* b = w.createObject("Bombeiro");
        bomb = lampsOn(w, b, 4);
        auto* lb = b->addComponent<sc_LuzesBombeiro>();
        for (Light* l : bomb) lb->luzes.emplace_back(l);
        GameObject* p = w.createObject("Policia");
        pol = lampsOn(w, p, 2);
        auto* lp = p->addComponent<sc_LuzesPolicia>();
        lp->luzes[0] = pol[0];
        lp->luzes[1] = pol[1];
    }
    int toggles[3] = {0, 0, 0};
    auto states = [&] {
        std::vector<bool> s;
        for (auto* v : {&amb, &bomb, &pol})
            for (Light* l : *v) s.push_back(l->enabled());
        return s;
    };
    std::vector<bool> last = states();
    const int sizes[3] = {1, 4, 2};
    for (int i = 0; i < 600; ++i) {
        t.frames(1);
        const std::vector<bool> now = states();
        size_t at = 0;
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < sizes[k]; ++j, ++at) toggles[k] += now[at] != last[at] ? 1 : 0;
        last = now;
    }
    // One light of the fire engine and of the police car switches on every step.
    EXPECT_EQ(toggles[1], 201);
    EXPECT_EQ(toggles[2], 201);
    // The ambulance's light switches on one step in four, on average.
    EXPECT_GT(toggles[0], 30);
    EXPECT_LT(toggles[0], 75);

    // Paused: the blink schedules wait.
    w.setTimeScale(0);
    const std::vector<bool> held = states();
    t.frames(60);
    EXPECT_EQ(states(), held);
}

TEST(CarColorChange, EachVehiclePaintsOnlyItsOwnPaintSlot) {
    TestWorld t(3);
    World& w = t.world;
    const Color base(0.5f, 0.5f, 0.5f, 1);
    auto mesh = proc::MeshBuilder(3).box(0, Vec3(0), Vec3(1)).box(1, Vec3(0), Vec3(1)).box(2, Vec3(0), Vec3(1)).build();
    auto paint = [&](int slot) {
        World::BuildScope build(w);
        GameObject* o = w.createObject("Carroceria");
        MeshRenderer* r = proc::addMesh(o, mesh, {base, base, base});
        o->addComponent<sc_CarColorChange>()->numMaterial = slot;
        return r;
    };
    MeshRenderer* a = paint(1);
    MeshRenderer* b = paint(1);
    EXPECT_NE(a->materials[1].color, base);
    EXPECT_NE(a->materials[1].color, b->materials[1].color);
    EXPECT_EQ(a->materials[1].color.a, 1.0f);
    EXPECT_EQ(a->materials[0].color, base);
    EXPECT_EQ(a->materials[2].color, base);
    MeshRenderer* c = paint(5);  // no such slot: the body keeps its colours
    for (const Material& m : c->materials) EXPECT_EQ(m.color, base);
}

namespace {

// A vehicle holder with a body, a wheel per axis combination and a shadow.
struct VehicleFixture {
    TestWorld t;
    sc_CarroCTRL* carro = nullptr;
    GameObject* rodaX = nullptr;
    GameObject* rodaXZ = nullptr;
    GameObject* rodaNenhum = nullptr;
    SpriteRenderer* sombra = nullptr;
    VehicleFixture() {
        World& w = t.world;
        World::BuildScope build(w);
        GameObject* holder = w.createObject("Holder");
        holder->transform().setRotation(gwmath::fromEuler(Vec3(0, 90, 0)));
        carro = holder->addComponent<sc_CarroCTRL>();
        GameObject* body = w.createObject("Corpo", holder);
        auto roda = [&](const char* name, bool x, bool z) {
            GameObject* o = w.createObject(name, body);
            auto* g = o->addComponent<sc_GiraRodas>();
            g->eixoX = x;
            g->eixoZ = z;
            return o;
        };
        rodaX = roda("RodaX", true, false);
        rodaXZ = roda("RodaXZ", true, true);
        rodaNenhum = roda("Roda", false, false);
        GameObject* s = w.createObject("Sombra", body);
        sombra = s->addComponent<SpriteRenderer>();
        s->addComponent<sc_VeicleShadowOff>();
    }
};

float angleBetween(const Quat& a, const Quat& b) {
    return glm::degrees(2.0f * std::acos(std::min(1.0f, std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))))));
}

}  // namespace

TEST(GiraRodas, TurnsOneHundredDegreesPerSecondForEachUnitOfSpeedAboutItsOwnAxes) {
    VehicleFixture f;
    f.t.frames(1);  // set-ups (and a first turn at the drawn top speed)
    const Quat x0 = f.rodaX->transform().localRotation();
    const Quat xz0 = f.rodaXZ->transform().localRotation();
    f.carro->baseSpeed = 5;
    f.carro->status = sc_CarroCTRL::Andando;
    const float dt = 0.01f;
    f.t.frames(10, dt);  // 0.1 s at speed 5: 50 degrees
    EXPECT_LT(angleBetween(f.rodaX->transform().localRotation(), x0 * gwmath::angleAxis(50.0f, Vec3(-1, 0, 0))), 0.05f);
    // Two flags: both turns every frame, x first.
    Quat both = xz0;
    for (int i = 0; i < 10; ++i)
        both = both * gwmath::angleAxis(5.0f, Vec3(-1, 0, 0)) * gwmath::angleAxis(5.0f, Vec3(0, 0, -1));
    EXPECT_LT(angleBetween(f.rodaXZ->transform().localRotation(), both), 0.05f);
    EXPECT_EQ(f.rodaNenhum->transform().localRotation(), Quat(1, 0, 0, 0));

    // Paused, or standing: no turn.
    const Quat held = f.rodaX->transform().localRotation();
    f.t.world.setTimeScale(0);
    f.t.frames(10, dt);
    EXPECT_EQ(f.rodaX->transform().localRotation(), held);
    f.t.world.setTimeScale(1);
    f.carro->baseSpeed = 0;
    f.carro->status = sc_CarroCTRL::Parado;
    f.t.frames(10, dt);
    EXPECT_LT(angleBetween(f.rodaX->transform().localRotation(), held), 1e-3f);
}

TEST(VeicleShadowOff, TheShadowGoesAfterACrash) {
    VehicleFixture f;
    f.t.frames(3);
    EXPECT_TRUE(f.sombra->enabled());
    f.carro->colisao = true;
    f.t.frames(1);
    EXPECT_FALSE(f.sombra->enabled());
}

TEST(GiraRodas, EveryWheelOfABodyTurnsWithItsVehicleHoweverManyItHas) {
    // Six wheels (more than a car's four), one switched off and one destroyed on the way; then one
    // that turns about another axis and two set on turned, each to turn as it would alone on a
    // body of its own.
    TestWorld t;
    World& w = t.world;
    struct Eixos {
        bool x, z;
    };
    std::vector<sc_CarroCTRL*> carros;
    auto veiculo = [&](std::vector<GameObject*>& rodas, std::initializer_list<Eixos> eixos) {
        GameObject* holder = w.createObject("Holder" + std::to_string(carros.size()));
        carros.push_back(holder->addComponent<sc_CarroCTRL>());
        GameObject* body = w.createObject("Corpo", holder);
        for (const Eixos& e : eixos) {
            GameObject* o = w.createObject("Roda" + std::to_string(rodas.size()), body);
            auto* g = o->addComponent<sc_GiraRodas>();
            g->eixoX = e.x;
            g->eixoZ = e.z;
            rodas.push_back(o);
        }
    };
    const Eixos x{true, false}, z{false, true};
    std::vector<GameObject*> rodas, sozinhas;
    {
        World::BuildScope build(w);
        veiculo(rodas, {x, x, x, x, x, x, z, x, x});
        for (const Eixos& e : {z, x, x}) veiculo(sozinhas, {e});
    }
    t.frames(1);  // their Start draws a speed: from here on all go at 5
    for (sc_CarroCTRL* c : carros) {
        c->status = sc_CarroCTRL::Andando;
        c->baseSpeed = 5;
    }
    // The one about z starts where the wheel before it stands; the other two start turned.
    const Quat inicio[3] = {rodas[5]->transform().localRotation(), gwmath::angleAxis(90.0f, Vec3(0, 1, 0)),
                            gwmath::angleAxis(45.0f, Vec3(0, 1, 0))};
    for (size_t k = 0; k < 3; ++k)
        for (GameObject* r : {rodas[6 + k], sozinhas[k]}) r->transform().setLocalRotation(inicio[k]);
    rodas[1]->getComponent<sc_GiraRodas>()->setEnabled(false);
    w.destroy(rodas[4]);
    const Quat antes = rodas[0]->transform().localRotation();
    const Quat parada = rodas[1]->transform().localRotation();
    t.frames(10, 0.01f);  // 0.1 s at speed 5: 50 degrees
    const Quat girada = rodas[0]->transform().localRotation();
    EXPECT_LT(angleBetween(girada, antes * gwmath::angleAxis(50.0f, Vec3(-1, 0, 0))), 0.05f);
    EXPECT_EQ(rodas[1]->transform().localRotation(), parada);
    for (size_t i : {2u, 3u, 5u}) EXPECT_EQ(rodas[i]->transform().localRotation(), girada) << "wheel " << i;
    for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ(rodas[6 + k]->transform().localRotation(), sozinhas[k]->transform().localRotation())
            << "wheel " << 6 + k;
}
