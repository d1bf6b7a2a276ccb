/*
 * Checks delayed calls, repeating calls and coroutines against the world's clocks. A scripted
 * component notes the time or frame at which each piece of work runs; the tests schedule work,
 * step the world, then read those records.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/World.h"
#include "support/TestWorld.h"

namespace {

class Scripted : public Behaviour {
public:
    std::vector<double> onceAt, repeatAt;
    std::vector<uint64_t> frameSteps;
    std::vector<double> routineAt;
    std::vector<double> routineRealAt;  // unscaled time of the same moments

    // The callback holds a bare this, so a pending call must not outlive the component; the last
    // test covers that.
    void once(float d) {
        invoke([this] { onceAt.push_back(world().time()); }, d);
    }
    void repeat(float first, float every) {
        invokeRepeating([this] { repeatAt.push_back(world().time()); }, first, every);
    }
    Task waitThenMark(float s) {
        co_await waitSeconds(s);
        routineAt.push_back(world().time());
        routineRealAt.push_back(world().unscaledTime());
    }
    // Records before it waits, so the n-th entry needs only n - 1 finished waits.
    Task countFrames(int n) {
        for (int i = 0; i < n; ++i) {
            frameSteps.push_back(world().frameCount());
            co_await nextFrame();
        }
    }
};

Scripted* make(TestWorld& t) { return t.world.createObject("s")->addComponent<Scripted>(); }

}  // namespace

TEST(Scheduling, OnceRepeatingAndCancelRunOnGameTime) {
    TestWorld t;
    Scripted* s = make(t);
    s->once(0.5f);
    s->repeat(0.0f, 0.25f);
    t.seconds(1.0);
    // Stops here on a wrong count, since the next line reads the first element.
    ASSERT_EQ(s->onceAt.size(), 1u);
    // Work runs on frames, so the time may be off by a sixtieth of a second, plus a little for
    // rounding.
    EXPECT_NEAR(s->onceAt[0], 0.5, 1.0 / 60 + 1e-6);
    EXPECT_EQ(s->repeatAt.size(), 5u);  // 0, .25, .5, .75, 1.0
    s->cancelInvoke();
    t.seconds(1.0);
    EXPECT_EQ(s->repeatAt.size(), 5u);
}

TEST(Scheduling, PauseFreezesTimedWorkButNotFrameWaits) {
    TestWorld t;
    Scripted* s = make(t);
    s->once(0.2f);
    s->startCoroutine(&Scripted::waitThenMark, 0.2f);
    s->startCoroutine(&Scripted::countFrames, 30);
    // Set before any frame runs, so none of the 0.2 seconds has passed when the pause begins.
    t.world.setTimeScale(0);
    t.frames(30);
    EXPECT_TRUE(s->onceAt.empty());
    EXPECT_TRUE(s->routineAt.empty());
    EXPECT_EQ(s->frameSteps.size(), 30u);  // one step per frame while paused
    t.world.setTimeScale(1);
    // 0.25 seconds is just past the 0.2 both were waiting for: paused work is kept, not dropped.
    t.seconds(0.25);
    EXPECT_EQ(s->onceAt.size(), 1u);
    EXPECT_EQ(s->routineAt.size(), 1u);
}

// A routine's wait is game time: a slowed or hurried game stretches or shortens it in real time.
TEST(Scheduling, ARoutineWaitsSecondsOfGameTimeAtAnyTimeScale) {
    for (const float scale : {1.0f, 0.5f, 2.0f}) {
        TestWorld t;
        Scripted* s = make(t);
        t.world.setTimeScale(scale);
        s->startCoroutine(&Scripted::waitThenMark, 1.0f);
        // Runs 2.1, 4.1 and 1.1 seconds for scales 1, 0.5 and 2, beyond the real-time ends
        // expected at 1, 2 and 0.5.
        t.seconds(2.0 / scale + 0.1);
        ASSERT_EQ(s->routineAt.size(), 1u) << "scale " << scale;
        EXPECT_NEAR(s->routineAt[0], 1.0, 1.0 / 60 + 1e-6) << "scale " << scale;
        EXPECT_NEAR(s->routineRealAt[0], 1.0 / scale, 1.0 / 60 + 1e-6) << "scale " << scale;
    }
}

TEST(Scheduling, SchedulesAndRoutinesDieWithTheirObject) {
    TestWorld t;
    Scripted* s = make(t);
    s->repeat(0.1f, 0.1f);
    s->startCoroutine(&Scripted::waitThenMark, 0.5f);
    GameObject* o = s->gameObject();
    // Both pieces of work are still pending here. From now on s may dangle, so the test asks the
    // world for its object count instead of reading the records.
    t.world.destroy(o);
    t.seconds(1.0);  // must neither fire nor touch freed memory (the sanitizer build checks)
    EXPECT_EQ(t.world.objectCount(), 0u);
}
