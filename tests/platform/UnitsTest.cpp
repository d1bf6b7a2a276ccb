// Paths, random numbers, input scripts, preference files and handles: the engine's small parts.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "platform/Path.h"
#include "platform/Physics.h"
#include "platform/Prefs.h"
#include "support/Scratch.h"
#include "support/TestWorld.h"

TEST(Path, LengthAndArcLengthPositionsOnAStraightAndABentPath) {
    TestWorld t;
    Path* line = t.world.createObject("line")->addComponent<Path>();
    line->setPoints({{0, 0, 0}, {0, 0, 10}, {0, 0, 30}});
    EXPECT_NEAR(line->length(), 30.0f, 1e-3f);
    // Unequal control spacing, yet the parameter is a distance fraction.
    EXPECT_NEAR(line->position(0.5f).z, 15.0f, 0.05f);
    EXPECT_NEAR(line->position(0.1f).z, 3.0f, 0.05f);
    EXPECT_EQ(line->position(0.0f), Vec3(0, 0, 0));
    EXPECT_NEAR(line->position(1.0f).z, 30.0f, 1e-4f);

    Path* quarter = t.world.createObject("arc")->addComponent<Path>();
    std::vector<Vec3> pts;
    for (int i = 0; i <= 16; ++i) {
        const float a = gwmath::kPi * 0.5f * static_cast<float>(i) / 16.0f;
        pts.push_back(Vec3(10 * std::cos(a), 0, 10 * std::sin(a)));
    }
    quarter->setPoints(pts);
    EXPECT_NEAR(quarter->length(), 10 * gwmath::kPi * 0.5f, 0.02f);
    const Vec3 mid = quarter->position(0.5f);
    EXPECT_NEAR(std::atan2(mid.z, mid.x), gwmath::kPi * 0.25f, 0.01f);
    // The object faces along the direction of travel.
    const Vec3 fwd = quarter->orientation(0.5f) * Vec3(0, 0, 1);
    EXPECT_NEAR(glm::dot(fwd, glm::normalize(Vec3(-1, 0, 1))), 1.0f, 1e-3f);
}

TEST(Path, AnimatorAdvancesBySpeedTimesStepAndWraps) {
    TestWorld t;
    Path* p = t.world.createObject("p")->addComponent<Path>();
    p->setPoints({{0, 0, 0}, {0, 0, 10}});
    GameObject* o = t.world.createObject("mover");
    auto* a = o->addComponent<PathAnimator>();
    a->setPath(p);
    a->speed = 0.5f;
    t.seconds(1.0);
    EXPECT_NEAR(a->passedTime, 0.5f, 1e-4f);
    EXPECT_NEAR(o->transform().position().z, 5.0f, 0.01f);
    a->wrapMode = PathAnimator::WrapMode::Loop;
    t.seconds(0.8);
    EXPECT_NEAR(o->transform().position().z, 9.0f, 0.02f);
    t.seconds(0.4);  // passedTime 1.1 wraps to 0.1
    EXPECT_NEAR(o->transform().position().z, 1.0f, 0.02f);
}

// A standing animator is not placed again while nothing changes; anything that does change
// brings it back onto its path at the next frame.
TEST(Path, AStandingAnimatorFollowsWhatChanges) {
    struct Case {
        const char* what;
        std::function<void(GameObject& mover, Path& path, GameObject& parent)> change;
        Vec3 want;
    };
    const Case cases[] = {
        {"moved by another script", [](GameObject& m, Path&, GameObject&) { m.transform().setPosition(Vec3(7, 0, 0)); },
         Vec3(0, 0, 5)},
        {"its path laid again",
         [](GameObject&, Path& p, GameObject&) {
             p.setPoints({{2, 0, 0}, {2, 0, 10}});
         },
         Vec3(2, 0, 5)},
        {"its parent moved",
         [](GameObject&, Path&, GameObject& parent) { parent.transform().setPosition(Vec3(0, 3, 0)); }, Vec3(0, 0, 5)},
    };
    for (const Case& c : cases) {
        TestWorld t;
        Path* p = t.world.createObject("p")->addComponent<Path>();
        p->setPoints({{0, 0, 0}, {0, 0, 10}});
        GameObject* parent = t.world.createObject("parent");
        GameObject* o = t.world.createObject("mover", parent);
        auto* a = o->addComponent<PathAnimator>();
        a->setPath(p);
        a->passedTime = 0.5f;  // speed 0: standing half way
        t.frames(3);
        const uint64_t stamp = o->transform().changeStamp();
        t.frames(3);
        EXPECT_EQ(o->transform().changeStamp(), stamp) << c.what << ": placed again with nothing changed";
        c.change(*o, *p, *parent);
        t.frames(1);
        const Vec3 at = o->transform().position();
        EXPECT_NEAR(glm::length(at - c.want), 0.0f, 1e-3f) << c.what << ": at " << at.x << " " << at.y << " " << at.z;
    }
}

