#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Physics.h"
#include "platform/World.h"
#include "support/TestWorld.h"

namespace {

struct Log {
    std::vector<std::string> lines;
};

// Records the trigger and contact events its object receives.
class EventRecorder : public Behaviour {
public:
    Log* log = nullptr;
    bool destroyOtherOnEnter = false;
    void OnTriggerEnter(Collider& o) override {
        log->lines.push_back(gameObject()->name() + " enter " + o.gameObject()->name());
        if (destroyOtherOnEnter) {
            world().destroy(o.gameObject());
            // Still alive for the rest of this callback.
            log->lines.push_back(o.gameObject()->name() + (o.gameObject()->destroyPending() ? " pending" : " gone"));
        }
    }
    void OnTriggerStay(Collider& o) override {
        log->lines.push_back(gameObject()->name() + " stay " + o.gameObject()->name());
    }
    void OnTriggerExit(Collider& o) override {
        log->lines.push_back(gameObject()->name() + " exit " + o.gameObject()->name());
    }
    void OnCollisionEnter(const Collision& c) override {
        log->lines.push_back(gameObject()->name() + " hit " + c.gameObject->name());
    }
};

GameObject* box(TestWorld& t, const std::string& name, Vec3 pos, Vec3 size, bool trigger, bool body, Log* log) {
    GameObject* o = t.world.createObject(name);
    o->transform().setPosition(pos);
    auto* c = o->addComponent<BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    if (body) o->addComponent<Rigidbody>();
    if (log) o->addComponent<EventRecorder>()->log = log;
    return o;
}

int count(const Log& l, const std::string& s) {
    int n = 0;
    for (const auto& x : l.lines) n += x == s;
    return n;
}

}  // namespace

TEST(Physics, TriggerEnterStayExitReachBothObjects) {
    TestWorld t;
    Log log;
    box(t, "gate", Vec3(0, 0, 0), Vec3(2, 2, 2), true, false, &log);
    GameObject* car = box(t, "car", Vec3(0, 0, -5), Vec3(1, 1, 1), false, true, &log);
    t.frames(1);
    EXPECT_TRUE(log.lines.empty());
    car->transform().setPosition(Vec3(0, 0, 0));
    t.frames(3);
    car->transform().setPosition(Vec3(0, 0, 5));
    t.frames(1);
    EXPECT_EQ(count(log, "gate enter car"), 1);
    EXPECT_EQ(count(log, "car enter gate"), 1);
    EXPECT_EQ(count(log, "gate stay car"), 2);
    EXPECT_EQ(count(log, "car stay gate"), 2);
    EXPECT_EQ(count(log, "gate exit car"), 1);
    EXPECT_EQ(count(log, "car exit gate"), 1);
}

TEST(Physics, PairRulesBetweenKindsOfCollider) {
    struct Case {
        const char* what;
        bool aTrigger, aBody, bTrigger, bBody;
        bool events;
    };
    const Case cases[] = {
        {"static trigger vs body solid", true, false, false, true, true},
        {"static trigger vs body trigger (sensor)", true, false, true, true, true},
        {"body trigger vs body trigger", true, true, true, true, true},
        {"static trigger vs static trigger", true, false, true, false, false},
        {"static solid vs kinematic solid", false, false, false, true, false},
    };
    for (const Case& c : cases) {
        TestWorld t;
        Log log;
        box(t, "a", Vec3(0), Vec3(1), c.aTrigger, c.aBody, &log);
        box(t, "b", Vec3(0.2f, 0, 0), Vec3(1), c.bTrigger, c.bBody, &log);
        t.frames(1);
        EXPECT_EQ(!log.lines.empty(), c.events) << c.what;
    }
}

