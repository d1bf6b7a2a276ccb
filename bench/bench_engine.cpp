// One frame of the engine's loop: N objects with an empty script, and M colliders with bodies
// moving through a row of K static trigger volumes.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/Physics.h"
#include "platform/Prefs.h"
#include "platform/World.h"
#include "platform/headless/HeadlessPlatform.h"

namespace {

class EmptyScript : public Behaviour {
public:
    int frames = 0;
    void Update() override { ++frames; }
};

// Moves its object along x, wrapping over the row of triggers.
class Mover : public Behaviour {
public:
    float speed = 5;
    void Update() override {
        Vec3 p = transform().position();
        p.x += speed * deltaTime();
        if (p.x > 200) p.x -= 200;
        transform().setPosition(p);
    }
};

class Counter : public Behaviour {
public:
    int enters = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
};

struct Scene {
    HeadlessPlatform platform;
    PreferenceStore prefs;
    World world{platform, prefs, 1};
    Scene(int scripts, int movers, int triggers) {
        World::BuildScope build(world);
        for (int i = 0; i < scripts; ++i) world.createObject("s")->addComponent<EmptyScript>();
        for (int k = 0; k < triggers; ++k) {
            GameObject* t = world.createObject("trigger");
            // 20 lanes of 50 volumes, 4 units apart.
            t->transform().setPosition(
                Vec3(static_cast<float>(k % 50) * 4.0f + 2.0f, 0, static_cast<float>(k / 50) * 4.0f));
            auto* c = t->addComponent<BoxCollider>();
            c->setTrigger(true);
            c->setSize(Vec3(0.5f, 1, 1));
            t->addComponent<Counter>();
        }
        for (int m = 0; m < movers; ++m) {
            GameObject* o = world.createObject("mover");
            // The same 20 lanes, one mover every 4 units: each passes its lane's volumes in turn.
            o->transform().setPosition(Vec3(static_cast<float>(m % 50) * 4.0f, 0, static_cast<float>(m / 50) * 4.0f));
            o->addComponent<BoxCollider>()->setSize(Vec3(1, 1, 2));
            o->addComponent<Rigidbody>();
            o->addComponent<Mover>();
        }
        world.step(1.0f / 60);  // starts and first pairs
    }
};

void BM_Frame(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    for (auto _ : state) s.world.step(1.0f / 60);
    state.counters["pairs"] = static_cast<double>(s.world.physics().activePairCount());
}

}  // namespace

BENCHMARK(BM_Frame)
    ->ArgNames({"scripts", "movers", "triggers"})
    ->Args({10, 0, 0})
    ->Args({100, 0, 0})
    ->Args({1000, 0, 0})
    ->Args({0, 10, 1000})
    ->Args({0, 100, 1000})
    ->Args({0, 1000, 10})
    ->Args({0, 1000, 100})
    ->Args({0, 1000, 1000})
    ->Args({1000, 1000, 1000})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
