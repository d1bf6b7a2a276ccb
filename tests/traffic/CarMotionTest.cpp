/*
 * Checks how one vehicle sets itself up, changes speed and moves along its path, and what a crash
 * or an emergency vehicle sets off. Motion runs the set-up frame first, so a test can then
 * overwrite status, speeds and path position and step the world once to see a single transition.
 * The game-over flag is shared by all vehicles, both as an input to braking and as the result of a
 * crash.
 */
#include <gtest/gtest.h>

#include "core/sc_GameCtrl.h"
#include "devices/sc_CruzOnOff.h"
#include "platform/Audio.h"
#include "platform/Path.h"
#include "platform/Physics.h"
#include "traffic/TrafficFixture.h"

namespace {

using S = sc_CarroCTRL;

// A vehicle on a 100-unit path, set up by one frame of zero length so that nothing moves yet.
struct Motion : TrafficFixture {
    sc_CarroCTRL* car = nullptr;
    Path* p = nullptr;
    Motion() {
        p = path("P", Vec3(0, 0, 0), Vec3(0, 0, 100));
        car = vehicle(p, 0);
        world.step(0.0f);
    }
};

TEST(CarMotion, SetUpRegistersTheLaneAndEntersCruisingAtTopSpeed) {
    Motion m;
    EXPECT_EQ(m.creator->numNaFaixa[0][0], 1);
    EXPECT_EQ(m.car->status, S::Andando);
    EXPECT_EQ(m.car->baseSpeed, m.car->maxSpeed);
    EXPECT_GE(m.car->maxSpeed, 4.0f);
    EXPECT_LE(m.car->maxSpeed, 7.0f);
    EXPECT_GE(m.car->aceleracao, 2.0f);
    EXPECT_LE(m.car->aceleracao, 5.0f);
    EXPECT_EQ(m.car->spAnim->path.get(), m.p);
    m.world.step(0.1f);
    // carSpeed is a share of the path per second, not units per second: a baseSpeed of 5 on 100
    // units gives 0.05, so a step of 0.1 s moves passedTime by 0.005.
    EXPECT_FLOAT_EQ(m.car->carSpeed, m.car->baseSpeed / m.p->length());
    EXPECT_NEAR(m.car->spAnim->passedTime, m.car->baseSpeed * 0.1f / 100.0f, 1e-6f);
}

TEST(CarMotion, SpeedStepFollowsTheStateMachine) {
    struct Case {
        const char* what;
        S::carroStatus status;
        float base, max, acel, freio;
        bool gameOver;
        float passed;
        S::carroStatus wantStatus;
        float wantBase;
    };
    // Steps last 0.1 s. Accelerating compares with the top speed before adding, so 3.9 becomes 3.9
    // + 5 * 0.1 = 4.4 and only the next step brings it down to 4. Braking gives 5 - 18 * 0.1 = 3.2
    // and stops at zero. Game over replaces the brake level with 15: 6 - 1.5 = 4.5.
    const Case cases[] = {
        {"accelerating may pass the top speed for one frame", S::Acelerando, 3.9f, 4, 5, 0, false, 0, S::Acelerando,
         4.4f},
        {"accelerating at or above the top speed cruises at it", S::Acelerando, 4.4f, 4, 5, 0, false, 0, S::Andando,
         4.0f},
        {"braking", S::Freiando, 5, 7, 3, 18, false, 0, S::Freiando, 3.2f},
        {"braking to zero stands", S::Freiando, 1, 7, 3, 18, false, 0, S::Parado, 0},
        {"braking from zero stands in the same step", S::Freiando, 0, 7, 3, 18, false, 0, S::Parado, 0},
        {"cruising keeps its speed", S::Andando, 5, 7, 3, 0, false, 0, S::Andando, 5},
        {"game over before 0.8 brakes at 15", S::Andando, 6, 7, 3, 0, true, 0.79f, S::Freiando, 4.5f},
        {"game over at 0.8 drives on", S::Andando, 6, 7, 3, 0, true, 0.8f, S::Andando, 6},
        {"game over leaves a standing vehicle alone", S::Parado, 0, 7, 3, 0, true, 0.1f, S::Parado, 0},
        {"game over overrides accelerating", S::Acelerando, 1, 7, 3, 0, true, 0.5f, S::Parado, 0},
    };
    for (const Case& c : cases) {
        Motion m;
        m.car->status = c.status;
        m.car->baseSpeed = c.base;
        m.car->maxSpeed = c.max;
        m.car->aceleracao = c.acel;
        m.car->nivelFreio = c.freio;
        m.car->spAnim->passedTime = c.passed;
        sc_GameCtrl::gameOver = c.gameOver;
        m.world.step(0.1f);
        EXPECT_EQ(m.car->status, c.wantStatus) << c.what;
        EXPECT_NEAR(m.car->baseSpeed, c.wantBase, 1e-5f) << c.what;
        if (c.gameOver && c.wantStatus == S::Freiando) {
            EXPECT_EQ(m.car->nivelFreio, 15.0f) << c.what;
        }
        // Static, so it is not tied to this row's Motion. The next row runs its set-up frame
        // before it assigns the flag, and that frame must not see a finished game.
        sc_GameCtrl::gameOver = false;
    }
}

TEST(CarMotion, ALoweredTopSpeedStaysLowered) {
    Motion m;
    m.car->maxSpeed = 4;
    m.car->baseSpeed = 3;
    m.car->status = S::Acelerando;
    // Acceleration is at least 2, so one second reaches 5 or more; the second step then has to cut
    // back to the lowered 4.
    m.world.step(1.0f);  // 3 + acel > 4
    m.world.step(0.1f);
    EXPECT_EQ(m.car->status, S::Andando);
    EXPECT_FLOAT_EQ(m.car->baseSpeed, 4.0f);
}

TEST(CarMotion, TwoCrashedVehiclesEndTheGameOnce) {
    Motion m;
    sc_CarroCTRL* other = m.vehicle(m.p, 1, 0, 0.5f);
    m.world.step(0.0f);
    m.car->colisao = true;
    other->colisao = true;
    m.world.step(0.1f);
    EXPECT_TRUE(sc_GameCtrl::gameOver);
    const bool firstSounded = m.car->getComponent<AudioSource>()->isPlaying();
    const bool otherSounded = other->getComponent<AudioSource>()->isPlaying();
    // Which of the two handles the crash is left open; the one that sounds is also the one whose
    // body mass becomes 0.5.
    EXPECT_TRUE(firstSounded != otherSounded) << "one crash sound";
    EXPECT_FLOAT_EQ(m.car->getComponentInChildren<Rigidbody>(true)->mass, firstSounded ? 0.5f : 1.0f);
    EXPECT_TRUE(other->colisao);
}

TEST(CarMotion, AnEmergencyVehicleLightsTheCrossOfItsStreet) {
    TrafficFixture f;
    Path* p = f.path("P", Vec3(0.0f), Vec3(0, 0, 50));
    sc_CarroCTRL* c = f.vehicle(p, 0);
    // Set before the first frame, which is why this test does not use Motion: there the set-up
    // frame has already run.
    c->emergencyCar = true;
    f.frames(1);
    EXPECT_EQ(sc_CruzOnOff::numCruz, 1);
}

}  // namespace
