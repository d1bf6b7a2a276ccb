// Tap areas and visible texts: what the press test hits and what the trace's "ui" event reports.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/ScreenLayout.h"
#include "support/TestWorld.h"

namespace {

struct Tally : Behaviour {
    int taps = 0;
    void OnMouseDown() override { ++taps; }
};

// Rides something moving over the board (a vehicle's bonus button).
struct Rider : Tally {
    bool yieldsTapArea() const override { return true; }
};

// A camera 20 units above the origin looking straight down: a 0.4-unit box there is a few pixels.
struct LayoutFixture : ::testing::Test {
    TestWorld t;
    void SetUp() override {
        GameObject* cam = t.world.createObject("Camera");
        cam->setTag("MainCamera");
        cam->transform().setPosition(Vec3(0, 20, 0));
        cam->transform().lookAt(Vec3(0, 0, 0), Vec3(0, 0, 1));
        cam->addComponent<Camera>();
    }
    template <class T = Tally>
    T* tappable(const std::string& name, const Vec3& at, float size = 0.4f) {
        GameObject* o = t.world.createObject(name);
        o->transform().setPosition(at);
        o->addComponent<BoxCollider>()->setSize(Vec3(size));
        return o->addComponent<T>();
    }
    std::vector<std::string> listed() {
        std::vector<std::string> names;
        for (const ScreenTappable& s : tappables(t.world, kReferenceView)) names.push_back(s.object->name());
        return names;
    }
    Vec2 onScreen(const Vec3& p) {
        const Vec3 s = projectToView(*t.world.mainCamera(), p, t.world.screenSize());
        return Vec2(s.x, s.y);
    }
    void pressAt(const Vec2& p) {
        t.world.queueInput(InputEvent::pressAt(p));
        t.frames(1);
    }
};

TEST_F(LayoutFixture, ASmallObjectGetsAFingertipAreaCentredOnIt) {
    Tally* small = tappable("Pequeno", Vec3(0, 0, 0));
    t.frames(1);
    const auto taps = tappables(t.world, kReferenceView);
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_FLOAT_EQ(taps[0].rect.width, kMinTapSize);
    EXPECT_FLOAT_EQ(taps[0].rect.height, kMinTapSize);
    EXPECT_NEAR(taps[0].rect.x + taps[0].rect.width / 2, 640, 0.5);
    EXPECT_NEAR(taps[0].rect.y + taps[0].rect.height / 2, 360, 0.5);

    struct Case {
        float dx;
        int taps;
    };
    // Well beside the picture but inside the area, then just outside the area.
    for (const Case c : {Case{20, 1}, Case{-26, 1}, Case{30, 0}}) {
        small->taps = 0;
        pressAt(Vec2(640 + c.dx, 360));
        EXPECT_EQ(small->taps, c.taps) << "press " << c.dx << " px from the centre";
    }
}

TEST_F(LayoutFixture, WhereAreasMeetThePressGoesToTheNearestCentre) {
    // 1.2 units apart: about 40 px, closer than two fingertip areas.
    Tally* a = tappable("A", Vec3(-0.6f, 0, 0));
    Tally* b = tappable("B", Vec3(0.6f, 0, 0));
    t.frames(1);
    pressAt(onScreen(Vec3(-0.3f, 0, 0)));
    pressAt(onScreen(Vec3(0.5f, 0, 0)));
    pressAt(onScreen(Vec3(0.7f, 0, 0)));
    EXPECT_EQ(a->taps, 1);
    EXPECT_EQ(b->taps, 2);
}

TEST_F(LayoutFixture, ThingsShrunkToNothingOrInactiveAreNeitherListedNorTapped) {
    Tally* folded = tappable("Dobrada", Vec3(0, 0, 0), 2.0f);
    folded->transform().setLocalScale(Vec3(0.0f));
    Tally* hidden = tappable("Escondida", Vec3(3, 0, 0), 2.0f);
    hidden->gameObject()->setActive(false);
    GameObject* label = t.world.createObject("Rotulo");
    label->addComponent<UiRect>()->size = Vec2(0, 0);
    label->addComponent<UiText>()->text = "folded";
    t.frames(1);
    pressAt(Vec2(640, 360));
    EXPECT_EQ(folded->taps, 0);
    EXPECT_TRUE(tappables(t.world, kReferenceView).empty());
    EXPECT_TRUE(visibleTexts(t.world, kReferenceView).empty());
}

TEST_F(LayoutFixture, AnOnScreenButtonIsPressedAnywhereInItsGrownArea) {
    GameObject* o = t.world.createObject("BtPequeno");
    auto* r = o->addComponent<UiRect>();
    r->anchor = Vec2(0, 0);
    r->offset = Vec2(100, 100);
    r->size = Vec2(20, 20);
    int clicks = 0;
    o->addComponent<UiButton>()->onClick = [&] { ++clicks; };
    tappable("AtrasDoBotao", Vec3(0, 0, 0));  // under the middle of the screen, not under the button
    t.frames(1);
    pressAt(Vec2(100 + 25, 100));
    pressAt(Vec2(100 + 30, 100));
    EXPECT_EQ(clicks, 1);
}

TEST_F(LayoutFixture, ARiderOverAStandingAreaTakesNoPressUntilItIsClearOfIt) {
    using Names = std::vector<std::string>;
    // Made first, so that only the rule (not the order) keeps the press for the standing one.
    Rider* bonus = tappable<Rider>("BtBonus", Vec3(0.3f, 0, 0));
    Rider* other = tappable<Rider>("BtBonus2", Vec3(0.6f, 0, 0.3f));
    Tally* light = tappable("BotaoSemaforo01", Vec3(0, 0, 0));
    t.frames(1);
    EXPECT_EQ(listed(), Names{"BotaoSemaforo01"});
    pressAt(onScreen(Vec3(0.3f, 0, 0)));  // on the rider's picture, nearer its centre than the light's
    EXPECT_EQ(light->taps, 1);
    EXPECT_EQ(bonus->taps, 0);

    // Clear of the light, the first rider takes its area; the second, over the first, still yields.
    bonus->transform().setPosition(Vec3(4, 0, 0));
    other->transform().setPosition(Vec3(4.5f, 0, 0));
    t.frames(1);
    EXPECT_EQ(listed(), (Names{"BotaoSemaforo01", "BtBonus"}));
    pressAt(onScreen(Vec3(4.5f, 0, 0)));
    EXPECT_EQ(bonus->taps, 1);
    EXPECT_EQ(other->taps, 0);
}

TEST_F(LayoutFixture, UnderABlockingPanelOnlyItsOwnButtonsAnswer) {
    auto button = [&](const std::string& name, GameObject* parent, Vec2 anchor, int& clicks) {
        GameObject* o = t.world.createObject(name, parent);
        auto* r = o->addComponent<UiRect>();
        r->anchor = anchor;
        r->size = Vec2(200, 60);
        o->addComponent<UiButton>()->onClick = [&clicks] { ++clicks; };
    };
    int before = 0, own = 0;
    button("BtHud", nullptr, Vec2(0.5f, 0.1f), before);
    Tally* light = tappable("BotaoSemaforo01", Vec3(0, 0, 0));
    GameObject* panel = t.world.createObject("TelaPause");
    auto* r = panel->addComponent<UiRect>();
    r->size = Vec2(1280, 720);
    r->blocksTaps = true;
    button("BtPauseContinue", panel, Vec2(0.5f, 0.8f), own);
    t.frames(1);
    EXPECT_EQ(listed(), std::vector<std::string>{"BtPauseContinue"});
    pressAt(Vec2(640, 360));
    pressAt(Vec2(640, 72));
    pressAt(Vec2(640, 576));
    EXPECT_EQ(light->taps, 0);
    EXPECT_EQ(before, 0);
    EXPECT_EQ(own, 1);

    // The panel gone, the board answers again.
    panel->setActive(false);
    t.frames(1);
    pressAt(Vec2(640, 360));
    EXPECT_EQ(light->taps, 1);
}

TEST_F(LayoutFixture, TheSnapshotListsTextsAndTapAreasInReferencePixels) {
    t.platform.setScreen(Resolution{640, 360});  // the snapshot stays in 1280 x 720 pixels
    tappable("BotaoSemaforo01", Vec3(0, 0, 0));
    GameObject* panel = t.world.createObject("Painel");
    auto* r = panel->addComponent<UiRect>();
    r->anchor = Vec2(0, 0);
    r->offset = Vec2(120, 20);
    r->size = Vec2(220, 28);
    panel->addComponent<UiText>()->text = "Total of Cars";
    GameObject* off = t.world.createObject("Desligado");
    off->addComponent<UiRect>();
    off->addComponent<UiText>()->text = "not shown";
    off->setActive(false);
    t.frames(1);

    const nlohmann::json ui = uiSnapshot(t.world);
    ASSERT_EQ(ui["texts"].size(), 1u);
    EXPECT_EQ(ui["texts"][0]["text"], "Total of Cars");
    EXPECT_EQ(ui["texts"][0]["rect"], nlohmann::json::array({10, 6, 220, 28}));
    ASSERT_EQ(ui["tappable"].size(), 1u);
    EXPECT_EQ(ui["tappable"][0]["name"], "BotaoSemaforo01");
    EXPECT_EQ(ui["tappable"][0]["rect"], nlohmann::json::array({612, 332, 56, 56}));
}

}  // namespace

