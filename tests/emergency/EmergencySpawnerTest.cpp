// The emergency spawner on a fixture: "CarCreator" with both spawners over three straight
// streets of one path each, a holder template, one emergency body template and no car bodies
// (so the car spawner never takes a street away).
#include <gtest/gtest.h>

#include <map>

#include "core/sc_GameCtrl.h"
#include "devices/sc_CruzOnOff.h"
#include "platform/Path.h"
#include "platform/Physics.h"
#include "platform/World.h"
#include "support/TestWorld.h"
#include "traffic/sc_CarCreator.h"
#include "traffic/sc_CarroCTRL.h"
#include "traffic/sc_EmegencyCarCreator.h"

namespace {

struct SpawnerFixture {
    TestWorld t;
    sc_CarCreator* cars = nullptr;
    sc_EmegencyCarCreator* em = nullptr;

    // Registering only stores the builders; loadSceneNow then runs the scene's, and both spawners
    // are found on the one "CarCreator" object. The raw pointers cars and em are good only while
    // that scene stays loaded.
    explicit SpawnerFixture(const std::string& scene = "Vila", int pathsPerStreet = 3, uint64_t seed = 1) : t(seed) {
        World& w = t.world;
        w.registerTemplate("Holder", [](World& world) {
            GameObject* o = world.createObject("Holder");
            o->addComponent<PathAnimator>();
            o->addComponent<sc_CarroCTRL>();
            return o;
        });
        w.registerTemplate("pref_Teste", [](World& world) {
            GameObject* o = world.createObject("pref_Teste");
            o->setTag("Veiculo");
            o->addComponent<BoxCollider>()->setEnabled(false);
            return o;
        });
        w.registerFolder("CarrosEmergencia", {"pref_Teste"});
        w.registerScene(scene, [pathsPerStreet](World& world) {
            std::vector<Ref<Path>> paths;
            for (int r = 0; r < 3; ++r)
                for (int j = 0; j < pathsPerStreet; ++j) {
                    GameObject* p = world.createObject("Caminho");
                    auto* path = p->addComponent<Path>();
                    // Streets lie 40 units apart and the paths of one street 6 apart, so street 2,
                    // path 1 runs at x = 86.
                    const float x = 40.0f * static_cast<float>(r) + 6.0f * static_cast<float>(j);
                    path->setPoints({{x, 0, 0}, {x, 0, 50}, {x, 0, 100}});
                    paths.emplace_back(path);
                }
            GameObject* cc = world.createObject("CarCreator");
            auto* c = cc->addComponent<sc_CarCreator>();
            auto* e = cc->addComponent<sc_EmegencyCarCreator>();
            c->carrosParent = e->carrosParent = Template{"Holder"};
            // Both spawners get the same flat list, street after street, and the same counts, so a
            // path index means the same to both. With three paths a street, street 2 owns entries
            // 6 to 8.
            c->splines = e->splines = paths;
            c->numRuas = e->numRuas = 3;
            c->numSplinesPorRua = e->numSplinesPorRua = {pathsPerStreet, pathsPerStreet, pathsPerStreet};
        });
        w.loadSceneNow(scene);
        GameObject* cc = w.find("CarCreator");
        cars = cc->getComponent<sc_CarCreator>();
        em = cc->getComponent<sc_EmegencyCarCreator>();
    }
    std::vector<sc_CarroCTRL*> vehicles() const {
        std::vector<sc_CarroCTRL*> out;
        for (GameObject* o : t.world.objects())
            if (auto* c = o->getComponent<sc_CarroCTRL>(); c && !o->destroyPending()) out.push_back(c);
        return out;
    }
};

}  // namespace

