// Lookups by component class, the per-class object lists and the choice of the main camera, which
// all keep their answers between calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/Physics.h"
#include "platform/Render.h"
#include "support/TestWorld.h"

namespace {

struct Base : Behaviour {};
struct DerivedA : Base {};
struct DerivedB : Base {};
struct Other : Behaviour {};
struct Marker final : Behaviour {};

template <class T>
std::vector<T*> byDynamicCast(const GameObject& o) {
    std::vector<T*> out;
    for (const auto& c : o.components())
        if (auto* p = dynamic_cast<T*>(c.get())) out.push_back(p);
    return out;
}

template <class T>
void expectSameAsDynamicCast(const GameObject& o, const char* what) {
    const std::vector<T*> want = byDynamicCast<T>(o);
    EXPECT_EQ(o.getComponents<T>(), want) << o.name() << " as " << what;
    EXPECT_EQ(o.getComponent<T>(), want.empty() ? nullptr : want.front()) << o.name() << " as " << what;
}

}  // namespace

// Each object mixes classes in another order, so that a remembered answer for one class would
// show up as a wrong answer for another.
TEST(ComponentLookup, AnswersAsDynamicCastWouldForBasesExactClassesAndStrangers) {
    TestWorld t;
    GameObject* a = t.world.createObject("a");
    a->addComponent<DerivedA>();
    a->addComponent<BoxCollider>();
    a->addComponent<Other>();
    GameObject* b = t.world.createObject("b");
    b->addComponent<Other>();
    b->addComponent<DerivedB>();
    b->addComponent<DerivedA>();
    b->addComponent<Base>();
    GameObject* c = t.world.createObject("c");
    c->addComponent<SphereCollider>();
    GameObject* empty = t.world.createObject("empty");
    for (int round = 0; round < 2; ++round)  // the second round reads what the first remembered
        for (const GameObject* o : {a, b, c, empty}) {
            expectSameAsDynamicCast<Base>(*o, "Base");
            expectSameAsDynamicCast<DerivedA>(*o, "DerivedA");
            expectSameAsDynamicCast<DerivedB>(*o, "DerivedB");
            expectSameAsDynamicCast<Other>(*o, "Other");
            expectSameAsDynamicCast<Behaviour>(*o, "Behaviour");
            expectSameAsDynamicCast<Collider>(*o, "Collider");
            expectSameAsDynamicCast<BoxCollider>(*o, "BoxCollider");
            expectSameAsDynamicCast<Camera>(*o, "Camera");
        }
}

TEST(MainCamera, PrefersTheTaggedCameraThenTheFirstInObjectOrder) {
    struct Cam {
        const char* name;
        bool tagged = false;
        bool enabled = true;
        bool active = true;
        bool destroyed = false;
        bool disabledCameraFirst = false;  // a disabled camera ahead of it on the same object
        bool inactiveParent = false;       // put under a parent that is then switched off
    };
    struct Case {
        const char* what;
        std::vector<Cam> cams;
        const char* want;  // nullptr: no camera
    };
    const std::vector<Case> cases = {
        {"no camera", {}, nullptr},
        {"untagged only", {{"u1"}, {"u2"}}, "u1"},
        {"the tagged one wins over an earlier untagged", {{"u"}, {"m", true}}, "m"},
        {"two tagged: the earlier object", {{"m1", true}, {"m2", true}}, "m1"},
        {"a disabled tagged camera is passed over", {{"u"}, {"m", true, false}}, "u"},
        {"an inactive tagged object is passed over", {{"u"}, {"m", true, true, false}}, "u"},
        {"a tagged object being destroyed is passed over", {{"u"}, {"m", true, true, true, true}}, "u"},
        {"only the first camera of an object counts", {{"u"}, {"m", true, true, true, false, true}}, "u"},
        {"a tagged camera under an inactive parent is passed over",
         {{"u"}, {"m", true, true, true, false, false, true}},
         "u"},
    };
    for (const Case& c : cases) {
        TestWorld t;
        // The choice is asked for after every change: a kept answer must follow each of them.
        for (const Cam& cam : c.cams) {
            GameObject* o = t.world.createObject(cam.name);
            (void)t.world.mainCamera();
            if (cam.disabledCameraFirst) o->addComponent<Camera>()->setEnabled(false);
            o->addComponent<Camera>();
            (void)t.world.mainCamera();
            if (cam.tagged) o->setTag("MainCamera");
            (void)t.world.mainCamera();
            o->getComponents<Camera>().back()->setEnabled(cam.enabled);
            (void)t.world.mainCamera();
            if (!cam.active) o->setActive(false);
            (void)t.world.mainCamera();
            if (cam.inactiveParent) {
                GameObject* parent = t.world.createObject("parent");
                o->transform().setParent(parent);
                (void)t.world.mainCamera();
                parent->setActive(false);
            }
            (void)t.world.mainCamera();
            if (cam.destroyed) t.world.destroy(o);
        }
        Camera* got = t.world.mainCamera();
        if (!c.want) {
            EXPECT_EQ(got, nullptr) << c.what;
        } else {
            ASSERT_NE(got, nullptr) << c.what;
            EXPECT_EQ(got->gameObject()->name(), c.want) << c.what;
        }
    }
}

