// Emergency vehicles and warning crosses carry a name tag that rides beside them on the screen.
#include <gtest/gtest.h>

#include "content/EmergencyContent.h"
#include "core/GlobalVar.h"
#include "core/sc_GameCtrl.h"
#include "devices/sc_PiscaCruzEmergency.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/ScreenLayout.h"
#include "platform/World.h"
#include "support/TestWorld.h"

namespace {

// Gives a bare object an OnMouseDown handler, so a test can set up a tap target without building a
// real light.
struct Tally : Behaviour {
    int taps = 0;
    void OnMouseDown() override { ++taps; }
};

// A camera 60 units above the origin, tilted like a city camera.
struct TagFixture : ::testing::Test {
    TestWorld t;
    void SetUp() override {
        GameObject* cam = t.world.createObject("Camera");
        cam->setTag("MainCamera");
        cam->transform().setPosition(Vec3(0, 60, -30));
        cam->transform().lookAt(Vec3(0, 0, 0), Vec3(0, 1, 0));
        cam->addComponent<Camera>();
        emergency::registerEmergencyVehicles(t.world);
    }
    // Uses the same reference view as the texts below, so positions and tag rectangles can be
    // compared directly; the depth in z is dropped.
    Vec2 onScreen(const Vec3& p) {
        const Vec3 s = projectToView(*t.world.mainCamera(), p, kReferenceView);
        return Vec2(s.x, s.y);
    }
    std::vector<ScreenText> tags(const std::string& text) {
        std::vector<ScreenText> out;
        for (const ScreenText& s : visibleTexts(t.world, kReferenceView))
            if (s.text == text) out.push_back(s);
        return out;
    }
};

TEST_F(TagFixture, EachEmergencyVehicleIsNamedInThePlayersLanguageBesideItsBar) {
    struct Case {
        const char* body;
        const char* idioma;
        const char* tag;
    };
    for (const Case c :
         {Case{emergency::kAmbulancia, "en", "AMBULANCE"}, Case{emergency::kAmbulancia, "pt", "AMBULÂNCIA"},
          Case{emergency::kBombeiro, "en", "FIRE"}, Case{emergency::kBombeiro, "pt", "BOMBEIROS"},
          Case{emergency::kPolicia, "en", "POLICE"}, Case{emergency::kPolicia, "pt", "POLÍCIA"}}) {
        // The language is set before the body is created, so the tag can be checked from its first
        // frame.
        GlobalVar::idioma = c.idioma;
        GameObject* body = t.world.instantiate(Template{c.body}, Vec3(-10, 0, 5), Quat(1, 0, 0, 0));
        ASSERT_NE(body, nullptr);
        GameObject* bar = body->transform().find("BarraTempo");
        // The second place is tried on the same body, so the tag has to follow a vehicle that
        // moves.
        for (const Vec3& at : {Vec3(-10, 0, 5), Vec3(12, 0, -8)}) {
            body->transform().setPosition(at);
            t.frames(1);
            const auto found = tags(c.tag);
            ASSERT_EQ(found.size(), 1u) << c.body << " " << c.idioma;
            // Its left edge just past the bar's right end, level with the bar, so both read.
            const Vec2 b = onScreen(bar->transform().position());
            const Rect& r = found[0].rect;
            EXPECT_GT(r.x, b.x + 15) << c.tag;
            EXPECT_LT(r.x, b.x + 60) << c.tag;
            EXPECT_NEAR(r.y + r.height / 2, b.y, 2) << c.tag;
            // size() counts bytes, and in UTF-8 an accented letter takes two: "AMBULÂNCIA" has 10
            // letters but 11 bytes, so its plate must be wider than 99.
            EXPECT_GT(r.width, 9.0f * static_cast<float>(std::string(c.tag).size()))
                << c.tag;  // the plate holds the text
        }
        t.world.destroy(body);
        t.frames(1);
        EXPECT_TRUE(tags(c.tag).empty()) << c.tag;
    }
}

TEST_F(TagFixture, AWarningCrossIsNamedOnlyWhileItIsOn) {
    GlobalVar::idioma = "en";
    sc_PiscaCruzEmergency* cruz = nullptr;
    {
        // The block ends the build scope before any frame runs; cruz is declared outside it so
        // that the test can still switch the cross.
        World::BuildScope build(t.world);  // as a city scene is built
        cruz = emergency::addCruz(t.world, "CruzEmergencia01", Vec3(5, 3.5f, 0), Vec3(0, 1, 0), Vec3(6, 2, 1.5f), 0);
    }
    t.frames(2);
    EXPECT_TRUE(tags("EMERGENCY").empty());
    cruz->liga = true;
    // Steady while the cross itself blinks.
    for (int i = 0; i < 90; ++i) {
        // ASSERT stops at the first frame without exactly one tag, so a tag that blinked along
        // with the cross would fail with its frame number.
        t.frames(1);
        ASSERT_EQ(tags("EMERGENCY").size(), 1u) << "frame " << i;
    }
    const Rect r = tags("EMERGENCY")[0].rect;
    EXPECT_GT(r.x, onScreen(Vec3(5, 3.5f, 0)).x);
    cruz->liga = false;
    t.frames(1);
    EXPECT_TRUE(tags("EMERGENCY").empty());
}

// While its area meets a light's button, a bonus button is not tappable and shows it by fading.
TEST_F(TagFixture, ABonusButtonOverALightsButtonFadesAndLeavesItTheTap) {
    GlobalVar::timerOn = true;
    sc_GameCtrl::timeBonus = 30;
    GameObject* luz = t.world.createObject("BotaoSemaforo01");
    luz->addComponent<BoxCollider>()->setSize(Vec3(3, 2, 3));
    luz->addComponent<Tally>();
    GameObject* body = t.world.instantiate(Template{emergency::kAmbulancia}, Vec3(0), Quat(1, 0, 0, 0));
    GameObject* bt = body->transform().find("BtBonus");
    // The light's button is put at the very place of the bonus button so that their areas meet.
    luz->transform().setPosition(bt->transform().position());
    auto listed = [&] {
        for (const ScreenTappable& s : tappables(t.world, kReferenceView))
            if (s.object == bt) return true;
        return false;
    };
    auto* sp = bt->getComponent<SpriteRenderer>();
    // A few frames are allowed for the overlap to be noticed and the fade to show.
    t.frames(7);
    EXPECT_FALSE(listed());
    EXPECT_LT(sp->color.a, 0.5f);

    // The bonus button is part of the body and moves with it, while the light's button stays at
    // its place, so the overlap ends and full opacity and the tap must come back.
    body->transform().setPosition(Vec3(20, 0, 0));
    t.frames(7);
    EXPECT_TRUE(listed());
    EXPECT_FLOAT_EQ(sp->color.a, 1.0f);
}

}  // namespace