TEST(Physics, CollidersOfOneBodyNeverPairAndTimeScaleZeroStopsEvents) {
    TestWorld t;
    Log log;
    GameObject* body = box(t, "body", Vec3(0), Vec3(1), false, true, &log);
    GameObject* sensor = t.world.createObject("sensor", body);
    auto* sc = sensor->addComponent<BoxCollider>();
    sc->isTrigger = true;
    sc->size = Vec3(3);
    sensor->addComponent<EventRecorder>()->log = &log;
    t.frames(2);
    EXPECT_TRUE(log.lines.empty());

    box(t, "zone", Vec3(0, 0, 0.5f), Vec3(1), true, false, &log);
    t.world.setTimeScale(0);
    t.frames(5);
    EXPECT_TRUE(log.lines.empty());
    t.world.setTimeScale(1);
    t.frames(1);
    EXPECT_EQ(count(log, "sensor enter zone"), 1);
    EXPECT_EQ(count(log, "body enter zone"), 1);
}

TEST(Physics, CollisionEnterOncePerNewContact) {
    TestWorld t;
    Log log;
    GameObject* a = box(t, "a", Vec3(0), Vec3(1), false, true, &log);
    box(t, "b", Vec3(0.5f, 0, 0), Vec3(1), false, true, &log);
    t.frames(5);
    EXPECT_EQ(count(log, "a hit b"), 1);
    EXPECT_EQ(count(log, "b hit a"), 1);
    a->transform().setPosition(Vec3(10, 0, 0));
    t.frames(2);
    a->transform().setPosition(Vec3(0, 0, 0));
    t.frames(2);
    EXPECT_EQ(count(log, "a hit b"), 2);
}

TEST(Physics, DestroyInsideATriggerCallbackIsDeferred) {
    TestWorld t;
    Log log;
    GameObject* end = box(t, "end", Vec3(0), Vec3(2), true, false, &log);
    end->getComponent<EventRecorder>()->destroyOtherOnEnter = true;
    GameObject* car = box(t, "car", Vec3(0), Vec3(1), false, true, &log);
    Ref<GameObject> ref(car);
    t.frames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(count(log, "car pending"), 1);
    // The other side of the pair still got its event in the same step.
    EXPECT_EQ(count(log, "car enter end"), 1);
    t.frames(2);
    EXPECT_EQ(count(log, "end exit car"), 0);  // no exit for a destroyed collider
}

TEST(Physics, OverlapSphereAndExplosionPushAFreeBody) {
    TestWorld t;
    t.world.physics().groundHeight = 0.0f;
    GameObject* near = box(t, "near", Vec3(0.5f, 0.5f, 0), Vec3(1), false, true, nullptr);
    box(t, "far", Vec3(5, 0.5f, 0), Vec3(1), false, true, nullptr);
    auto hits = t.world.physics().overlapSphere(Vec3(0, 0.5f, 0), 1.0f);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]->gameObject(), near);

    auto* rb = near->getComponent<Rigidbody>();
    rb->addExplosionForce(100, Vec3(0, 0.5f, 0), 1, 3);  // kinematic: nothing
    t.frames(1);
    EXPECT_EQ(near->transform().position(), Vec3(0.5f, 0.5f, 0));

    rb->isKinematic = false;
    rb->mass = 0.5f;
    rb->addExplosionForce(100, Vec3(0, 0.5f, 0), 1, 3);
    t.frames(1);
    const Vec3 p = near->transform().position();
    EXPECT_GT(p.x, 0.5f);  // pushed away from the centre
    EXPECT_GT(p.y, 0.5f);  // and lifted by the lowered centre
    t.frames(300);
    EXPECT_NEAR(near->transform().position().y, 0.0f, 1e-4f);  // back on the ground
}

