#include <gtest/gtest.h>

#include "platform/Physics.h"
#include "support/TestWorld.h"

namespace {

struct Count : Behaviour {
    int enters = 0, stays = 0, exits = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
    void OnTriggerStay(Collider&) override { ++stays; }
    void OnTriggerExit(Collider&) override { ++exits; }
};

struct Pair : TestWorld {
    Count* volume = nullptr;
    GameObject* mover = nullptr;
    BoxCollider* moverBox = nullptr;
    // A static trigger box at the origin and a body box placed at `p`, turned by `yaw` degrees.
    Pair(Vec3 p, float yaw, Vec3 size = Vec3(1.0f)) {
        GameObject* v = world.createObject("v");
        auto* box = v->addComponent<BoxCollider>();
        box->setTrigger(true);
        box->setSize(Vec3(2.0f));
        volume = v->addComponent<Count>();
        mover = world.createObject("m");
        mover->transform().setPosition(p);
        mover->transform().setRotation(gwmath::angleAxis(yaw, Vec3(0, 1, 0)));
        moverBox = mover->addComponent<BoxCollider>();
        moverBox->setSize(size);
        mover->addComponent<Rigidbody>();
    }
};

TEST(PhysicsTriggers, BoxesTouchByTheirOrientedShapes) {
    struct Case {
        Vec3 pos;
        float yaw;
        Vec3 size;
        bool touch;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0, Vec3(1.0f), true},
        {{1.45f, 0, 0}, 0, Vec3(1.0f), true},   // overlapping faces
        {{1.55f, 0, 0}, 0, Vec3(1.0f), false},  // 0.05 apart
        {{1.65f, 0, 0}, 45, Vec3(1.0f), true},  // a corner reaches 1.65 - 0.707 < 1
        {{1.75f, 0, 0}, 45, Vec3(1.0f), false},
        {{1.6f, 0, 1.6f}, 0, Vec3(1.0f), false},  // inside the bounding boxes' corner gap
        {{1.3f, 0, 1.3f}, 45, Vec3(0.5f, 1, 0.5f), false},
        {{0, 0, 3}, 0, Vec3(0.5f, 1, 4.5f), true},    // a long box reaching in
        {{0, 0, 3}, 90, Vec3(0.5f, 1, 4.5f), false},  // the same box turned across
    };
    for (const Case& c : cases) {
        Pair p(c.pos, c.yaw, c.size);
        p.frames(2);
        EXPECT_EQ(p.volume->enters, c.touch ? 1 : 0) << c.pos.x << "," << c.pos.z << " yaw " << c.yaw;
        EXPECT_EQ(p.volume->stays, c.touch ? 1 : 0);
    }
}

TEST(PhysicsTriggers, IgnoredLayersNeverPairAndCanPairAgain) {
    Pair p(Vec3(0.5f, 0, 0), 0);
    p.world.physics().ignoreLayerCollision(3, 4);
    EXPECT_FALSE(p.world.physics().layersCollide(4, 3));
    p.volume->gameObject()->getComponent<BoxCollider>()->setLayer(3);
    p.moverBox->setLayer(4);
    p.frames(3);
    EXPECT_EQ(p.volume->enters, 0);
    p.moverBox->setLayer(5);  // another layer pairs as usual
    p.frames(2);
    EXPECT_EQ(p.volume->enters, 1);
    EXPECT_EQ(p.volume->stays, 1);
    p.moverBox->setLayer(4);  // back among the ignored: the pair ends
    p.frames(1);
    EXPECT_EQ(p.volume->exits, 1);
    p.world.physics().ignoreLayerCollision(3, 4, false);
    p.frames(1);
    EXPECT_EQ(p.volume->enters, 2);
}

}  // namespace
