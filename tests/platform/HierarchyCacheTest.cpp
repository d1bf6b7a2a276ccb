// The values a transform and an object keep between reads (world placement, activity in the
// hierarchy) must equal, bit for bit, what walking the parent chain gives at the moment of the read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/Physics.h"
#include "platform/World.h"
#include "support/TestWorld.h"

namespace {

// The parent-chain walk, written out from the local values alone.
Vec3 chainPoint(const GameObject& o, const Vec3& p) {
    const Transform& t = o.transform();
    const Vec3 v = t.localPosition() + t.localRotation() * (t.localScale() * p);
    return t.parent() ? chainPoint(*t.parent(), v) : v;
}
Vec3 chainPosition(const GameObject& o) {
    const Transform& t = o.transform();
    return t.parent() ? chainPoint(*t.parent(), t.localPosition()) : t.localPosition();
}
Quat chainRotation(const GameObject& o) {
    const Transform& t = o.transform();
    return t.parent() ? chainRotation(*t.parent()) * t.localRotation() : t.localRotation();
}
Vec3 chainScale(const GameObject& o) {
    const Transform& t = o.transform();
    return t.parent() ? chainScale(*t.parent()) * t.localScale() : t.localScale();
}
bool chainActive(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->transform().parent())
        if (!p->activeSelf()) return false;
    return true;
}

template <class T>
bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Records what its own object's activity reads while the engine tells it of a change.
struct ActivityProbe : Behaviour {
    std::vector<std::pair<bool, bool>> seen;  // (enabled now, activeInHierarchy then)
    void OnEnable() override { seen.emplace_back(true, gameObject()->activeInHierarchy()); }
    void OnDisable() override { seen.emplace_back(false, gameObject()->activeInHierarchy()); }
};

}  // namespace

// Random hierarchies under random changes: reparenting (keeping the world placement or the local
// values), activation, moves, turns and scaling at every level, values set again unchanged and
// collider centres moved. Values are read at random moments, so that some were kept over several
// changes and others are read right after one.
TEST(HierarchyCache, KeptValuesEqualTheParentChainOnRandomHierarchies) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        TestWorld t;
        std::mt19937 rng(seed);
        auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
        auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
        auto vec = [&](float lo, float hi) { return Vec3(uniform(lo, hi), uniform(lo, hi), uniform(lo, hi)); };
        std::vector<GameObject*> objs;
        for (int i = 0; i < 30; ++i) {
            GameObject* parent = objs.empty() || pick(3) == 0 ? nullptr : objs[pick(objs.size())];
            GameObject* o = t.world.createObject("o" + std::to_string(i), parent);
            o->transform().setLocalPosition(vec(-5, 5));
            o->transform().setLocalRotation(gwmath::fromEuler(vec(-180, 180)));
            o->transform().setLocalScale(vec(0.5f, 2.0f));
            // Every other object has a collider: its world centre keeps part of the chain's work.
            if (i % 2 == 0) o->addComponent<BoxCollider>()->setCenter(vec(-2, 2));
            objs.push_back(o);
        }
        for (int step = 0; step < 3000; ++step) {
            GameObject* o = objs[pick(objs.size())];
            Transform& tr = o->transform();
            switch (pick(11)) {
                case 0: tr.setParent(pick(4) == 0 ? nullptr : objs[pick(objs.size())], pick(2) == 0); break;
                case 1: o->setActive(!o->activeSelf()); break;
                case 2: tr.setLocalPosition(vec(-5, 5)); break;
                case 3: tr.setLocalRotation(gwmath::fromEuler(vec(-180, 180))); break;
                case 4: tr.setLocalScale(vec(0.5f, 2.0f)); break;
                case 5: tr.setPosition(vec(-20, 20)); break;
                case 6: tr.setPositionAndRotation(vec(-20, 20), gwmath::fromEuler(vec(-180, 180))); break;
                case 7: tr.rotate(vec(-30, 30), pick(2) == 0 ? Space::Self : Space::World); break;
                case 8: {
                    // What it holds again (nothing moves), or with x a zero of the other sign.
                    Vec3 again = tr.localPosition();
                    if (pick(2) == 0) again.x = std::signbit(again.x) ? 0.0f : -0.0f;
                    tr.setLocalPosition(again);
                    ASSERT_TRUE(sameBits(tr.localPosition(), again));
                    break;
                }
                case 9:
                    if (auto* box = o->getComponent<BoxCollider>()) box->setCenter(vec(-2, 2));
                    break;
                default: tr.translate(vec(-1, 1), pick(2) == 0 ? Space::Self : Space::World); break;
            }
            for (GameObject* r : objs) {
                if (pick(3) != 0) continue;
                const std::string what =
                    "seed " + std::to_string(seed) + " step " + std::to_string(step) + " " + r->name();
                ASSERT_TRUE(sameBits(r->transform().position(), chainPosition(*r))) << what;
                ASSERT_TRUE(sameBits(r->transform().rotation(), chainRotation(*r))) << what;
                ASSERT_TRUE(sameBits(r->transform().lossyScale(), chainScale(*r))) << what;
                const Vec3 p = vec(-3, 3);  // an arbitrary point of the object (a collider centre)
                ASSERT_TRUE(sameBits(r->transform().transformPoint(p), chainPoint(*r, p))) << what;
                if (const auto* box = r->getComponent<BoxCollider>()) {
                    ASSERT_TRUE(sameBits(box->worldCenter(), chainPoint(*r, box->center()))) << what;
                }
                ASSERT_EQ(r->activeInHierarchy(), chainActive(*r)) << what;
            }
        }
    }
}

// Scripts told of a change by OnEnable/OnDisable already read the new activity, however the change
// reached them: their own object, an ancestor switched, or a move under an inactive parent and back.
TEST(HierarchyCache, ActivityReadInsideTheChangeHooksIsTheNewOne) {
    TestWorld t;
    GameObject* top = t.world.createObject("top");
    GameObject* mid = t.world.createObject("mid", top);
    GameObject* leaf = t.world.createObject("leaf", mid);
    GameObject* off = t.world.createObject("off");
    off->setActive(false);
    auto* probe = leaf->addComponent<ActivityProbe>();
    t.frames(1);
    probe->seen.clear();

    top->setActive(false);
    mid->setActive(false);  // already inactive in the hierarchy: no hook
    top->setActive(true);   // mid still holds it back: no hook
    mid->setActive(true);
    leaf->transform().setParent(off);
    leaf->transform().setParent(top);
    using Seen = std::vector<std::pair<bool, bool>>;
    EXPECT_EQ(probe->seen, (Seen{{false, false}, {true, true}, {false, false}, {true, true}}));
}
