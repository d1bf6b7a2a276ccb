#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/HeapCount.h"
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
    c->setSize(size);
    c->setTrigger(trigger);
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
    sc->setTrigger(true);
    sc->setSize(Vec3(3));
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

    rb->setKinematic(false);
    rb->mass = 0.5f;
    rb->addExplosionForce(100, Vec3(0, 0.5f, 0), 1, 3);
    t.frames(1);
    const Vec3 p = near->transform().position();
    EXPECT_GT(p.x, 0.5f);  // pushed away from the centre
    EXPECT_GT(p.y, 0.5f);  // and lifted by the lowered centre
    t.frames(300);
    EXPECT_NEAR(near->transform().position().y, 0.0f, 1e-4f);  // back on the ground

    // Kinematic again: it stays where its transform puts it, gravity or not.
    rb->setKinematic(true);
    near->transform().setPosition(Vec3(0.5f, 2.0f, 0));
    t.frames(10);
    EXPECT_EQ(near->transform().position(), Vec3(0.5f, 2.0f, 0));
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
        {"grows", false, [](GameObject&, BoxCollider& box) { box.setSize(box.size() + Vec3(0, 0, 0.1f)); }, "enter"},
        {"shrinks", true, [](GameObject&, BoxCollider& box) { box.setSize(box.size() - Vec3(0, 0, 0.1f)); }, "exit"},
        {"re-centred", true, [](GameObject&, BoxCollider& box) { box.setCenter(box.center() - Vec3(0, 0, 0.1f)); },
         "exit"},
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
         [](TestWorld&, GameObject& gate, GameObject&) { gate.getComponent<BoxCollider>()->setTrigger(false); }, exits,
         0},
        {"the car moved to a layer the gate's does not meet", true,
         [](TestWorld&, GameObject&, GameObject& car) { car.getComponent<BoxCollider>()->setLayer(5); }, exits, 0},
        {"the car moved a little and to such a layer", true,
         [](TestWorld&, GameObject&, GameObject& car) {
             car.transform().translate(Vec3(0, 0, 0.01f));
             car.getComponent<BoxCollider>()->setLayer(5);
         },
         exits, 0},
        {"the car's body turned free, weightless (a free body meets a solid)",
         false,
         [](TestWorld&, GameObject&, GameObject& car) {
             auto* rb = car.getComponent<Rigidbody>();
             rb->useGravity = false;
             rb->setKinematic(false);
         },
         {"gate hit car", "car hit gate"},
         1},
        {"a free body turned kinematic (a kinematic body does not meet a solid)",
         false,
         [](TestWorld& t, GameObject&, GameObject& car) {
             auto* rb = car.getComponent<Rigidbody>();
             rb->useGravity = false;
             rb->setKinematic(false);
             t.frames(1);
             rb->setKinematic(true);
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

// The pair finder answers exactly as Bullet's broadphase and narrow phase would, boundaries
// included: every case runs with Bullet beside it (checkAgainstBullet), which must agree at every
// step, and the touch itself is as expected.
TEST(Physics, TouchAnswersAreBulletsAtTheBoundaries) {
    struct Shape {
        bool sphere;
        Vec3 size;  // box size, or the radius in x
    };
    struct Side {
        Shape shape;
        Vec3 pos;
        bool trigger, body;
        float turnY = 0;         // degrees
        Vec3 scale{1.0f};        // the object's own scale
        Vec3 parentScale{1.0f};  // a parent's, at the origin
        int layer = 0;
    };
    struct Case {
        const char* what;
        Side a, b;
        bool touch;
    };
    const Shape unit{false, Vec3(1)}, two{false, Vec3(2)};
    const float diag = std::sqrt(0.5f);  // half the diagonal of a unit square
    const std::vector<Case> cases = {
        {"box faces exactly touching", {two, Vec3(0), true, false}, {unit, Vec3(1.5f, 0, 0), false, true}, true},
        {"box faces 0.001 apart", {two, Vec3(0), true, false}, {unit, Vec3(1.501f, 0, 0), false, true}, false},
        {"box faces 0.001 apart, inside the contact margin of the bounds",
         {two, Vec3(0), true, false},
         {unit, Vec3(0, 0, 1.501f), true, true},
         false},
        {"a turned box's corner just in",
         {two, Vec3(0), true, false},
         {unit, Vec3(1 + diag - 0.01f, 0, 0), false, true, 45},
         true},
        {"a turned box's corner just short",
         {two, Vec3(0), true, false},
         {unit, Vec3(1 + diag + 0.01f, 0, 0), false, true, 45},
         false},
        {"two turned boxes, a corner in", {unit, Vec3(0), true, false}, {unit, Vec3(1, 0, 0), false, true, 45}, true},
        {"two turned boxes, corner to corner apart",
         {unit, Vec3(0), true, false, 45},
         {unit, Vec3(1.5f, 0, 0), false, true, 45},
         false},
        {"sphere on a box face", {{true, Vec3(1)}, Vec3(0), true, false}, {unit, Vec3(1.5f, 0, 0), false, true}, true},
        {"sphere 0.01 off a box face",
         {{true, Vec3(1)}, Vec3(0), true, false},
         {unit, Vec3(1.51f, 0, 0), false, true},
         false},
        {"sphere near a box corner, outside",
         {{true, Vec3(1)}, Vec3(0), true, false},
         {unit, Vec3(1.3f, 0, 1.3f), false, true},
         false},
        {"spheres touching",
         {{true, Vec3(1)}, Vec3(0), true, false},
         {{true, Vec3(0.5f)}, Vec3(1.5f, 0, 0), false, true},
         true},
        {"two kinematic solids overlapping", {unit, Vec3(0), false, true}, {unit, Vec3(0.9f, 0, 0), false, true}, true},
        {"two kinematic solids 0.01 apart",
         {unit, Vec3(0), false, true},
         {unit, Vec3(1.01f, 0, 0), false, true},
         false},
        {"a kinematic solid in a standing solid",
         {two, Vec3(0), false, false},
         {unit, Vec3(0.5f, 0, 0), false, true},
         false},
        {"two standing triggers", {two, Vec3(0), true, false}, {unit, Vec3(0.5f, 0, 0), true, false}, false},
        {"two sensors (body triggers)", {unit, Vec3(0), true, true}, {unit, Vec3(0.9f, 0, 0), true, true}, true},
        {"layers told apart",
         {two, Vec3(0), true, false, 0, Vec3(1), Vec3(1), 5},
         {unit, Vec3(0.5f, 0, 0), false, true},
         false},
        {"a zero-size box inside",
         {two, Vec3(0), true, false},
         {{false, Vec3(0)}, Vec3(0.2f, 0, 0), false, true},
         true},
        {"a scaled box reaching in",
         {two, Vec3(0), true, false},
         {unit, Vec3(1.95f, 0, 0), false, true, 0, Vec3(2, 1, 1)},
         true},
        {"a scaled box short of it",
         {two, Vec3(0), true, false},
         {unit, Vec3(2.05f, 0, 0), false, true, 0, Vec3(2, 1, 1)},
         false},
        {"a parent's scale reaching in",
         {two, Vec3(0), true, false},
         {unit, Vec3(0.6f, 0, 0), false, true, 0, Vec3(1), Vec3(3, 1, 1)},
         true},
        {"a street-long trigger, far along it",
         {{false, Vec3(300, 2, 10)}, Vec3(0), true, false},
         {unit, Vec3(140, 0, 0), false, true},
         true},
        {"a street-long trigger, past its end",
         {{false, Vec3(300, 2, 10)}, Vec3(0), true, false},
         {unit, Vec3(151, 0, 0), false, true},
         false},
        {"across ground cells, below zero",
         {unit, Vec3(-7.5f, 0, -0.5f), true, false},
         {unit, Vec3(-8.4f, 0, -0.5f), false, true},
         true},
        {"one above the other", {two, Vec3(0), true, false}, {unit, Vec3(0, 1.6f, 0), false, true}, false},
    };
    auto make = [](TestWorld& t, const char* name, const Side& s, Log& log) {
        GameObject* parent = nullptr;
        if (s.parentScale != Vec3(1.0f)) {
            parent = t.world.createObject(std::string(name) + " parent");
            parent->transform().setLocalScale(s.parentScale);
        }
        GameObject* o = t.world.createObject(name, parent);
        o->transform().setPosition(s.pos);
        o->transform().setRotation(gwmath::fromEuler(Vec3(0, s.turnY, 0)));
        o->transform().setLocalScale(s.scale);
        Collider* c;
        if (s.shape.sphere) {
            auto* sp = o->addComponent<SphereCollider>();
            sp->setRadius(s.shape.size.x);
            c = sp;
        } else {
            auto* b = o->addComponent<BoxCollider>();
            b->setSize(s.shape.size);
            c = b;
        }
        c->setTrigger(s.trigger);
        c->setLayer(s.layer);
        if (s.body) o->addComponent<Rigidbody>();
        o->addComponent<EventRecorder>()->log = &log;
    };
    for (const Case& c : cases) {
        TestWorld t;
        t.world.physics().checkAgainstBullet(true);
        t.world.physics().ignoreLayerCollision(0, 5);
        Log log;
        make(t, "a", c.a, log);
        make(t, "b", c.b, log);
        t.frames(2);
        EXPECT_EQ(t.world.physics().checkMismatches(), 0) << c.what;
        EXPECT_EQ(!log.lines.empty(), c.touch) << c.what;
    }
}

// A vehicle driving past a row of standing gates, across ground cells, meets each gate once and
// leaves it once; its sensor (a body trigger) meets the car standing at the end.
TEST(Physics, AMovingBodyMeetsEachGateItPassesOnce) {
    TestWorld t;
    t.world.physics().checkAgainstBullet(true);
    Log log;
    const int gates = 12;
    for (int i = 0; i < gates; ++i) box(t, "gate", Vec3(4.0f * i - 20.0f, 0, 0), Vec3(1, 2, 4), true, false, &log);
    box(t, "parked", Vec3(40, 0, 0.5f), Vec3(2, 1, 1), false, true, &log);
    GameObject* car = box(t, "car", Vec3(-26, 0, 0.5f), Vec3(0.6f, 1, 0.6f), false, true, &log);
    GameObject* sensor = box(t, "sensor", Vec3(-24, 0, 0.5f), Vec3(3, 1, 0.5f), true, true, &log);
    sensor->transform().setParent(car);
    for (int f = 0; f < 400 && car->transform().position().x < 37.0f; ++f) {
        car->transform().translate(Vec3(0.17f, 0, 0.0004f), Space::World);
        t.frames(1);
    }
    t.frames(3);
    EXPECT_EQ(t.world.physics().checkMismatches(), 0);
    EXPECT_EQ(count(log, "car enter gate"), gates);
    EXPECT_EQ(count(log, "car exit gate"), gates);
    EXPECT_EQ(count(log, "parked enter sensor"), 1);
    EXPECT_EQ(count(log, "parked exit sensor"), 0);
}

// Events go only to scripts that take them; which those are is known per object and must follow
// scripts added later, their hooks inherited from a base class included.
TEST(Physics, AScriptAddedToATouchingObjectHearsThePair) {
    struct Inherited : EventRecorder {};
    TestWorld t;
    Log log;
    box(t, "gate", Vec3(0), Vec3(2), true, false, nullptr);
    GameObject* car = box(t, "car", Vec3(0.5f, 0, 0), Vec3(1), false, true, nullptr);
    t.frames(3);
    car->addComponent<Inherited>()->log = &log;
    t.frames(1);
    EXPECT_EQ(log.lines, std::vector<std::string>{"car stay gate"});
}

// A pair's hooks go to every enabled script of the object that has them, in the order they were
// added, whether the object has one such script or several; a disabled one hears nothing until
// it is enabled again.
TEST(Physics, ContactHooksReachEachEnabledScriptOfTheObjectInTheOrderAdded) {
    struct Labelled : Behaviour {
        std::string label;
        Log* log = nullptr;
        void OnTriggerStay(Collider& o) override { log->lines.push_back(label + " stay " + o.gameObject()->name()); }
    };
    TestWorld t;
    Log log;
    box(t, "gate", Vec3(0), Vec3(4), true, false, nullptr);
    auto listener = [&](GameObject* o, const char* label) {
        auto* b = o->addComponent<Labelled>();
        b->label = label;
        b->log = &log;
        return b;
    };
    Labelled* solo = listener(box(t, "solo", Vec3(-1, 0, 0), Vec3(1), false, true, nullptr), "solo");
    GameObject* both = box(t, "both", Vec3(1, 0, 0), Vec3(1), false, true, nullptr);
    listener(both, "first");
    Labelled* second = listener(both, "second");
    t.frames(2);
    struct Case {
        bool soloOn, secondOn;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {true, true, {"solo stay gate", "first stay gate", "second stay gate"}},
        {false, false, {"first stay gate"}},
        {false, true, {"first stay gate", "second stay gate"}},
        {true, false, {"solo stay gate", "first stay gate"}},
    };
    for (const Case& c : cases) {
        solo->setEnabled(c.soloOn);
        second->setEnabled(c.secondOn);
        log.lines.clear();
        t.frames(1);
        EXPECT_EQ(log.lines, c.heard) << "solo " << c.soloOn << ", second " << c.secondOn;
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
        {"centre changed", [](GameObject&, GameObject&, BoxCollider& b) { b.setCenter(Vec3(0, 0, 3)); }, true},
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

// A street busier than ever: a vehicle (a body and a trigger ahead of it) comes into a standing
// area every frame and stays. The colliders' records and pair lists grow a doubling at a time from
// kept memory; they used to take the heap for every new collider and, each time the records grew,
// lose the room of every list already out.
TEST(Physics, ABusierStreetTakesTheHeapOnlyForEachDoubling) {
    if (!heapAllocationsSoFar()) GTEST_SKIP() << "this build keeps the sanitizer's allocator";
    TestWorld t;
    box(t, "area", Vec3(30, 0, 30), Vec3(60, 2, 60), true, false, nullptr);
    t.frames(1);
    const uint64_t before = *heapAllocationsSoFar();
    constexpr int kVehicles = 300;
    for (int i = 0; i < kVehicles; ++i) {
        GameObject* car = box(t, "car", Vec3(3.0f * static_cast<float>(i % 20), 0, 4.0f * static_cast<float>(i / 20)),
                              Vec3(1, 1, 2), false, true, nullptr);
        GameObject* ahead = t.world.createObject("ahead", car);
        ahead->transform().setLocalPosition(Vec3(0, 0, 1.5f));
        ahead->addComponent<BoxCollider>()->setTrigger(true);
        t.frames(1);
    }
    EXPECT_GE(t.world.physics().activePairCount(), 2u * kVehicles) << "every vehicle meets the area";
    // Chunks of kept memory and lists doubling: far fewer than one a vehicle.
    EXPECT_LT(*heapAllocationsSoFar() - before, static_cast<uint64_t>(kVehicles));
}
