/*
 * Checks the order in which the world calls a script's hooks, by comparing a shared log with the
 * exact lines expected. Recorder writes a line from each of its hooks, and the other scripts
 * create objects, switch them off or set an execution order while the world is running. The log is
 * global, so each test clears it first, and some clear it again after a first frame to leave out
 * the setup lines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/World.h"
#include "support/TestWorld.h"

namespace {

std::vector<std::string> g_log;

class Recorder : public Behaviour {
public:
    // A hook that ran before the test filled this in would log "?:Awake" instead of the expected
    // name.
    std::string id = "?";
    void Awake() override { g_log.push_back(id + ":Awake"); }
    void OnEnable() override { g_log.push_back(id + ":OnEnable"); }
    void OnDisable() override { g_log.push_back(id + ":OnDisable"); }
    void Start() override { g_log.push_back(id + ":Start"); }
    void Update() override { g_log.push_back(id + ":Update"); }
    void OnDestroy() override { g_log.push_back(id + ":OnDestroy"); }
};

// Creates a child recorder from its first Update.
class Spawner : public Behaviour {
public:
    bool done = false;
    void Update() override {
        // Without this the second frame would spawn another child and its lines would end the log.
        if (done) return;
        done = true;
        g_log.push_back("spawned");
        World::BuildScope build(world());  // Awake once the fields are filled
        GameObject* o = world().createObject("child");
        o->addComponent<Recorder>()->id = "late";
    }
};

struct Order : Behaviour {
    int order = 0;
    std::string id;
    int executionOrder() const override { return order; }
    void Update() override { g_log.push_back(id); }
};
struct Early : Order {
    // Replaces the field with a fixed value; the lowest order updates first, so -10 comes before
    // the plain 0 and 10.
    int executionOrder() const override { return -10; }
};
struct Late : Order {
    int executionOrder() const override { return 10; }
};

}  // namespace

TEST(Lifecycle, AwakeWaitsForTheBuildThenStartRunsBeforeTheFirstUpdate) {
    g_log.clear();
    TestWorld t;
    t.world.registerTemplate("R", [](World& w) {
        GameObject* o = w.createObject("R");
        o->addComponent<Recorder>()->id = "tpl";  // field set after addComponent, before Awake
        return o;
    });
    t.world.instantiate(Template{"R"});
    EXPECT_EQ(g_log, (std::vector<std::string>{"tpl:Awake", "tpl:OnEnable"}));
    t.frames(2);
    // Two frames give one Start and two Updates, with Start in the same frame as the first Update.
    EXPECT_EQ(g_log, (std::vector<std::string>{"tpl:Awake", "tpl:OnEnable", "tpl:Start", "tpl:Update", "tpl:Update"}));
}

TEST(Lifecycle, ObjectCreatedDuringUpdateStartsNextFrame) {
    g_log.clear();
    TestWorld t;
    t.world.createObject("s")->addComponent<Spawner>();
    t.frames(1);
    // The child wakes inside the spawner's Update, when the build scope closes, but gets neither
    // Start nor Update in that frame.
    EXPECT_EQ(g_log, (std::vector<std::string>{"spawned", "late:Awake", "late:OnEnable"}));
    t.frames(1);
    EXPECT_EQ(g_log.back(), "late:Update");
    EXPECT_EQ(g_log[g_log.size() - 2], "late:Start");
}

TEST(Lifecycle, DeactivationDisablesAndDestroyIsDeferredToTheEndOfTheFrame) {
    g_log.clear();
    TestWorld t;
    GameObject* parent = t.world.createObject("p");
    GameObject* child = t.world.createObject("c", parent);
    // Moved in: GCC 12 at -O3 warns falsely (restrict) on assigning this one-letter literal.
    child->addComponent<Recorder>()->id = std::string("c");
    t.frames(1);
    g_log.clear();
    parent->setActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    t.frames(1);
    parent->setActive(true);
    // The frame run while the parent was off adds no c:Update between the two lines.
    EXPECT_EQ(g_log, (std::vector<std::string>{"c:OnDisable", "c:OnEnable"}));

    Ref<GameObject> ref(child);
    t.world.destroy(parent);
    EXPECT_TRUE(ref);  // still alive until the frame ends
    t.frames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(g_log.back(), "c:OnDestroy");
    // Only the parent was destroyed, so a count of 0 shows that its child went with it.
    EXPECT_EQ(t.world.objectCount(), 0u);
}

TEST(Lifecycle, ExecutionOrderDecidesUpdateOrder) {
    g_log.clear();
    TestWorld t;
    // Created in the reverse of the expected order, so running by creation order would fail; the
    // second frame shows that the order holds.
    t.world.createObject("a")->addComponent<Late>()->id = "late";
    t.world.createObject("b")->addComponent<Order>()->id = "mid";
    t.world.createObject("c")->addComponent<Early>()->id = "early";
    t.frames(2);
    EXPECT_EQ(g_log, (std::vector<std::string>{"early", "mid", "late", "early", "mid", "late"}));
}

namespace {
// On being switched off, switches another tree off and makes a new child beside itself.
struct SwitchesOthers : Recorder {
    GameObject* other = nullptr;
    void OnDisable() override {
        // Logged before the other tree is touched, which puts a:OnDisable ahead of the q lines.
        Recorder::OnDisable();
        if (other) other->setActive(false);
        // Joins the parent whose children are being told at this moment, so the child list grows
        // during that walk.
        GameObject* late = world().createObject("late", gameObject()->transform().parent());
        late->addComponent<Recorder>()->id = "late";
    }
};
}  // namespace

// Switching a parent off tells each child it had then, in child order, once, while a child's hook
// switches another tree off (a walk inside the walk) and adds a child to the same parent.
TEST(Lifecycle, SwitchingOffReachesTheChildrenOfThatMomentWhateverTheirHooksDo) {
    g_log.clear();
    TestWorld t;
    GameObject* parent = t.world.createObject("p");
    GameObject* otherRoot = t.world.createObject("q");
    for (const char* id : {"q1", "q2", "q3"}) t.world.createObject(id, otherRoot)->addComponent<Recorder>()->id = id;
    // It has to be the first child, so that its hook runs while b, c and d are still waiting for
    // theirs.
    auto* first = t.world.createObject("a", parent)->addComponent<SwitchesOthers>();
    first->id = "a";
    first->other = otherRoot;
    for (const char* id : {"b", "c", "d"}) t.world.createObject(id, parent)->addComponent<Recorder>()->id = id;
    t.frames(1);
    g_log.clear();
    parent->setActive(false);
    // The q lines sit between a and b because the inner walk finishes before the outer one goes
    // on. The new child logs nothing.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:OnDisable", "q1:OnDisable", "q2:OnDisable", "q3:OnDisable",
                                               "b:OnDisable", "c:OnDisable", "d:OnDisable"}));
    // The four original children and the one made in the hook, which stays attached though it was
    // not told.
    EXPECT_EQ(parent->transform().childCount(), 5u);
}
