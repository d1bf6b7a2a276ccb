/*
 * Checks when a new car comes and which lane and path it gets. Spawner builds straight paths and
 * puts both spawners on one object; a test then either runs frames, so that the countdowns bring
 * the cars, or calls SelectSpline and CreateCar directly to look at a single decision. The tests
 * steer those decisions through numNaFaixa (vehicles per lane), podeCriar (whether a street's
 * entry is free) and nomeCidade (which scene's turns apply).
 */
#include <gtest/gtest.h>

#include <set>

#include "core/sc_GameCtrl.h"
#include "platform/Path.h"
#include "platform/Physics.h"
#include "platform/World.h"
#include "traffic/TrafficFixture.h"
#include "traffic/sc_EmegencyCarCreator.h"

namespace {

// A spawner with `perStreet` straight paths on each of three streets, 200 units long so that no
// car reaches anything, and an emergency spawner beside it.
struct Spawner : TestWorld {
    sc_CarCreator* cc = nullptr;
    sc_EmegencyCarCreator* ecc = nullptr;
    explicit Spawner(std::vector<int> perStreet = {2, 2, 3}, uint64_t seed = 1) : TestWorld(seed) {
        vehicles::registerVehicles(world);
        World::BuildScope build(world);
        GameObject* o = world.createObject("CarCreator");
        cc = o->addComponent<sc_CarCreator>();
        ecc = o->addComponent<sc_EmegencyCarCreator>();
        ecc->numRuas = static_cast<int>(perStreet.size());  // its flags come up free, one per street
        cc->carrosParent = Template{vehicles::kHolderTemplate};
        cc->numRuas = static_cast<int>(perStreet.size());
        cc->numSplinesPorRua = perStreet;
        for (size_t r = 0; r < perStreet.size(); ++r)
            for (int k = 0; k < perStreet[r]; ++k) {
                // Appended piece by piece: GCC 12 at -O3 warns falsely (restrict) on "R" + string.
                std::string name = "R";
                name += std::to_string(r);
                name += 'P';
                name += std::to_string(k);
                auto* p = world.createObject(name)->addComponent<Path>();
                const float x = 100.0f * static_cast<float>(r) + 10.0f * static_cast<float>(k);
                p->setPoints({Vec3(x, 0, 0), Vec3(x, 0, 200)});
                // The list is flat, street after street, so the order of these loops must match
                // numSplinesPorRua. With {2, 2, 3}, street 1 owns entries 2 and 3 and street 2
                // owns entries 4 to 6.
                cc->splines.emplace_back(p);
            }
    }
    int holders() const {
        int n = 0;
        for (GameObject* o : world.objects())
            if (o->getComponent<sc_CarroCTRL>()) ++n;
        return n;
    }
    std::vector<sc_CarroCTRL*> cars() const {
        std::vector<sc_CarroCTRL*> out;
        for (GameObject* o : world.objects())
            if (auto* c = o->getComponent<sc_CarroCTRL>()) out.push_back(c);
        return out;
    }
};

TEST(CarSpawner, SetUpSplitsThePathsByStreetAndFindsTheFolder) {
    Spawner s;
    ASSERT_EQ(s.cc->ruaSplines.size(), 3u);
    EXPECT_EQ(s.cc->ruaSplines[0][1].get(), s.cc->splines[1].get());
    EXPECT_EQ(s.cc->ruaSplines[1][0].get(), s.cc->splines[2].get());
    EXPECT_EQ(s.cc->ruaSplines[2][2].get(), s.cc->splines[6].get());
    // Street 0 has only paths 0 and 1, so its third slot must exist and be empty.
    EXPECT_FALSE(s.cc->ruaSplines[0][2]);
    EXPECT_EQ(s.cc->carros.size(), 4u);
    EXPECT_EQ(s.cc->eCarCriator.get(), s.ecc);
    EXPECT_EQ(s.cc->delayNewtimeDelay, 10.0f);
}

TEST(CarSpawner, EveryStreetGetsItsFirstCarAfterOneSecond) {
    Spawner s({3, 3, 3});  // any scene name: every street may draw paths 0 to 2
    s.seconds(0.95);
    EXPECT_EQ(s.holders(), 0);
    s.seconds(0.1);
    EXPECT_EQ(s.holders(), 3);
    std::set<int> ruas;
    for (auto* c : s.cars()) ruas.insert(c->numRuaCriado);
    EXPECT_EQ(ruas, (std::set<int>{0, 1, 2}));
}

TEST(CarSpawner, CreatesTheVehicleAtThePathStartShiftedIntoItsLane) {
    Spawner s;
    s.cc->nomeCidade = "Cidade01";  // streets 0 and 1 only pick paths 0 and 1
    s.cc->numNaFaixa[0] = {3, 2};   // lane 1 is emptier
    s.cc->CreateCar(0);
    s.cc->numNaFaixa[1] = {2, 2};  // a tie gives lane 0
    s.cc->CreateCar(1);
    // A new car also blocks its street for the emergency spawner; street 2 got no car and stays
    // free.
    EXPECT_FALSE(s.ecc->podeCriar[0]);
    EXPECT_FALSE(s.ecc->podeCriar[1]);
    EXPECT_TRUE(s.ecc->podeCriar[2]);
    for (sc_CarroCTRL* c : s.cars()) {
        GameObject* holder = c->gameObject();
        GameObject* body = holder->transform().child(0);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->tag(), "Veiculo");
        EXPECT_TRUE(body->getComponent<BoxCollider>()->enabled());
        // The holder stays exactly on the path start and only the body, its first child, carries
        // the sideways shift: 1.0 to 1.2 towards +x for lane 1, the same towards -x for lane 0.
        const Vec3 start = c->spline->position(0);
        EXPECT_EQ(holder->transform().position(), start);
        const float dx = body->transform().position().x - start.x;
        if (c->numRuaCriado == 0) {
            EXPECT_EQ(c->numFaixa, 1);
            EXPECT_GE(dx, 1.0f);
            EXPECT_LE(dx, 1.2f);
        } else {
            EXPECT_EQ(c->numFaixa, 0);
            EXPECT_GE(dx, -1.2f);
            EXPECT_LE(dx, -1.0f);
        }
        EXPECT_FALSE(c->emergencyCar);
    }
}