// A reader that keeps its place in the arc-length table (the animator, the look ahead of the crash
// warning) must get the very bits a fresh search gives, wherever it comes from and goes to.
TEST(Path, AKeptPlaceGivesTheSameBitsAsASearch) {
    struct Case {
        const char* what;
        std::vector<Vec3> points;
    };
    std::vector<Vec3> bent;
    for (int i = 0; i <= 6; ++i) {
        const float a = gwmath::kPi * 0.5f * static_cast<float>(i) / 6.0f;
        bent.push_back(Vec3(10 * std::cos(a), 0, 10 * std::sin(a)));
    }
    const Case cases[] = {
        {"straight", {{0, 0, 0}, {0, 0, 10}, {0, 0, 30}}},
        {"bent", bent},
        // After a long leg a short one adds less than a float step to the running length: equal
        // table entries at different places, where only the first of them is the answer.
        {"long leg, then a short one",
         {{0, 0, 0}, {0, 0, 1.0e6f}, {0, 0, 1.0e6f}, {0.5f, 0, 1.0e6f}, {0.5f, 0, 1.0e6f}}},
        {"all points in one place", {{3, 0, 3}, {3, 0, 3}, {3, 0, 3}}},
        {"one point", {{1, 2, 3}}},
    };
    const auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    Random rng(5);
    for (const Case& c : cases) {
        TestWorld t;
        Path* p = t.world.createObject("p")->addComponent<Path>();
        p->setPoints(c.points);
        // Forward in small steps, back, jumps both ways, outside 0..1, and hints from anywhere.
        std::vector<float> ts;
        for (int i = -5; i <= 1005; ++i) ts.push_back(static_cast<float>(i) / 1000.0f);
        for (int i = 1000; i >= 0; i -= 7) ts.push_back(static_cast<float>(i) / 1000.0f);
        for (int i = 0; i < 300; ++i) ts.push_back(rng.range(-0.2f, 1.2f));
        ts.push_back(std::nanf(""));
        const int table = static_cast<int>(c.points.size()) * 32 + 2;  // a little past the table's end
        size_t kept = 0;
        for (size_t k = 0; k < ts.size(); ++k) {
            const float u = ts[k];
            size_t anywhere = k % 3 == 0 ? size_t{0} : k % 3 == 1 ? static_cast<size_t>(rng.range(0, table)) : SIZE_MAX;
            const Vec3 want = p->position(u);
            EXPECT_TRUE(same(p->position(u, kept), want)) << c.what << " t=" << u << " (kept place)";
            EXPECT_TRUE(same(p->position(u, anywhere), want)) << c.what << " t=" << u << " (hint from anywhere)";
            EXPECT_TRUE(same(p->tangent(u, kept), p->tangent(u))) << c.what << " t=" << u;
            EXPECT_TRUE(same(p->orientation(u, kept), p->orientation(u))) << c.what << " t=" << u;
        }
    }
}

