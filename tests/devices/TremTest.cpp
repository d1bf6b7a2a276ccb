// The train: random waits counted only while waiting, bounds that tighten every 40 s of
// waiting, one 91-unit run at speed 6 that keeps the crossing flag up, pause and game over.
#include <gtest/gtest.h>

#include "content/LevelCrossing.h"
#include "core/sc_GameCtrl.h"
#include "core/sc_PauseCtrl.h"
#include "devices/sc_CancelaCtrl.h"
#include "devices/sc_TremCtrl.h"
#include "platform/Physics.h"
#include "platform/World.h"
#include "support/TestWorld.h"

namespace {

// A world holding nothing but the railway. The seed decides the random waits, so a test can repeat
// them or vary them.
struct Ferrovia : TestWorld {
    sc_TremCtrl* trem = nullptr;
    explicit Ferrovia(uint64_t seed = 1) : TestWorld(seed) {
        World::BuildScope build(world);
        trem = crossing::buildRailway(world);
    }
    Vec3 pos() const { return trem->transform().position(); }
    // Frames until the train sets off; returns the game time of that frame.
    double ateSair(int limite = 100000) {
        // Returns at once if the train is already running. The limit of 100000 frames, about 1667
        // s at 60 frames per second, keeps a train that never starts from hanging the test.
        for (int i = 0; i < limite && !trem->tremOn; ++i) frames(1);
        return world.time();
    }
    int framesAteChegar(int limite = 100000) {
        int n = 0;
        // Counts only frames run here; the frame in which the train set off belongs to ateSair.
        while (trem->tremOn && n < limite) {
            frames(1);
            ++n;
        }
        return n;
    }
};

TEST(Trem, CreationSetsItsFieldsWhateverTheSceneHeld) {
    TestWorld t;
    sc_TremCtrl* trem;
    {
        World::BuildScope build(t.world);
        trem = crossing::buildRailway(t.world);
        // Wrong values written on purpose while the scope is open. The set-up that follows when it
        // closes must replace them, so nothing stored in a scene can change how the train starts.
        trem->tremSpeed = 50;
        trem->maxDelay = 1;
        trem->startPosition = Vec3(0);
        trem->tremOn = true;
    }
    EXPECT_EQ(trem->startPosition, Vec3(17.53f, 1.89f, 55.0f));
    // Only z differs between the two ends: from 55 down to -36 gives the 91 units of a run.
    EXPECT_EQ(trem->endPosition, Vec3(17.53f, 1.89f, -36.0f));
    EXPECT_EQ(trem->transform().position(), trem->startPosition);
    EXPECT_FLOAT_EQ(trem->tremSpeed, 6.0f);
    EXPECT_FLOAT_EQ(trem->maxDelay, 35.0f);
    EXPECT_FLOAT_EQ(trem->minDelay, 25.0f);
    EXPECT_FLOAT_EQ(trem->timeNewDelay, 40.0f);
    EXPECT_FALSE(trem->tremOn);
    EXPECT_GE(trem->tremDelay, 25.0f);
    EXPECT_LE(trem->tremDelay, 35.0f);
    EXPECT_EQ(trem->gameObject()->tag(), "Trem");
    EXPECT_NE(trem->getComponent<BoxCollider>(), nullptr);
    EXPECT_FALSE(trem->getComponent<BoxCollider>()->isTrigger());
    ASSERT_NE(trem->getComponent<Rigidbody>(), nullptr);
    EXPECT_TRUE(trem->getComponent<Rigidbody>()->isKinematic());
    // Its own -y runs along world -z.
    const Vec3 baixo = trem->transform().transformDirection(Vec3(0, -1, 0));
    EXPECT_NEAR(baixo.z, -1.0f, 1e-5f);
}

TEST(Trem, FirstRunStartsBetween25And35SecondsAndDiffersBySeed) {
    double primeira[4];
    for (uint64_t seed = 1; seed <= 4; ++seed) {
        Ferrovia t(seed);
        primeira[seed - 1] = t.ateSair();
        EXPECT_GE(primeira[seed - 1], 25.0 - 1e-3);
        // A wait that ends between two frames is noticed at the next one, so the start may come up
        // to one frame late.
        EXPECT_LE(primeira[seed - 1], 35.0 + TestWorld::kDt + 1e-3);
    }
    // Fails only if all four seeds give the same time; two equal draws would be accepted.
    EXPECT_FALSE(primeira[0] == primeira[1] && primeira[1] == primeira[2] && primeira[2] == primeira[3]);
}

TEST(Trem, RunTakesAbout15SecondsAndHoldsTheCrossingFlagFromFirstToLastFrame) {
    Ferrovia t;
    t.trem->tremDelay = 0.5f;
    t.ateSair();
    EXPECT_TRUE(sc_CancelaCtrl::tremOn);  // set on the run's first frame
    EXPECT_LT(t.pos().z, 55.0f);          // and the train moved in that frame
    EXPECT_NEAR(t.pos().x, 17.53f, 1e-4f);
    // Starts at 1 because ateSair returns after the run's first frame, in which the train has
    // already moved.
    int frames = 1;
    float zAnterior = t.pos().z;
    while (t.trem->tremOn) {
        t.frames(1);
        ++frames;
        if (t.trem->tremOn) {
            EXPECT_TRUE(sc_CancelaCtrl::tremOn);
            EXPECT_LT(t.pos().z, zAnterior);
            // Updated only while the train runs, so after the loop it still holds the last
            // position before the jump back to the start.
            zAnterior = t.pos().z;
        }
        ASSERT_LT(frames, 2000);
    }
    // 91 units at 6 units/s: 15.17 s, 910 or 911 frames.
    EXPECT_NEAR(frames, 91.0 / 6.0 * 60.0, 1.5);
    EXPECT_GE(zAnterior, -36.0f);               // the last frame with the flag up was still short of -36
    EXPECT_FALSE(sc_CancelaCtrl::tremOn);       // cleared on the frame it passed -36
    EXPECT_EQ(t.pos(), t.trem->startPosition);  // and back at the start that same frame
    EXPECT_FALSE(t.trem->audioTrem->isPlaying());
}

TEST(Trem, RunStartsWithTheHornAndTheRollingSound) {
    Ferrovia t;
    t.trem->tremDelay = 0.1f;
    t.ateSair();
    EXPECT_TRUE(t.trem->audioTrem->isPlaying());
    EXPECT_TRUE(t.trem->buzinaTrem->isPlaying());
    // A run lasts about 15 s, so after 5 s the rolling sound must still play while the single horn
    // blast has ended.
    t.seconds(5);
    EXPECT_FALSE(t.trem->buzinaTrem->isPlaying());  // one blast, not repeated
    EXPECT_TRUE(t.trem->audioTrem->isPlaying());
}

TEST(Trem, TheWaitDrawnAtTheStartOfARunCountsOnlyAfterTheRun) {
    Ferrovia t;
    t.trem->tremDelay = 0.2f;
    t.ateSair();
    const float espera = t.trem->tremDelay;  // drawn as the run started
    EXPECT_GE(espera, 25.0f);
    EXPECT_LE(espera, 35.0f);
    const float novoLimite = t.trem->timeNewDelay;
    t.framesAteChegar();
    // Both countdowns stand still during a run: the next wait and the time left until the bounds
    // tighten.
    EXPECT_FLOAT_EQ(t.trem->tremDelay, espera);  // nothing counted during the run
    EXPECT_FLOAT_EQ(t.trem->timeNewDelay, novoLimite);
    const double fim = t.world.time();
    const double proxima = t.ateSair();
    EXPECT_NEAR(proxima - fim, espera, 2 * TestWorld::kDt);
}

TEST(Trem, BoundsTightenEveryFortySecondsOfWaitingDownToTheirFloors) {
    struct Case {
        double segundos;
        float max, min;
    };
    // Each full 40 s lowers both bounds by 1. After 400 s that is 10 steps, 35 and 25 becoming 25
    // and 15; after 800 s the minimum reaches its floor of 5, and after 1000 s the maximum reaches
    // 10. The extra 0.25 s carries the wait just past each mark.
    const Case cases[] = {{39.5, 35, 25},  {40.25, 34, 24},  {400.25, 25, 15},
                          {800.25, 15, 5}, {1000.25, 10, 5}, {1400, 10, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segundos);
        Ferrovia t;
        t.trem->tremDelay = 1e9f;  // never runs: all of it is waiting time
        // Frames of a quarter second keep the long waits quick, and 40 s is a whole number of
        // them.
        t.seconds(c.segundos, 0.25f);
        EXPECT_FLOAT_EQ(t.trem->maxDelay, c.max);
        EXPECT_FLOAT_EQ(t.trem->minDelay, c.min);
    }
}

TEST(Trem, LateWaitsAreDrawnWithinTheTightenedBounds) {
    Ferrovia t;
    // After 1000 s, 25 tightenings have brought both bounds to their floors and 0.1 s of the wait
    // is left, so the first start already draws from 5 to 10 s.
    t.trem->tremDelay = 1000.1f;
    t.seconds(1000.0, 0.25f);
    ASSERT_FLOAT_EQ(t.trem->minDelay, 5.0f);
    ASSERT_FLOAT_EQ(t.trem->maxDelay, 10.0f);
    for (int run = 0; run < 5; ++run) {
        t.ateSair();
        EXPECT_GE(t.trem->tremDelay, 5.0f);
        EXPECT_LE(t.trem->tremDelay, 10.0f);
        t.framesAteChegar();
    }
}

TEST(Trem, PauseStopsTheTrainAndTheWaitAndContinuesItsSounds) {
    Ferrovia t;
    const float espera = t.trem->tremDelay;
    sc_PauseCtrl::Pause(t.world);
    // Ten seconds' worth of frames at time standing still; the wait must not lose anything.
    t.frames(600);
    EXPECT_FLOAT_EQ(t.trem->tremDelay, espera);
    sc_PauseCtrl::UnPause(t.world);

    t.trem->tremDelay = 0.1f;
    t.ateSair();
    // Half a second in, the horn is still sounding, so the pause catches both sounds in the
    // middle.
    t.seconds(0.5);
    const Vec3 antes = t.pos();
    sc_PauseCtrl::Pause(t.world);
    t.frames(1);
    EXPECT_TRUE(t.trem->audioTrem->isPaused());
    EXPECT_TRUE(t.trem->buzinaTrem->isPaused());
    // The place the horn has reached. A horn started afresh after the pause would read about one
    // frame, well below this.
    const float cabeca = t.trem->buzinaTrem->time();
    t.frames(120);
    EXPECT_EQ(t.pos(), antes);
    EXPECT_TRUE(t.trem->tremOn);
    EXPECT_TRUE(sc_CancelaCtrl::tremOn);
    sc_PauseCtrl::UnPause(t.world);
    t.frames(1);
    EXPECT_TRUE(t.trem->audioTrem->isPlaying());
    EXPECT_TRUE(t.trem->buzinaTrem->isPlaying());
    EXPECT_GE(t.trem->buzinaTrem->time(), cabeca);  // the horn goes on, it does not sound again
    EXPECT_LT(t.pos().z, antes.z);
}

TEST(Trem, AfterGameOverNoRunStartsAndARunningTrainRollsToAStop) {
    {
        // Each block has a world of its own and relies on a new one clearing gameOver, or the
        // trains in the later blocks would never set off.
        Ferrovia t;
        t.trem->tremDelay = 0.1f;
        sc_GameCtrl::gameOver = true;
        t.seconds(60);
        EXPECT_FALSE(t.trem->tremOn);
        EXPECT_EQ(t.pos(), t.trem->startPosition);
    }
    {
        Ferrovia t;
        t.trem->tremDelay = 0.1f;
        t.ateSair();
        t.seconds(1);
        sc_GameCtrl::gameOver = true;
        const float z0 = t.pos().z;
        t.seconds(3);
        // The train loses 1 unit per second every second: 3 s after the game ends, 6 has become 3,
        // and it still counts as running.
        EXPECT_NEAR(t.trem->tremSpeed, 3.0f, 0.05f);
        EXPECT_TRUE(t.trem->tremOn);
        // Together 6.1 s, just beyond the 6 s needed to reach zero.
        t.seconds(3.1);
        EXPECT_FLOAT_EQ(t.trem->tremSpeed, 0.0f);
        EXPECT_FALSE(t.trem->tremOn);
        EXPECT_FALSE(t.trem->audioTrem->isPlaying());
        // From speed 6 slowing by 1 per second: 18 units.
        EXPECT_NEAR(z0 - t.pos().z, 18.0f, 0.2f);
        const Vec3 parado = t.pos();
        t.seconds(60);
        EXPECT_EQ(t.pos(), parado);
        EXPECT_FALSE(t.trem->tremOn);
    }
    {
        // Close to the end of the track, the run ends normally before the train stands.
        Ferrovia t;
        t.trem->tremDelay = 0.1f;
        t.ateSair();
        // About 87 of the 91 units are behind the train. Stopping takes 18, so it passes the end
        // at a speed of about 5.3.
        t.seconds(14.5);
        sc_GameCtrl::gameOver = true;
        t.framesAteChegar(600);
        EXPECT_EQ(t.pos(), t.trem->startPosition);
        EXPECT_GT(t.trem->tremSpeed, 0.0f);
        EXPECT_FALSE(sc_CancelaCtrl::tremOn);
        // Being back at the start does not begin a new wait that leads to a run, since the game is
        // still over.
        t.seconds(60);
        EXPECT_FALSE(t.trem->tremOn);
    }
}

}  // namespace
