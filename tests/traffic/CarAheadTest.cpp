#include <gtest/gtest.h>

#include "core/sc_GameCtrl.h"
#include "platform/Path.h"
#include "traffic/TrafficFixture.h"
#include "traffic/sc_ChecaCarroFrente.h"

namespace {

using S = sc_CarroCTRL;

// Two saloons (2.6 long) on one straight street along +z; `gap` between the follower's front
// point and the leader's rear point. The first frame sets them up, the second lets the physics
// report the pair (a pair's first report is its enter, the follow rule runs on its stays).
struct Queue : TrafficFixture {
    Path* p = nullptr;
    sc_CarroCTRL* follower = nullptr;
    sc_CarroCTRL* leader = nullptr;
    Queue(float gap, float followerZ = 10, int leaderStreet = 0) {
        p = path("P", Vec3(0, 0, 0), Vec3(0, 0, 100));
        follower = vehicle(p, 0, 0, followerZ / 100.0f);
        leader = vehicle(p, leaderStreet, 0, (followerZ + 2.6f + gap) / 100.0f);
        world.step(0.0f);
        stand(follower);
        stand(leader);
        world.step(TestWorld::kDt);
    }
    static void stand(sc_CarroCTRL* c) {
        c->status = S::Parado;
        c->baseSpeed = 0;
    }
    static void set(sc_CarroCTRL* c, S::carroStatus s, float speed) {
        c->status = s;
        c->baseSpeed = speed;
    }
    float measuredGap() const {
        return glm::length(body(leader)->transform().find("PontoTraseiro")->transform().position() - front(follower));
    }
};

TEST(CarAhead, OutcomesOfOneReport) {
    struct Case {
        const char* what;
        float gap;
        S::carroStatus st;
        float speed;
        S::carroStatus aheadSt;
        float aheadSpeed;
        S::carroStatus want;
        float wantSpeed;  // < 0: not checked
    };
    const Case cases[] = {
        {"close behind a standing vehicle: stands at once", 0.7f, S::Andando, 6, S::Parado, 0, S::Parado, 0},
        {"close behind a moving vehicle: only brakes", 0.7f, S::Andando, 6, S::Andando, 3, S::Freiando,
         6 - 18 * TestWorld::kDt},
        {"a standing follower stays standing", 3, S::Parado, 0, S::Parado, 0, S::Parado, 0},
        {"within 5: brakes", 3, S::Andando, 6, S::Andando, 6, S::Freiando, -1},
        {"beyond 5, the vehicle ahead is faster: accelerates", 5.2f, S::Andando, 4, S::Andando, 5, S::Acelerando, -1},
        {"beyond 5, this one is faster: cruises at the speed ahead", 5.2f, S::Andando, 6, S::Andando, 5, S::Andando, 5},
        {"beyond 5, the vehicle ahead brakes: keeps braking", 5.2f, S::Andando, 6, S::Freiando, 5, S::Freiando, -1},
        {"beyond 5, the vehicle ahead stands: brakes", 5.2f, S::Andando, 6, S::Parado, 0, S::Freiando, -1},
        {"beyond 5, both stand: stays standing", 5.2f, S::Parado, 0, S::Parado, 0, S::Parado, 0},
        {"beyond 5, the vehicle ahead moves off: starts", 5.2f, S::Parado, 0, S::Andando, 3, S::Acelerando, -1},
    };
    for (const Case& c : cases) {
        Queue q(c.gap);
        ASSERT_NEAR(q.measuredGap(), c.gap, 0.02f) << c.what;
        Queue::set(q.follower, c.st, c.speed);
        Queue::set(q.leader, c.aheadSt, c.aheadSpeed);
        q.follower->maxSpeed = 7;
        q.leader->maxSpeed = 7;
        q.world.step(TestWorld::kDt);
        EXPECT_EQ(q.follower->status, c.want) << c.what;
        if (c.wantSpeed >= 0) {
            EXPECT_NEAR(q.follower->baseSpeed, c.wantSpeed, 1e-4f) << c.what;
        }
        EXPECT_TRUE(q.follower->carroFrente) << c.what;
        if (c.want == S::Freiando) {
            EXPECT_EQ(q.follower->nivelFreio, 18.0f) << c.what;
        }
    }
}

TEST(CarAhead, FollowingASlowerVehicleLowersTheTopSpeedForGood) {
    Queue q(3);
    q.follower->maxSpeed = 7;
    q.leader->maxSpeed = 4;
    Queue::set(q.follower, S::Andando, 6);
    Queue::set(q.leader, S::Andando, 4);
    q.world.step(TestWorld::kDt);
    EXPECT_EQ(q.follower->maxSpeed, 4.0f);
    q.leader->spAnim->passedTime = 0.9f;  // gone from the sensor
    q.frames(3);
    EXPECT_EQ(q.follower->status, S::Andando);
    EXPECT_LE(q.follower->baseSpeed, 4.0f);
    EXPECT_EQ(q.follower->maxSpeed, 4.0f);
}

TEST(CarAhead, AnyVehicleLeavingTheSensorReleasesTheFollower) {
    Queue q(3);
    Queue::set(q.follower, S::Andando, 6);
    q.follower->maxSpeed = 7;
    q.leader->maxSpeed = 7;
    q.world.step(TestWorld::kDt);
    ASSERT_EQ(q.follower->status, S::Freiando);
    q.leader->spAnim->passedTime = 0.9f;  // jumps out of the sensor
    Queue::set(q.leader, S::Parado, 0);
    q.frames(2);
    EXPECT_EQ(q.follower->status, S::Acelerando);
    EXPECT_FALSE(q.follower->carroFrente);
}

TEST(CarAhead, AVehicleRemovedAheadReleasesTheFollowerNextFrame) {
    Queue q(3);
    Queue::set(q.follower, S::Andando, 6);
    Queue::set(q.leader, S::Parado, 0);
    q.frames(20);
    ASSERT_EQ(q.follower->status, S::Parado);
    q.world.destroy(q.leader->gameObject());
    q.frames(1);  // destroyed at the end of this frame: no exit report follows
    q.frames(1);
    EXPECT_EQ(q.follower->status, S::Acelerando);
    EXPECT_FALSE(q.follower->carroFrente);
}

// Inside a collision area only a vehicle this one could crash with (another street, on another
// street still) is crossing traffic; one of its own street that has turned into the next street,
// or one of another street that has joined its road, stays a vehicle to keep behind.
TEST(CarAhead, InsideACollisionAreaOnlyCrossingTrafficIsLeftAlone) {
    struct Caso {
        const char* what;
        int ruaCriado, ruaAtual;  // of the vehicle ahead; this one is of street 0, on street 0
        bool segue;
    };
    const Caso casos[] = {
        {"another street's vehicle crossing", 1, 1, false},
        {"one of its own street, turned into street 1", 0, 1, true},
        {"another street's vehicle that has joined street 0", 1, 0, true},
    };
    for (const Caso& c : casos) {
        TrafficFixture f;
        f.volume("Area", "AreaDeColisao", Vec3(0, 1, 15), Vec3(10, 3, 20));
        Path* p = f.path("P", Vec3(0, 0, 0), Vec3(0, 0, 100));
        sc_CarroCTRL* a = f.vehicle(p, 0, 0, 0.10f);
        sc_CarroCTRL* b = f.vehicle(p, c.ruaCriado, 0, 0.16f);  // 3.4 ahead
        f.world.step(0.0f);
        Queue::stand(a);
        Queue::stand(b);
        f.frames(2);
        ASSERT_TRUE(a->areaDeColisao);
        ASSERT_TRUE(b->areaDeColisao);
        b->numRuaAtual = c.ruaAtual;
        Queue::set(a, S::Andando, 6);
        a->maxSpeed = 7;
        b->maxSpeed = 7;
        f.frames(1);
        EXPECT_EQ(a->status, c.segue ? S::Freiando : S::Andando) << c.what;
        EXPECT_EQ(a->carroFrente, c.segue) << c.what;
        b->spAnim->passedTime = 0.9f;  // leaves the sensor
        f.frames(2);
        EXPECT_EQ(a->status, S::Acelerando) << c.what << ": a vehicle leaving the sensor releases";
    }
}

// The sensor is as wide as the body: whatever the body would run into is seen, on a bend too,
// while a vehicle in the next lane (lanes lie 2 to 2.4 apart) is not.
TEST(CarAhead, SeesWhatTheBodyWouldHitButNotTheNextLane) {
    struct Caso {
        float lado;  // the vehicle ahead, shifted sideways (two sedans, 1.1 wide, touch below 1.1)
        bool segue;
    };
    for (const Caso& c : {Caso{0.0f, true}, Caso{1.0f, true}, Caso{2.0f, false}}) {
        TrafficFixture f;
        Path* p = f.path("P", Vec3(0, 0, 0), Vec3(0, 0, 100));
        sc_CarroCTRL* a = f.vehicle(p, 0, 0, 0.10f);
        sc_CarroCTRL* b = f.vehicle(p, 0, 1, 0.16f, "pref_Sedan", c.lado);
        f.world.step(0.0f);
        Queue::stand(b);
        Queue::set(a, S::Andando, 6);
        f.frames(2);
        EXPECT_EQ(a->carroFrente, c.segue) << "shifted " << c.lado;
    }
}

TEST(CarAhead, AfterGameOverOnlyTheBrakingRulesApply) {
    Queue q(5.2f, 84);  // beyond 0.8 of the path: the game-over braking leaves them alone
    Queue::set(q.follower, S::Andando, 4);
    Queue::set(q.leader, S::Andando, 5);
    sc_GameCtrl::gameOver = true;
    q.world.step(TestWorld::kDt);
    EXPECT_EQ(q.follower->status, S::Freiando);
    q.leader->spAnim->passedTime = 0.99f;
    q.frames(2);
    EXPECT_EQ(q.follower->status, S::Freiando) << "leaving the sensor no longer releases";
}

TEST(CarAhead, SensorReachesBeyondTheFreeGap) {
    Queue q(5.25f);
    Queue::set(q.follower, S::Andando, 6);
    Queue::set(q.leader, S::Andando, 3);
    q.world.step(TestWorld::kDt);
    EXPECT_TRUE(q.follower->carroFrente);
    EXPECT_EQ(q.follower->status, S::Andando);
    EXPECT_EQ(q.follower->baseSpeed, 3.0f);
}

}  // namespace