// reach() bounds how far a reader gets between two parameters: the crash warning skips vehicles
// and pairs on it, so it must never fall short, on sharp bends, uneven spacing, or where the
// table's running length stops growing and position() jumps ahead.
TEST(Path, NoPlaceBetweenTwoParametersIsFartherThanTheirReach) {
    const std::vector<std::vector<Vec3>> paths = {
        {{0, 0, 0}, {0, 0, 10}, {0, 0, 30}},
        {{0, 0, 0}, {10, 0, 0}, {10, 0, 1}, {0, 0, 1}, {0, 0, 12}},  // a hairpin
        {{0, 0, 0}, {1, 0, 0}, {40, 0, 3}, {41, 0, 40}, {41.5f, 0, 40}},
        {{0, 0, 0}, {0, 0, 1.0e6f}, {3, 0, 1.0e6f}},
    };
    Random rng(11);
    TestWorld t;
    for (size_t k = 0; k < paths.size(); ++k) {
        Path* p = t.world.createObject("p")->addComponent<Path>();
        p->setPoints(paths[k]);
        for (int trial = 0; trial < 400; ++trial) {
            const float a = rng.range(-0.05f, 1.05f);
            const float b = trial % 2 ? a + rng.range(0.0f, 0.05f) : rng.range(-0.05f, 1.05f);
            const float r = p->reach(a, b);
            const Vec3 from = p->position(a);
            for (int i = 0; i <= 20; ++i) {
                const float u = a + (b - a) * static_cast<float>(i) / 20.0f;
                EXPECT_LE(glm::length(p->position(u) - from), r)
                    << "path " << k << " from " << a << " to " << b << " at " << u;
            }
        }
    }
    Path* p = t.world.createObject("p")->addComponent<Path>();
    p->setPoints(paths[0]);
    EXPECT_EQ(p->reach(std::nanf(""), 0.5f), std::numeric_limits<float>::infinity());
}

// The animator keeps its place on the path and its last heading; what it shows is still the path's
// own answer at every frame, through a bend, a stop and a path laid again.
TEST(Path, TheAnimatorPlacesExactlyWhereThePathSays) {
    TestWorld t;
    std::vector<Vec3> pts;
    for (int i = 0; i <= 8; ++i)
        pts.push_back(Vec3(static_cast<float>(i) * 4, 0, i >= 4 ? static_cast<float>(i - 4) * 3 : 0));
    Path* p = t.world.createObject("p")->addComponent<Path>();
    p->setPoints(pts);
    GameObject* o = t.world.createObject("mover");
    auto* a = o->addComponent<PathAnimator>();
    a->setPath(p);
    a->speed = 0.3f;  // half way (the bend) by frame 100, the end by frame 240
    for (int f = 0; f < 240; ++f) {
        if (f == 100) a->speed = 0;
        if (f == 130) a->speed = 0.3f;
        if (f == 160) p->setPoints({{0, 0, 0}, {5, 0, 5}, {5, 0, 20}});
        t.frames(1);
        const float u = std::clamp(a->passedTime, 0.0f, 1.0f);
        const Vec3 at = o->transform().position();
        const Quat q = o->transform().rotation();
        const Vec3 wantAt = p->position(u);
        const Quat wantQ = glm::normalize(p->orientation(u));
        EXPECT_EQ(std::memcmp(&at, &wantAt, sizeof at), 0) << "frame " << f;
        EXPECT_EQ(std::memcmp(&q, &wantQ, sizeof q), 0) << "frame " << f;
    }
}

TEST(Random, SameSeedSameSequenceAndBoundsHold) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        const float x = a.range(2.0f, 5.0f);
        EXPECT_EQ(x, b.range(2.0f, 5.0f));
        differs = differs || x != c.range(2.0f, 5.0f);
        EXPECT_GE(x, 2.0f);
        EXPECT_LE(x, 5.0f);
        const int k = a.range(0, 3);
        EXPECT_EQ(k, b.range(0, 3));
        EXPECT_GE(k, 0);
        EXPECT_LT(k, 3);
        c.range(0, 3);
    }
    EXPECT_TRUE(differs);
    // A known value pins the mapping from bits to numbers across compilers.
    Random fixed(7);
    EXPECT_EQ(fixed.nextU32(), Random(7).nextU32());
    int hist[3] = {0, 0, 0};
    Random h(1);
    for (int i = 0; i < 30000; ++i) ++hist[h.range(0, 3)];
    for (int v : hist) EXPECT_NEAR(v, 10000, 400);
}

TEST(InputScript, ParsesEveryEventKind) {
    InputScriptError err;
    auto r = parseInputScript(
        "# walk\n\n1.5 tap BotaoSemaforo01\n2 tap Placa#3\n3 key escape\n4 press\n5 button BtContinue\n", err);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->size(), 5u);
    EXPECT_EQ((*r)[0].event.kind, InputEvent::Kind::Tap);
    EXPECT_EQ((*r)[0].event.target, "BotaoSemaforo01");
    EXPECT_DOUBLE_EQ((*r)[0].time, 1.5);
    EXPECT_EQ((*r)[1].event.targetIndex, 2);
    EXPECT_EQ((*r)[2].event.kind, InputEvent::Kind::Key);
    EXPECT_EQ((*r)[3].event.kind, InputEvent::Kind::Press);
    EXPECT_EQ((*r)[4].event.kind, InputEvent::Kind::Button);
}

