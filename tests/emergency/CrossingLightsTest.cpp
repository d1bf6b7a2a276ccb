// The switchboard and the warning crosses, on a fixture of three crosses (streets 0..2).
#include <gtest/gtest.h>

#include "content/EmergencyContent.h"
#include "devices/sc_CruzOnOff.h"
#include "devices/sc_PiscaCruzEmergency.h"
#include "platform/Render.h"
#include "platform/World.h"
#include "support/TestWorld.h"

namespace {

struct CrossFixture {
    TestWorld t;
    std::vector<sc_PiscaCruzEmergency*> cruzes;
    CrossFixture() {
        World::BuildScope build(t.world);
        for (int k = 0; k < 3; ++k) {
            const Vec3 p(10.0f * static_cast<float>(k), 0, 0);
            cruzes.push_back(
                emergency::addCruz(t.world, "Cruz0" + std::to_string(k + 1), p + Vec3(0, 3, 0), p, Vec3(4, 2, 1), 0));
        }
        emergency::addCruzOnOff(t.world, cruzes);
    }
    bool shown(int k) const { return cruzes[static_cast<size_t>(k)]->spRend->enabled(); }
};

}  // namespace

TEST(CruzOnOff, TheLaterOfTwoRequestsInOneFrameWins) {
    sc_CruzOnOff::numCruz = 3;  // left over from another scene: cleared when the switchboard comes up
    CrossFixture f;
    EXPECT_EQ(sc_CruzOnOff::numCruz, 0);
    f.t.frames(1);
    sc_CruzOnOff::numCruz = 1;
    sc_CruzOnOff::numCruz = 3;
    f.t.frames(1);
    EXPECT_FALSE(f.cruzes[0]->liga);
    EXPECT_FALSE(f.cruzes[1]->liga);
    EXPECT_TRUE(f.cruzes[2]->liga);
    EXPECT_EQ(sc_CruzOnOff::numCruz, 0);
}

TEST(CruzOnOff, ARequestForAStreetWithoutACrossIsDropped) {
    CrossFixture f;
    f.t.frames(1);
    sc_CruzOnOff::numCruz = 7;
    f.t.frames(1);
    EXPECT_EQ(sc_CruzOnOff::numCruz, 0);
    for (auto* c : f.cruzes) EXPECT_FALSE(c->liga);
}

TEST(PiscaCruzEmergency, BlinksHalfASecondOnHalfASecondOffAndGoesDarkAtOnce) {
    CrossFixture f;
    // An idle cross is never seen, not even on its first frame.
    for (int i = 0; i < 120; ++i) {
        f.t.frames(1);
        ASSERT_FALSE(f.shown(0));
    }
    sc_CruzOnOff::numCruz = 1;
    f.t.frames(2);
    // The countdown left from start-up (0.5 s) runs out first, then the cross flips every 0.5 s.
    std::vector<bool> phases;
    for (int i = 0; i < 8; ++i) {
        f.t.seconds(0.25);
        phases.push_back(f.shown(0));
    }
    EXPECT_EQ(phases, (std::vector<bool>{false, true, true, false, false, true, true, false}));

    // Switched on again while on: the rhythm goes on without a break.
    const float before = f.cruzes[0]->pisca;
    sc_CruzOnOff::numCruz = 1;
    f.t.frames(1);
    EXPECT_NEAR(f.cruzes[0]->pisca, before - TestWorld::kDt, 1e-4);

    f.t.seconds(0.5);
    ASSERT_TRUE(f.shown(0));
    f.cruzes[0]->liga = false;
    f.t.frames(1);
    EXPECT_FALSE(f.shown(0));
    const float held = f.cruzes[0]->pisca;
    f.t.seconds(2);
    EXPECT_FALSE(f.shown(0));
    EXPECT_FLOAT_EQ(f.cruzes[0]->pisca, held);
    EXPECT_FALSE(f.shown(1));
}

TEST(PiscaCruzEmergency, StandsStillWhilePaused) {
    CrossFixture f;
    sc_CruzOnOff::numCruz = 2;
    f.t.frames(1);
    f.t.seconds(0.3);
    f.t.world.setTimeScale(0);
    const float held = f.cruzes[1]->pisca;
    const bool shown = f.shown(1);
    f.t.seconds(3);
    EXPECT_FLOAT_EQ(f.cruzes[1]->pisca, held);
    EXPECT_EQ(f.shown(1), shown);
}
