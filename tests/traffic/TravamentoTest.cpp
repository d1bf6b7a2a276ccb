#include <gtest/gtest.h>

#include <vector>

#include "app/HeapCount.h"
#include "core/sc_GameCtrl.h"
#include "traffic/TrafficFixture.h"
#include "traffic/sc_ChecaCarroFrente.h"
#include "traffic/sc_ChecaTravamento.h"

namespace {

// Vehicles far apart on their own paths; who waits for whom is set by hand after their set-up,
// as the car-ahead sensors would leave it.
struct Fila : TrafficFixture {
    explicit Fila(int n) {
        for (int i = 0; i < n; ++i) {
            const float x = 40.0f * static_cast<float>(i);
            carros.push_back(vehicle(path("P" + std::to_string(i), Vec3(x, 0, 0), Vec3(x, 0, 30)), 0));
        }
        frames(1);
    }
    // `a` stands behind `b`.
    void espera(int a, int b) {
        sc_CarroCTRL* c = carros[static_cast<size_t>(a)];
        c->status = sc_CarroCTRL::Parado;
        c->carroFrente = true;
        c->getComponentInChildren<sc_ChecaCarroFrente>()->carroFrente = body(carros[static_cast<size_t>(b)]);
    }
    std::vector<sc_CarroCTRL*> carros;
};

TEST(Travamento, ARingOfStandingVehiclesThatWaitForEachOtherIsALock) {
    struct Caso {
        const char* what;
        std::vector<std::pair<int, int>> esperas;
        int parado;             // a vehicle set standing with nobody ahead (-1 none)
        std::vector<int> anel;  // the ring as named in the trace: from where the first walk meets it
    };
    const Caso casos[] = {
        {"three round a ring", {{0, 1}, {1, 2}, {2, 0}}, -1, {0, 1, 2}},
        {"a ring of three with one more queued behind it", {{0, 1}, {1, 2}, {2, 0}, {3, 0}}, -1, {0, 1, 2}},
        {"a queue that runs into a ring half way round", {{0, 2}, {1, 2}, {2, 3}, {3, 1}}, -1, {2, 3, 1}},
        {"a queue whose first vehicle stands at a light", {{0, 1}, {1, 2}}, 2, {}},
        {"a ring in which one vehicle is still moving", {{0, 1}, {1, 2}, {2, 0}}, -1, {}},
    };
    for (const Caso& c : casos) {
        Fila f(4);
        for (auto [a, b] : c.esperas) f.espera(a, b);
        if (c.parado >= 0) f.carros[static_cast<size_t>(c.parado)]->status = sc_CarroCTRL::Parado;
        if (c.anel.empty() && c.parado < 0) f.carros[2]->status = sc_CarroCTRL::Andando;
        std::vector<sc_CarroCTRL*> quer;
        for (int k : c.anel) quer.push_back(f.carros[static_cast<size_t>(k)]);
        EXPECT_EQ(sc_ChecaTravamento::anel(f.world), quer) << c.what;
    }
}

// The look's lists keep room for a busy city from the start: a queue of forty, each waiting for
// the next, is looked at without going to the heap.
TEST(Travamento, ALongQueueIsLookedAtWithoutTakingFromTheHeap) {
    if (!heapAllocationsSoFar()) GTEST_SKIP() << "this build keeps the sanitizer's allocator";
    Fila f(40);
    auto* checa = f.world.find("CarCreator")->addComponent<sc_ChecaTravamento>();
    for (int i = 0; i + 1 < 40; ++i) f.espera(i, i + 1);
    f.carros.back()->status = sc_CarroCTRL::Parado;
    f.frames(1);
    const uint64_t antes = *heapAllocationsSoFar();
    for (int k = 0; k < 2 * 60; ++k) checa->Update();  // two seconds of frames: several looks
    EXPECT_EQ(*heapAllocationsSoFar() - antes, 0u);
}

TEST(Travamento, ALockThatHoldsEndsTheGameWithItsOwnCause) {
    Fila f(3);
    f.world.find("CarCreator")->addComponent<sc_ChecaTravamento>();
    f.espera(0, 1);
    f.espera(1, 2);
    f.espera(2, 0);
    f.seconds(sc_ChecaTravamento::kTempo - 1.0);
    EXPECT_FALSE(sc_GameCtrl::gameOver) << "a ring may still break up by itself";
    f.seconds(2.0);
    EXPECT_TRUE(sc_GameCtrl::gameOver);
    EXPECT_EQ(sc_GameCtrl::causaFim, sc_GameCtrl::CausaFim::Travamento);
}

}  // namespace