TEST(CarSpawner, LaneChoiceAndTheFullLaneLimit) {
    struct Case {
        int lane0, lane1;
        int wantLane;  // -1: no car
    };
    // The emptier lane wins, a tie goes to lane 0, and a lane holding 8 is full. So {8, 7} still
    // gives lane 1, while {8, 8} gives no car.
    const Case cases[] = {{8, 7, 1}, {7, 8, 0}, {8, 8, -1}, {0, 0, 0}, {5, 5, 0}, {3, 1, 1}};
    for (const Case& c : cases) {
        Spawner s;
        s.cc->numNaFaixa[0] = {c.lane0, c.lane1};
        // The call returns the path number and leaves the lane in faixaEscolhida, so the lane has
        // to be read after it.
        const int a = s.cc->SelectSpline(0);
        if (c.wantLane < 0) {
            EXPECT_EQ(a, sc_CarCreator::kNenhumCaminho) << c.lane0 << "," << c.lane1;
            s.cc->CreateCar(0);
            EXPECT_EQ(s.holders(), 0);
        } else {
            EXPECT_NE(a, sc_CarCreator::kNenhumCaminho);
            EXPECT_EQ(s.cc->faixaEscolhida, c.wantLane) << c.lane0 << "," << c.lane1;
        }
    }
}