// A trigger pair that has stood still keeps its answer from step to step; every change that can
// begin or end a touch must still be seen: the collider moved, turned, resized or re-centred, or
// its parent moved. Each case stands for some steps first, touching or 0.02 apart (inside the
// broadphase's margin, so that the pair exists without touching).
TEST(Physics, AStandingTriggerPairSeesEveryChangeThatEndsOrBeginsATouch) {
    struct Case {
        const char* what;
        bool touchingFirst;
        std::function<void(GameObject& car, BoxCollider& box)> change;
        const char* want;  // the event both objects get in the step after the change
    };
    const std::vector<Case> cases = {
        {"nothing changes", true, [](GameObject&, BoxCollider&) {}, "stay"},
        {"nothing changes, apart", false, [](GameObject&, BoxCollider&) {}, nullptr},
        {"moves in", false, [](GameObject& car, BoxCollider&) { car.transform().translate(Vec3(0, 0, 0.05f)); },
         "enter"},
        {"moves out", true, [](GameObject& car, BoxCollider&) { car.transform().translate(Vec3(0, 0, -0.05f)); },
         "exit"},
        {"grows", false, [](GameObject&, BoxCollider& box) { box.size.z += 0.1f; }, "enter"},
        {"shrinks", true, [](GameObject&, BoxCollider& box) { box.size.z -= 0.1f; }, "exit"},
        {"re-centred", true, [](GameObject&, BoxCollider& box) { box.center.z -= 0.1f; }, "exit"},
        {"turns away", true, [](GameObject& car, BoxCollider&) { car.transform().rotate(Vec3(0, 90, 0)); }, "exit"},
        {"its parent moves it out", true,
         [](GameObject& car, BoxCollider&) { car.transform().parent()->transform().translate(Vec3(0, 0, -0.05f)); },
         "exit"},
    };
    for (const Case& c : cases) {
        TestWorld t;
        Log log;
        box(t, "gate", Vec3(0, 0, 0), Vec3(2, 2, 2), true, false, &log);
        // A body 4 long whose front face stops 0.02 short of the gate's back face (or 0.02 inside).
        GameObject* holder = t.world.createObject("holder");
        GameObject* car =
            box(t, "car", Vec3(0, 0, c.touchingFirst ? -2.98f : -3.02f), Vec3(0.5f, 0.5f, 4), false, true, &log);
        car->transform().setParent(holder);
        t.frames(5);
        log.lines.clear();
        c.change(*car, *car->getComponent<BoxCollider>());
        t.frames(1);
        std::vector<std::string> want;
        if (c.want) want = {std::string("gate ") + c.want + " car", std::string("car ") + c.want + " gate"};
        EXPECT_EQ(log.lines, want) << c.what;
    }
}