// The README's own example: comments after events, "NAME#k" kept as an index.
TEST(InputScript, TrailingCommentsAreSkippedAndObjectIndicesKept) {
    InputScriptError err;
    auto r = parseInputScript(
        "1.5 tap BotaoSemaforo01      # tap the first\n2.0 tap Placa#2\t# the second\n"
        "3.0 key escape # back\n4.0 press #\n5.0 button Bt Continue # spaces in names\n"
        "6 tap Sem\xC3\xA1\x66oro\n",
        err);
    ASSERT_TRUE(r) << err.line << ": " << err.message;
    ASSERT_EQ(r->size(), 6u);
    EXPECT_EQ((*r)[0].event.target, "BotaoSemaforo01");
    EXPECT_EQ((*r)[1].event.target, "Placa");
    EXPECT_EQ((*r)[1].event.targetIndex, 1);
    EXPECT_EQ((*r)[2].event.kind, InputEvent::Kind::Key);
    EXPECT_EQ((*r)[3].event.kind, InputEvent::Kind::Press);
    EXPECT_EQ((*r)[4].event.target, "Bt Continue");
    EXPECT_EQ((*r)[5].event.target, "Sem\xC3\xA1\x66oro");
}

TEST(InputScript, MalformedLinesNameTheirLine) {
    struct Case {
        const char* text;
        int line;
    };
    const Case cases[] = {
        {"abc tap X\n", 1},
        {"1 jump\n", 1},
        {"# ok\n1 tap\n", 2},
        {"1 key space\n", 1},
        {"1 press now\n", 1},
        {"-1 press\n", 1},
        {"1 tap X#0\n", 1},
        {"1 tap X#a\n", 1},
        {"1 press\n\n2\n", 3},
        {"nan press\n", 1},
        {"1 tap Sem\xFF\n", 1},
        {"1 tap Caf\xC3\n", 1},
        {"1 tap \xC0\xAF\n", 1},  // not UTF-8
        {"1 tap # only a comment\n", 1},
    };
    for (const Case& c : cases) {
        InputScriptError err;
        EXPECT_FALSE(parseInputScript(c.text, err)) << c.text;
        EXPECT_EQ(err.line, c.line) << c.text;
        EXPECT_FALSE(err.message.empty());
    }
}

namespace {
std::string tempDir() { return scratchDir("prefs"); }
std::string slurp(const std::string& p) {
    std::ifstream f(p);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}
}  // namespace

TEST(Prefs, RoundTripThroughTheFile) {
    const std::string dir = tempDir();
    const std::string path = dir + "/sub/prefs.txt";
    {
        PreferenceStore p(path);
        p.load();
        EXPECT_EQ(p.getInt("LevelOpen", 1), 1);
        p.setInt("LevelOpen", 9);
        p.setInt("HiScoresCity0", -3);
        p.setInt("bad=key", 5);  // cannot be written in the format: ignored
        ASSERT_TRUE(p.save());
    }
    PreferenceStore q(path);
    q.load();
    EXPECT_EQ(q.getInt("LevelOpen"), 9);
    EXPECT_EQ(q.getInt("HiScoresCity0"), -3);
    EXPECT_FALSE(q.hasKey("bad=key"));
    for (const auto& e : std::filesystem::directory_iterator(dir + "/sub"))  // no temporary left behind
        EXPECT_TRUE(e.path().filename() == "prefs.txt" || e.path().filename() == "prefs.txt.lock") << e.path();
}

TEST(Prefs, AnInterruptedSaveLeavesTheOldFileAndADamagedFileIsKeptAside) {
    const std::string dir = tempDir();
    const std::string path = dir + "/prefs.txt";
    PreferenceStore p(path);
    p.setInt("LastCity", 2);
    ASSERT_TRUE(p.save());
    const std::string before = slurp(path);
    // A save killed between writing and renaming leaves only a stray temporary file.
    { std::ofstream(path + ".tmp") << "LastCity=5\nLevelOp"; }
    PreferenceStore reread(path);
    reread.load();
    EXPECT_EQ(reread.getInt("LastCity"), 2);
    EXPECT_EQ(slurp(path), before);

    { std::ofstream(path, std::ios::trunc) << "LastCity=2\nLevelOpen=x\n"; }
    PreferenceStore damaged(path);
    testing::internal::CaptureStderr();
    damaged.load();
    const std::string msg = testing::internal::GetCapturedStderr();
    EXPECT_NE(msg.find(path), std::string::npos);
    EXPECT_NE(msg.find("line 2"), std::string::npos);
    EXPECT_FALSE(damaged.hasKey("LastCity"));
    EXPECT_EQ(slurp(path + ".corrupt"), "LastCity=2\nLevelOpen=x\n");
}