TEST(EmergencySpawner, StartsEachStreetOnItsOwnDrawBetweenSixteenAndTwentyOneSeconds) {
    SpawnerFixture f;
    EXPECT_EQ(f.em->carCreator.get(), f.cars);
    EXPECT_FLOAT_EQ(f.em->delayNewtimeDelay, 20.0f);
    std::vector<float> first = f.em->delayNewCar;
    ASSERT_EQ(first.size(), 3u);
    for (int r = 0; r < 3; ++r) {
        EXPECT_GE(first[r], 16.0f);
        EXPECT_LE(first[r], 21.0f);
        EXPECT_FLOAT_EQ(f.em->minDelayRua[r], 16.0f);
        EXPECT_FLOAT_EQ(f.em->maxDelayRua[r], 21.0f);
        EXPECT_TRUE(f.em->podeCriar[r]);
    }
    EXPECT_NE(first[0], first[1]);

    // Each street's first vehicle comes in the frame its own countdown runs out.
    std::vector<double> arrived(3, -1);
    // The longest first draw is 21 s, so by 22 s all three streets must have sent a vehicle. An
    // entry still at -1 would fail the comparison below.
    while (f.t.world.time() < 22) {
        f.t.frames(1);
        for (sc_CarroCTRL* v : f.vehicles())
            if (arrived[static_cast<size_t>(v->numRuaCriado)] < 0)
                arrived[static_cast<size_t>(v->numRuaCriado)] = f.t.world.time();
    }
    for (int r = 0; r < 3; ++r) EXPECT_NEAR(arrived[r], first[r], 2.5 * TestWorld::kDt) << r;
}

TEST(EmergencySpawner, MarksItsVehiclesAndTakesTheStreetFromTheCarSpawner) {
    SpawnerFixture f;
    f.t.frames(1);
    // Called directly, so the countdown plays no part; the first draws are at least 16 s, which
    // leaves this as the only vehicle after two frames.
    f.em->CreateCar(2);
    f.t.frames(1);  // the vehicle's own set-up
    auto v = f.vehicles();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_TRUE(v[0]->emergencyCar);
    EXPECT_EQ(v[0]->numRuaCriado, 2);
    EXPECT_EQ(v[0]->gameObject()->transform().child(0)->name(), "pref_Teste(Clone)");
    EXPECT_TRUE(v[0]->gameObject()->transform().child(0)->getComponent<BoxCollider>()->enabled());
    EXPECT_FALSE(f.cars->podeCriar[2]);
    EXPECT_TRUE(f.cars->podeCriar[0]);
    EXPECT_TRUE(f.em->podeCriar[2]);      // its own flag is the spawn area's business
    EXPECT_EQ(f.cars->naFaixa(2, 0), 1);  // counted in the car spawner's table
    EXPECT_EQ(sc_CruzOnOff::numCruz, 3);
}

TEST(EmergencySpawner, AcceptsOneMoreVehiclePerLaneThanTheCarSpawner) {
    struct Case {
        int lane0, lane1;
        bool created;
        int lane;
    };
    // Of two lanes the emptier is chosen, and lane 0 on a tie. A lane with 8 vehicles still takes
    // one more and a lane with 9 does not, so 9,8 gives lane 1 and 9,9 gives no path.
    const Case cases[] = {{8, 8, true, 0}, {9, 9, false, 0}, {9, 8, true, 1}, {8, 9, true, 0}, {0, 0, true, 0}};
    for (const Case& c : cases) {
        SpawnerFixture f;
        f.t.frames(1);
        // The counts go into the car spawner's table because the emergency spawner reads them
        // there. SelectSpline returns the path and leaves the lane in faixaEscolhida.
        f.cars->numNaFaixa[1] = {c.lane0, c.lane1};
        const int a = f.em->SelectSpline(1);
        EXPECT_EQ(a != sc_EmegencyCarCreator::kNenhumCaminho, c.created) << c.lane0 << "," << c.lane1;
        if (c.created) {
            EXPECT_EQ(f.em->faixaEscolhida, c.lane) << c.lane0 << "," << c.lane1;
        }
        // The car spawner refuses the same counts from 8 up.
        EXPECT_EQ(f.cars->SelectSpline(1) != sc_CarCreator::kNenhumCaminho, std::min(c.lane0, c.lane1) <= 7);
    }
}