// The first attempt comes at 1 s and fails on street 0. Without a new draw its countdown would
// stand near -0.05 by 1.05 s; a value of 2 or more shows that the failed attempt was still
// followed by a fresh delay.
TEST(CarSpawner, BothLanesFullDrawsTheNextDelayAnyway) {
    Spawner s;
    s.cc->numNaFaixa[0] = {8, 8};
    s.seconds(1.05);
    EXPECT_GE(s.cc->delayNewCar[0], 2.0f);  // a fresh draw from [2.5, 5], less this frame
    for (auto* c : s.cars()) EXPECT_NE(c->numRuaCriado, 0);
}

// The path number each scene's rule gives for street, lane and draw d.
// The path of a new car in each city: where a street turns, lane by lane, for the draws
// d = 0, 1, 2. Every street not written here goes along path d.
struct PathRow {
    const char* scene;
    int street, lane;
    int path[3];
};
// Read a row as scene, street, lane, then the path for each draw: in Cidade01, street 2, lane 0,
// the draws 0, 1, 2 lead to paths 1, 2, 0.
const PathRow kTurns[] = {
    {"Cidade01", 0, 0, {1, 0, 0}}, {"Cidade01", 0, 1, {0, 0, 0}}, {"Cidade01", 1, 0, {0, 0, 0}},
    {"Cidade01", 1, 1, {1, 0, 0}}, {"Cidade01", 2, 0, {1, 2, 0}}, {"Cidade01", 2, 1, {0, 0, 0}},
    {"Cidade03", 0, 0, {1, 0, 0}}, {"Cidade03", 0, 1, {0, 0, 0}}, {"Cidade03", 1, 0, {0, 0, 0}},
    {"Cidade03", 1, 1, {1, 0, 0}}, {"Cidade03", 2, 0, {1, 1, 0}}, {"Cidade03", 2, 1, {2, 2, 0}},
    {"Cidade02", 0, 0, {1, 0, 0}}, {"Cidade02", 0, 1, {0, 0, 0}}, {"Cidade02", 1, 0, {0, 0, 0}},
    {"Cidade02", 1, 1, {1, 1, 1}}, {"Cidade02", 2, 0, {2, 0, 0}}, {"Cidade02", 2, 1, {1, 0, 0}},
    {"Cidade04", 0, 0, {0, 0, 0}}, {"Cidade04", 0, 1, {1, 0, 0}}, {"Cidade04", 1, 0, {1, 0, 0}},
    {"Cidade04", 1, 1, {0, 0, 0}}, {"Cidade04", 2, 0, {0, 0, 2}}, {"Cidade04", 2, 1, {1, 1, 2}},
};

int expectedPath(const std::string& scene, int rua, int L, int d) {
    for (const PathRow& r : kTurns)
        if (scene == r.scene && r.street == rua && r.lane == L) return r.path[d];
    // Reached by streets without a row, such as street 3 of each city, and by all of Praia.
    return d;
}

TEST(CarSpawner, PathRulePerSceneStreetLaneAndDraw) {
    Spawner s({3, 3, 3, 3});
    for (const std::string scene : {"Cidade01", "Cidade02", "Cidade03", "Cidade04", "Praia"}) {
        s.cc->nomeCidade = scene;
        for (int rua = 0; rua < 4; ++rua)
            for (int L = 0; L < 2; ++L) {
                std::set<int> seen;
                // Enough repeats for draws 0, 1 and 2 to each turn up; the check on seen below
                // fails if one did not, since its column would then be untested.
                for (int k = 0; k < 60; ++k) {
                    // Set before every pick to force the lane: {1, 0} makes lane 1 the emptier,
                    // and the tie {0, 0} gives lane 0.
                    s.cc->numNaFaixa[static_cast<size_t>(rua)] =
                        L == 1 ? std::array<int, 2>{1, 0} : std::array<int, 2>{0, 0};
                    // A copy, so drawing from it leaves the world's generator where it was and
                    // SelectSpline then draws the same number. This holds only while the path draw
                    // is the first one SelectSpline makes, with the same range.
                    Random peek = s.world.random();
                    const int d = peek.range(0, 3);
                    const int a = s.cc->SelectSpline(rua);
                    ASSERT_EQ(s.cc->faixaEscolhida, L);
                    ASSERT_EQ(a, expectedPath(scene, rua, L, d))
                        << scene << " street " << rua << " lane " << L << " d " << d;
                    seen.insert(d);
                }
                EXPECT_EQ(seen.size(), 3u) << "every draw came up";
            }
    }
}