// The choice follows the order the objects were created in, not the order their cameras were
// added, and a destroyed camera is forgotten.
TEST(MainCamera, FollowsObjectOrderAndForgetsDestroyedCameras) {
    TestWorld t;
    GameObject* early = t.world.createObject("early");
    GameObject* late = t.world.createObject("late");
    late->addComponent<Camera>();
    early->addComponent<Camera>();
    ASSERT_NE(t.world.mainCamera(), nullptr);
    EXPECT_EQ(t.world.mainCamera()->gameObject(), early);

    t.world.destroy(early);
    t.frames(1);
    ASSERT_NE(t.world.mainCamera(), nullptr);
    EXPECT_EQ(t.world.mainCamera()->gameObject(), late);
    t.world.destroy(late);
    t.frames(1);
    EXPECT_EQ(t.world.mainCamera(), nullptr);
}

// The per-class object list is objects() filtered by getComponent: creation order even when an
// older object gets the component later, each object once however many it carries, children and
// inactive objects included, objects being destroyed until the end of the frame.
TEST(ObjectsWith, EqualsTheObjectListFilteredByClass) {
    TestWorld t;
    auto filtered = [&] {
        std::vector<GameObject*> out;
        for (GameObject* o : t.world.objects())
            if (o->getComponent<Marker>()) out.push_back(o);
        return out;
    };
    EXPECT_TRUE(t.world.objectsWith<Marker>().empty());
    GameObject* a = t.world.createObject("a");
    GameObject* b = t.world.createObject("b");
    GameObject* c = t.world.createObject("c", b);
    GameObject* d = t.world.createObject("d");
    d->addComponent<Marker>();
    b->addComponent<Marker>();  // older than d: goes before it
    b->addComponent<Marker>();
    c->addComponent<Marker>();
    c->setActive(false);
    a->addComponent<Other>();
    EXPECT_EQ(t.world.objectsWith<Marker>(), filtered());
    EXPECT_EQ(t.world.objectsWith<Marker>(), (std::vector<GameObject*>{b, c, d}));

    t.world.destroy(b);  // c goes with it
    EXPECT_EQ(t.world.objectsWith<Marker>(), (std::vector<GameObject*>{b, c, d}));
    t.frames(1);
    EXPECT_EQ(t.world.objectsWith<Marker>(), (std::vector<GameObject*>{d}));
    GameObject* e = t.world.createObject("e");  // may reuse a freed slot: order is by creation
    e->addComponent<Marker>();
    a->addComponent<Marker>();
    EXPECT_EQ(t.world.objectsWith<Marker>(), filtered());
    EXPECT_EQ(t.world.objectsWith<Marker>(), (std::vector<GameObject*>{a, d, e}));
}

// Name and tag lookups keep answers between calls (find remembers per name, tags keep per-tag
// lists): under random renames, retags, activation, reparenting, creation and destruction they
// must answer as a scan of objects() does at that moment.
TEST(FindAndTags, AnswerAsAScanOfTheObjectsUnderRandomChanges) {
    const std::vector<std::string> names = {"CarCreator", "Alvo", "Outro"};
    const std::vector<std::string> tags = {"Untagged", "Veiculo", "Trem"};
    for (unsigned seed = 1; seed <= 4; ++seed) {
        TestWorld t;
        std::mt19937 rng(seed);
        auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
        std::vector<GameObject*> objs;
        auto make = [&] {
            GameObject* parent = objs.empty() || pick(3) != 0 ? nullptr : objs[pick(objs.size())];
            GameObject* o = t.world.createObject(names[pick(names.size())], parent);
            o->setTag(tags[pick(tags.size())]);
            objs.push_back(o);
        };
        for (int i = 0; i < 12; ++i) make();
        for (int step = 0; step < 2000; ++step) {
            if (objs.size() < 4) make();  // a destroyed parent takes its children along
            GameObject* o = objs[pick(objs.size())];
            switch (pick(8)) {
                case 0: o->setName(names[pick(names.size())]); break;
                case 1: o->setTag(tags[pick(tags.size())]); break;
                case 2: o->setActive(!o->activeSelf()); break;
                case 3: o->transform().setParent(pick(3) == 0 ? nullptr : objs[pick(objs.size())]); break;
                case 4: make(); break;
                case 5: t.world.destroy(o); break;
                case 6:
                    t.frames(1);  // the destroys happen: handles to them read empty
                    std::erase_if(objs, [&](GameObject* x) {
                        return std::find(t.world.objects().begin(), t.world.objects().end(), x) ==
                               t.world.objects().end();
                    });
                    break;
                default: break;  // ask twice in a row
            }
            const std::string what = "seed " + std::to_string(seed) + " step " + std::to_string(step);
            for (const std::string& n : names) {
                GameObject* want = nullptr;
                for (GameObject* x : t.world.objects())
                    if (x->name() == n && !x->destroyPending() && x->activeInHierarchy()) {
                        want = x;
                        break;
                    }
                ASSERT_EQ(t.world.find(n), want) << what << " find " << n;
            }
            for (const std::string& tag : tags) {
                std::vector<GameObject*> active, all;
                for (GameObject* x : t.world.objects()) {
                    if (!x->compareTag(tag)) continue;
                    all.push_back(x);
                    if (!x->destroyPending() && x->activeInHierarchy()) active.push_back(x);
                }
                ASSERT_EQ(t.world.findAllWithTag(tag), active) << what << " tag " << tag;
                if (tag != "Untagged") {
                    ASSERT_EQ(t.world.objectsTagged(tag), all) << what << " tag " << tag;
                }
            }
        }
        EXPECT_TRUE(t.world.findAllWithTag("NoSuchTag").empty());
        EXPECT_TRUE(t.world.objectsTagged("Untagged").empty());
    }
}