TEST(EmergencySpawner, PicksPathsByTheSceneRuleOfTheCarSpawner) {
    // In "Cidade02", street 2: lane 1 takes path 1, lane 0 path 2, each on one draw in three.
    for (int lane = 0; lane < 2; ++lane) {
        SpawnerFixture f("Cidade02");
        f.t.frames(1);
        // Lane 1 is chosen only if it is emptier, hence 1,0; for lane 0 the tie 0,0 is enough.
        f.cars->numNaFaixa[2] = {lane == 1 ? 1 : 0, 0};
        std::map<int, int> seen;
        for (int i = 0; i < 300; ++i) ++seen[f.em->SelectSpline(2)];
        // The size is checked first because seen[...] below adds a zero entry for a missing key.
        // One draw in three makes about 100 of 300 for the rarer path, so the bound of 60 allows
        // for chance.
        EXPECT_EQ(seen.size(), 2u);
        EXPECT_GT(seen[0], seen[lane == 1 ? 1 : 2]);
        EXPECT_GT(seen[lane == 1 ? 1 : 2], 60);
    }
}

TEST(EmergencySpawner, NarrowsEveryTwentySecondsDownToHalfASecondAndTwo) {
    SpawnerFixture f;
    f.t.frames(1);
    for (size_t r = 0; r < 3; ++r) f.em->podeCriar[r] = false;  // no traffic: only the clock matters
    // One narrowing at 20 s takes 0.3 off both bounds: 16 to 15.7 and 21 to 20.7. The next, at 40
    // s, gives 15.4.
    f.t.seconds(20.5);
    EXPECT_NEAR(f.em->minDelayRua[0], 15.7f, 1e-4);
    EXPECT_NEAR(f.em->maxDelayRua[0], 20.7f, 1e-4);
    f.t.seconds(20);
    EXPECT_NEAR(f.em->minDelayRua[1], 15.4f, 1e-4);
    // 51 narrowings leave the lower bound at 0.7; the 52nd hits the floor. The upper one reaches 2
    // at the 64th.
    for (int k = 3; k <= 70; ++k) {
        // k counts on from the two narrowings already done. Clearing the timer makes NewDelay
        // narrow at once, and it must set the timer back to 20 s.
        f.em->delayNewtimeDelay = 0;
        f.em->NewDelay();
        EXPECT_FLOAT_EQ(f.em->delayNewtimeDelay, 20.0f);
        if (k == 51) {
            EXPECT_NEAR(f.em->minDelayRua[2], 0.7f, 1e-3);
        }
        // 0.7 - 0.3 would be 0.4, so the bound stops at 0.5; in the same way 2.1 - 0.3 = 1.8 stops
        // at 2 for the upper one.
        if (k == 52) {
            EXPECT_FLOAT_EQ(f.em->minDelayRua[2], 0.5f);
        }
        if (k == 63) {
            EXPECT_NEAR(f.em->maxDelayRua[2], 2.1f, 1e-3);
        }
        if (k == 64) {
            EXPECT_FLOAT_EQ(f.em->maxDelayRua[2], 2.0f);
        }
    }
    EXPECT_FLOAT_EQ(f.em->minDelayRua[0], 0.5f);
    EXPECT_FLOAT_EQ(f.em->maxDelayRua[0], 2.0f);
}

TEST(EmergencySpawner, ABlockedStreetGetsItsVehicleTheFrameItIsFreeAgain) {
    SpawnerFixture f;
    f.t.frames(1);
    f.em->podeCriar[0] = false;
    f.t.seconds(24);
    EXPECT_LT(f.em->delayNewCar[0], 0.0f);  // ran on below zero
    // The other two streets have sent theirs by 21 s and then wait at least 15.7 s more, so only
    // the blocked street's vehicle can come in the next frame.
    const size_t before = f.vehicles().size();
    f.em->podeCriar[0] = true;
    f.t.frames(1);
    auto v = f.vehicles();
    ASSERT_EQ(v.size(), before + 1);
    EXPECT_GE(f.em->delayNewCar[0], 15.0f);
}

TEST(EmergencySpawner, AfterTheGameEndsTheCountdownsGoOnButNothingComes) {
    SpawnerFixture f;
    f.t.frames(1);
    sc_GameCtrl::gameOver = true;
    // Two draws take at most 21 + 20.7 = 41.7 s, so in 45 s each street tries at least twice with
    // the game over.
    f.t.seconds(45);
    EXPECT_TRUE(f.vehicles().empty());
    for (size_t r = 0; r < 3; ++r) EXPECT_GT(f.em->delayNewCar[r], 0.0f);  // redrawn after each try
    EXPECT_LT(f.em->minDelayRua[0], 16.0f);
}
