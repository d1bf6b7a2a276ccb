/*
 * Loads a scene from inside a running Update and times a routine against scaled game time, with
 * Leaver's asked flag deciding whether its first Update requests the next scene or leaves the
 * routine undisturbed.
 */
#include <gtest/gtest.h>

#include "platform/World.h"
#include "support/TestWorld.h"

namespace {

// Asks for another scene from its first Update, then waits on game time in a routine.
class Leaver : public Behaviour {
public:
    static inline int resumed = 0;
    void Update() override {
        if (!asked) world().loadScene("Next");
        asked = true;
    }
    Task Espera() {
        co_await waitSeconds(0.5f);
        ++resumed;
    }
    bool asked = false;
};

TEST(DeferredLoad, ASceneLoadedFromAScriptKeepsItsName) {
    TestWorld t;
    int built = 0;
    t.world.registerScene("First", [](World& w) { w.createObject("L")->addComponent<Leaver>(); });
    t.world.registerScene("Next", [&built](World& w) {
        ++built;
        w.createObject("N");
    });
    t.world.loadSceneNow("First");
    t.frames(2);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(t.world.sceneName(), "Next");
    EXPECT_FALSE(t.world.sceneLoadPending());
}

TEST(DeferredLoad, ARoutineOfADerivedScriptWaitsGameTime) {
    TestWorld t;
    // The counter is static and outlives each Leaver, so the test sets its own starting point.
    Leaver::resumed = 0;
    t.world.registerScene("Next", [](World&) {});
    GameObject* o = t.world.createObject("L");
    auto* l = o->addComponent<Leaver>();
    l->asked = true;
    l->Espera();
    t.world.setTimeScale(0);
    t.seconds(1.0);
    EXPECT_EQ(Leaver::resumed, 0) << "game time stands still at time scale 0";
    t.world.setTimeScale(1);
    // 0.45 falls short of the 0.5 wait and 0.1 more makes 0.55, so the second spent at scale 0
    // must not count.
    t.seconds(0.45);
    EXPECT_EQ(Leaver::resumed, 0);
    t.seconds(0.1);
    EXPECT_EQ(Leaver::resumed, 1);
}

}  // namespace