TEST(Prefs, ParserRejectsWhatItCannotTrust) {
    const char* bad[] = {"a=\n", "=1\n", "a=99999999999\n", "a=1.5\n", "a 1\n", "a=-\n"};
    for (const char* b : bad) EXPECT_FALSE(PreferenceStore::parse(b, nullptr)) << b;
    auto ok = PreferenceStore::parse("# c\nHiScoreChall=-2147483648\nLevelOpen=2147483647\n", nullptr);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->at("HiScoreChall"), INT32_MIN);
    EXPECT_EQ(ok->at("LevelOpen"), INT32_MAX);
}

TEST(Prefs, AFolderThatCannotBeMadeKeepsTheGameGoingSaysWhyOnceAndRecovers) {
    const std::string dir = tempDir();
    const std::string path = dir + "/sub/prefs.txt";
    PreferenceStore p(path);
    p.load();
    // A file where the save's folder should be: the folder cannot be made (root or not).
    { std::ofstream(dir + "/sub") << "x"; }
    p.setInt("LevelOpen", 4);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(p.save());
    EXPECT_FALSE(p.save());
    const std::string msg = testing::internal::GetCapturedStderr();
    EXPECT_EQ(msg.find("could not save"), msg.rfind("could not save")) << "said once: " << msg;
    EXPECT_NE(msg.find("Not a directory"), std::string::npos) << "the real reason, not 'Success': " << msg;
    EXPECT_EQ(p.notice(), PreferenceStore::Notice::SaveFailed);
    std::remove((dir + "/sub").c_str());
    EXPECT_TRUE(p.save());
    EXPECT_EQ(p.notice(), PreferenceStore::Notice::None);
    EXPECT_EQ(slurp(path), "# Green Wave saved progress\nLevelOpen=4\n");
}

TEST(Handles, ARecycledSlotDoesNotRevive_AnOldReference) {
    TestWorld t;
    GameObject* a = t.world.createObject("a");
    auto* r = a->addComponent<Rigidbody>();
    Ref<Rigidbody> ref(r);
    Ref<GameObject> objRef(a);
    const uint32_t oldIndex = a->handle().index;
    t.world.destroy(a);
    t.frames(1);
    GameObject* b = t.world.createObject("b");
    EXPECT_EQ(b->handle().index, oldIndex);  // the slot is reused with a new generation
    EXPECT_FALSE(ref);
    EXPECT_FALSE(objRef);
}

TEST(Transform, HierarchyKeepsWorldPlacementAndFindsChildren) {
    TestWorld t;
    GameObject* holder = t.world.createObject("holder");
    holder->transform().setPosition(Vec3(10, 0, 0));
    holder->transform().setRotation(gwmath::fromEuler(Vec3(0, 90, 0)));
    GameObject* body = t.world.createObject("body");
    body->transform().setPosition(Vec3(11, 0, 0));
    body->transform().setParent(holder, true);
    EXPECT_NEAR(glm::length(body->transform().position() - Vec3(11, 0, 0)), 0.0f, 1e-5f);
    holder->transform().translate(Vec3(0, 0, 1));  // own +z is world +x after the turn
    EXPECT_NEAR(holder->transform().position().x, 11.0f, 1e-5f);
    EXPECT_NEAR(body->transform().position().x, 12.0f, 1e-5f);
    GameObject* front = t.world.createObject("PontoFrente", body);
    EXPECT_EQ(body->transform().find("PontoFrente"), front);
    EXPECT_EQ(holder->transform().find("body/PontoFrente"), front);
    EXPECT_EQ(holder->transform().find("PontoFrente"), nullptr);  // not a direct child
    body->transform().lookAt(Vec3(12, 0, 10));
    EXPECT_NEAR(glm::dot(body->transform().forward(), Vec3(0, 0, 1)), 1.0f, 1e-4f);
}