// The collision world brings a collider up to date only when something about it changed since
// the last step. Changes that do not move its transform must be seen too: a pair that has stood
// touching for some steps reacts to each of them in the very next step. (A collider put to sleep
// leaves its pairs without an exit.)
TEST(Physics, AStandingPairSeesChangesBesideItsTransform) {
    struct Case {
        const char* what;
        bool gateTrigger;
        std::function<void(TestWorld& t, GameObject& gate, GameObject& car)> change;
        std::vector<std::string> want;  // the events of the step after the change
        size_t pairsAfter;
    };
    const std::vector<std::string> exits = {"gate exit car", "car exit gate"};
    const std::vector<Case> cases = {
        {"nothing", true, [](TestWorld&, GameObject&, GameObject&) {}, {"gate stay car", "car stay gate"}, 1},
        {"the car's collider disabled",
         true,
         [](TestWorld&, GameObject&, GameObject& car) { car.getComponent<BoxCollider>()->setEnabled(false); },
         {},
         0},
        {"the car deactivated", true, [](TestWorld&, GameObject&, GameObject& car) { car.setActive(false); }, {}, 0},
        {"the car's parent deactivated",
         true,
         [](TestWorld&, GameObject&, GameObject& car) { car.transform().parent()->setActive(false); },
         {},
         0},
        {"deactivated for a step, then back",
         true,
         [](TestWorld& t, GameObject&, GameObject& car) {
             car.setActive(false);
             t.frames(1);
             car.setActive(true);
         },
         {"gate enter car", "car enter gate"},
         1},
        {"the gate no longer a trigger", true,
         [](TestWorld&, GameObject& gate, GameObject&) { gate.getComponent<BoxCollider>()->isTrigger = false; }, exits,
         0},
        {"the car moved to a layer the gate's does not meet", true,
         [](TestWorld&, GameObject&, GameObject& car) { car.getComponent<BoxCollider>()->layer = 5; }, exits, 0},
        {"the car's body turned free, weightless (a free body meets a solid)",
         false,
         [](TestWorld&, GameObject&, GameObject& car) {
             auto* rb = car.getComponent<Rigidbody>();
             rb->useGravity = false;
             rb->isKinematic = false;
         },
         {"gate hit car", "car hit gate"},
         1},
        {"a free body turned kinematic (a kinematic body does not meet a solid)",
         false,
         [](TestWorld& t, GameObject&, GameObject& car) {
             auto* rb = car.getComponent<Rigidbody>();
             rb->useGravity = false;
             rb->isKinematic = false;
             t.frames(1);
             rb->isKinematic = true;
         },
         {"gate hit car", "car hit gate"},
         0},
        {"a body added to the gate (two bodies meet)",
         false,
         [](TestWorld&, GameObject& gate, GameObject&) { gate.addComponent<Rigidbody>(); },
         {"gate hit car", "car hit gate"},
         1},
    };
    for (const Case& c : cases) {
        TestWorld t;
        t.world.physics().ignoreLayerCollision(0, 5);
        Log log;
        GameObject* gate = box(t, "gate", Vec3(0, 0, 0), Vec3(2, 2, 2), c.gateTrigger, false, &log);
        GameObject* holder = t.world.createObject("holder");
        GameObject* car = box(t, "car", Vec3(0, 0, -2.5f), Vec3(0.5f, 0.5f, 4), false, true, &log);
        car->transform().setParent(holder);
        t.frames(5);
        log.lines.clear();
        c.change(t, *gate, *car);
        t.frames(1);
        EXPECT_EQ(log.lines, c.want) << c.what;
        EXPECT_EQ(t.world.physics().activePairCount(), c.pairsAfter) << c.what;
    }
}

// Queries on a collider keep its world frame between calls; each change of place must reach them:
// the object moved, turned or scaled, its parent moved or scaled, its centre changed.
TEST(Physics, ColliderQueriesFollowEveryChangeOfPlace) {
    struct Case {
        const char* what;
        std::function<void(GameObject& parent, GameObject& o, BoxCollider& box)> change;
        bool insideAfter;  // is the point (0, 0, 3) inside after the change?
    };
    const std::vector<Case> cases = {
        {"nothing", [](GameObject&, GameObject&, BoxCollider&) {}, false},
        {"object moved", [](GameObject&, GameObject& o, BoxCollider&) { o.transform().setPosition(Vec3(0, 0, 3)); },
         true},
        {"parent moved", [](GameObject& p, GameObject&, BoxCollider&) { p.transform().setPosition(Vec3(0, 0, 2.8f)); },
         true},
        {"centre changed", [](GameObject&, GameObject&, BoxCollider& b) { b.center = Vec3(0, 0, 3); }, true},
        {"parent scaled", [](GameObject& p, GameObject&, BoxCollider&) { p.transform().setLocalScale(Vec3(1, 1, 7)); },
         true},
        {"object scaled then turned",
         [](GameObject&, GameObject& o, BoxCollider&) {
             o.transform().setLocalScale(Vec3(1, 1, 7));
             o.transform().rotate(Vec3(0, 90, 0));
         },
         false},
    };
    const Vec3 point(0, 0, 3);
    for (const Case& c : cases) {
        TestWorld t;
        GameObject* parent = t.world.createObject("parent");
        GameObject* o = t.world.createObject("o", parent);
        auto* box = o->addComponent<BoxCollider>();
        ASSERT_FALSE(box->containsPoint(point)) << c.what;  // the frame is worked out and kept here
        c.change(*parent, *o, *box);
        EXPECT_EQ(box->containsPoint(point), c.insideAfter) << c.what;
        EXPECT_EQ(box->distanceSquared(point) == 0.0f, c.insideAfter) << c.what;
    }
}