// Each street has path 0 only, so draws 1 and 2 point at empty slots and must make no car. Over 30
// calls both outcomes come up, hence more than 0 cars but fewer than 30.
TEST(CarSpawner, AStreetWithTooFewPathsGetsNoCarFromAPickBeyondThem) {
    Spawner s({1, 1, 1});
    s.cc->nomeCidade = "Praia";  // every street draws paths 0, 1, 2
    for (int k = 0; k < 30; ++k) s.cc->CreateCar(2);
    s.frames(1);
    const int made = s.holders();
    EXPECT_GT(made, 0);
    EXPECT_LT(made, 30);
}

// While the entry is blocked the countdown is not drawn again but runs on below zero: it starts at
// 1 s, so after 4 s it is near -3. Being overdue, it brings exactly one car in the first frame
// after the flag is freed.
TEST(CarSpawner, ABlockedEntryGetsItsCarInTheFirstFrameItIsFree) {
    Spawner s({3, 3, 3});  // any scene name: every street may draw paths 0 to 2
    s.cc->podeCriar[1] = false;
    s.seconds(4.0);
    for (auto* c : s.cars()) EXPECT_NE(c->numRuaCriado, 1);
    EXPECT_LT(s.cc->delayNewCar[1], -2.5f);
    s.cc->podeCriar[1] = true;
    s.frames(1);
    int onStreet1 = 0;
    for (auto* c : s.cars()) onStreet1 += c->numRuaCriado == 1;
    EXPECT_EQ(onStreet1, 1);
}

// Each narrowing takes 0.3 off both ends of [2.5, 5], first at 10 s and then every 15 s. The
// eleventh, at 160 s, leaves the maximum at 5 - 3.3 = 1.7, while the minimum has been at its floor
// of 1.0 since the fifth. The twelfth, at 175 s, would give 1.4 and stops at the floor of 1.5.
TEST(CarSpawner, DelaysNarrowToTheirFloors) {
    Spawner s({0, 0, 0});  // no paths: the countdowns run, no car comes
    s.seconds(10.05);
    EXPECT_FLOAT_EQ(s.cc->minDelayRua[0], 2.2f);
    EXPECT_FLOAT_EQ(s.cc->maxDelayRua[0], 4.7f);
    EXPECT_GT(s.cc->delayNewtimeDelay, 14.9f);  // reset to 15 a few frames ago
    s.seconds(160.0);                           // 170 s: 11 narrowings
    EXPECT_NEAR(s.cc->maxDelayRua[2], 1.7f, 1e-4f);
    EXPECT_EQ(s.cc->minDelayRua[2], 1.0f);
    s.seconds(6.0);  // past 175 s (each period also holds the frame that ended the last one)
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(s.cc->minDelayRua[static_cast<size_t>(r)], 1.0f);
        EXPECT_EQ(s.cc->maxDelayRua[static_cast<size_t>(r)], 1.5f);
    }
    EXPECT_EQ(s.holders(), 0);
}

TEST(CarSpawner, NoCarAfterTheGameIsOverButTheCountdownsGoOn) {
    Spawner s;
    sc_GameCtrl::gameOver = true;
    s.seconds(12.0);
    EXPECT_EQ(s.holders(), 0);
    // One narrowing, from 2.5, has taken place at 10 s although the game is over.
    EXPECT_FLOAT_EQ(s.cc->minDelayRua[0], 2.2f);
    EXPECT_LE(s.cc->delayNewCar[0], 5.0f);
}

}  // namespace