// The camera keeps its axes between projections: after each change that moves or widens its view
// (a move, a turn, a move of its parent, a new field of view) a point projects as it would with
// the axes read from the transform at that moment.
TEST(ProjectToView, FollowsEveryChangeOfTheCamera) {
    TestWorld t;
    GameObject* rig = t.world.createObject("Rig");
    GameObject* o = t.world.createObject("Cam", rig);
    auto* cam = o->addComponent<Camera>();
    o->transform().setLocalPosition(Vec3(0, 20, -30));
    o->transform().setLocalRotation(gwmath::fromEuler(Vec3(35, 0, 0)));
    const Resolution view{1280, 720};
    const Vec3 point(3, 0, 4);
    auto fresh = [&] {
        const Transform& tr = o->transform();
        const Vec3 d = point - tr.position();
        const float z = glm::dot(d, tr.forward());
        const float tanHalf = std::tan(gwmath::radians(cam->fieldOfView) * 0.5f);
        const float ndcX = glm::dot(d, tr.right()) / (z * tanHalf * (1280.0f / 720.0f));
        const float ndcY = glm::dot(d, tr.up()) / (z * tanHalf);
        return Vec3((ndcX + 1.0f) * 0.5f * 1280.0f, (1.0f - ndcY) * 0.5f * 720.0f, z);
    };
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"as placed", [] {}},
        {"moved", [&] { o->transform().setPosition(Vec3(2, 25, -28)); }},
        {"turned", [&] { o->transform().rotate(Vec3(0, 10, 0)); }},
        {"parent moved", [&] { rig->transform().setLocalPosition(Vec3(-4, 0, 1)); }},
        {"parent turned", [&] { rig->transform().setLocalRotation(gwmath::fromEuler(Vec3(0, -15, 0))); }},
        {"field of view", [&] { cam->fieldOfView = 45.0f; }},
    };
    for (const auto& [what, change] : changes) {
        (void)projectToView(*cam, point, view);  // the axes are kept from here
        change();
        EXPECT_EQ(projectToView(*cam, point, view), fresh()) << what;
    }
}
