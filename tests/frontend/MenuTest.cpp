#include "FrontendFixture.h"
#include "frontend/sc_MenuCtrl.h"
#include "platform/Render.h"

namespace {

const char* kPostes[] = {"PostePrincipal", "PosteSurvival", "PosteChallenge", "PosteCities"};

Vec3 escala(FrontendWorld& t, int poste) { return t.obj(kPostes[poste])->transform().localScale(); }

// Which poles stand at full size (1) and which are folded away (0); anything else is mid-way.
std::string postes(FrontendWorld& t) {
    std::string s;
    for (int i = 0; i < 4; ++i) {
        const Vec3 e = escala(t, i);
        s += e == Vec3(1.0f) ? '1' : e == Vec3(0.0f) ? '0' : '~';
    }
    return s;
}

}  // namespace

TEST(MainMenu, TheFirstVisitOpensOnTheMainPageWithoutSoundAndRequestsAnAdvert) {
    FrontendWorld t;
    t.estadoInicial();
    GlobalVar::menuAtual = sc_MenuCtrl::Challenge;  // whatever it holds
    GlobalVar::lastMenu = sc_MenuCtrl::Survival;
    t.limpaTrace();
    t.world.loadSceneNow("Menu01");
    t.frames(5);
    EXPECT_EQ(sc_MenuCtrl::menuAtual, sc_MenuCtrl::Principal);
    EXPECT_EQ(GlobalVar::menuAtual, sc_MenuCtrl::Principal);
    EXPECT_EQ(GlobalVar::lastMenu, sc_MenuCtrl::Principal);
    EXPECT_FALSE(GlobalVar::priVez);
    EXPECT_EQ(postes(t), "1000");
    EXPECT_EQ(t.countSound("MenuCtrl"), 0u);
    EXPECT_EQ(t.adShows(), 1u);
    EXPECT_FALSE(t.obj("PlacaSelect")->activeSelf());
}

TEST(MainMenu, LaterVisitsOpenOnTheStoredPageLaidOutAtOnce) {
    struct Case {
        sc_MenuCtrl::menu page;
        const char* poles;
        bool selectShown;
    };
    for (const Case c : {Case{sc_MenuCtrl::Survival, "0100", false}, Case{sc_MenuCtrl::Challenge, "0010", false},
                         Case{sc_MenuCtrl::Cities, "0001", true}, Case{sc_MenuCtrl::Principal, "1000", false},
                         Case{sc_MenuCtrl::Play, "0000", false}}) {
        FrontendWorld t;
        t.estadoInicial();
        GlobalVar::priVez = false;
        GlobalVar::menuAtual = c.page;
        GlobalVar::lastMenu = c.page;
        t.world.loadSceneNow("Menu01");
        t.frames(30);
        EXPECT_EQ(sc_MenuCtrl::menuAtual, c.page);
        EXPECT_EQ(postes(t), c.poles) << "page " << c.page;
        EXPECT_EQ(t.countSound("MenuCtrl"), 0u) << "page " << c.page;
        EXPECT_EQ(t.adShows(), 1u);
        EXPECT_EQ(t.obj("PlacaSelect")->activeSelf(), c.selectShown);
    }
}

TEST(MainMenu, EveryOpeningOfTheSceneRequestsAnAdvert) {
    FrontendWorld t;
    t.abreMenu();
    t.world.loadSceneNow("MenuHelp");
    t.world.loadSceneNow("Menu01");
    t.world.loadSceneNow("MenuLevels");
    t.world.loadSceneNow("Menu01");
    t.frames(1);
    EXPECT_EQ(t.adShows(), 3u);
}

TEST(MainMenu, APageChangeShrinksTheOldPoleThenGrowsTheNewOneBy007AFrame) {
    FrontendWorld t;
    t.abreMenu();
    t.tap("PlacaSurvival");
    std::vector<float> principal, survival;
    for (int f = 0; f < 40; ++f) {
        t.frames(1);
        principal.push_back(escala(t, 0).x);
        survival.push_back(escala(t, 1).x);
    }
    EXPECT_EQ(t.countSound("MenuCtrl", "page"), 1u);
    // A step shows the scale before its change: 1, 0.93, ..., 0.09; in the 15th frame the scale
    // reaches 0 (the pole is folded away) and the grow makes its first step (0) in the same frame.
    for (int f = 0; f < 14; ++f) {
        EXPECT_NEAR(principal[f], 1.0f - 0.07f * static_cast<float>(f), 1e-4f) << "shrink frame " << f;
        EXPECT_EQ(survival[f], 0.0f) << "frame " << f;
    }
    EXPECT_EQ(principal[14], 0.0f);
    EXPECT_EQ(survival[14], 0.0f);
    // Then 0.07, 0.14, ..., 0.91, and in the 15th grow frame the full size.
    for (int f = 15; f < 28; ++f) {
        EXPECT_NEAR(survival[f], 0.07f * static_cast<float>(f - 14), 1e-4f) << "grow frame " << f;
        EXPECT_EQ(principal[f], 0.0f) << "frame " << f;
    }
    EXPECT_EQ(survival[28], 1.0f);
    EXPECT_EQ(postes(t), "0100");
}

TEST(MainMenu, TheCitySignShowsOnlyOnceTheCitiesPoleHasFullyGrown) {
    FrontendWorld t;
    t.abreMenu();
    t.tap("PlacaSurvival");
    t.frames(60);
    t.tap("PlacaCities");
    int shownAt = -1;
    for (int f = 0; f < 60 && shownAt < 0; ++f) {
        t.frames(1);
        const bool full = escala(t, 3) == Vec3(1.0f);
        EXPECT_EQ(t.obj("PlacaSelect")->activeSelf(), full) << "frame " << f;
        if (full) shownAt = f;
    }
    EXPECT_EQ(shownAt, 28);  // 15 shrink frames, the last also the first grow step, then 14 more
    // Back to Survival: the sign goes with the first shrink step.
    t.tap("PlacaSelect");
    t.frames(1);
    EXPECT_FALSE(t.obj("PlacaSelect")->activeSelf());
    t.frames(1);
    EXPECT_NEAR(escala(t, 3).x, 0.93f, 1e-4f);
}

TEST(MainMenu, ReopenedOnTheCitiesPageItsSignIsThereAndEscapeGoesBack) {
    // Help opened from the Cities page brings the menu back on that page.
    FrontendWorld t;
    t.abreMenu();
    t.tap("PlacaSurvival");
    t.frames(40);
    t.tap("PlacaCities");
    t.frames(40);
    t.tap("PlacaHelp");
    t.frames(30);
    ASSERT_EQ(t.world.sceneName(), "MenuHelp");
    t.press();
    t.frames(30);
    ASSERT_EQ(t.world.sceneName(), "Menu01");
    EXPECT_EQ(sc_MenuCtrl::menuAtual, sc_MenuCtrl::Cities);
    EXPECT_EQ(postes(t), "0001");
    EXPECT_TRUE(t.obj("PlacaSelect")->activeSelf());
    t.key(Key::Escape);
    t.frames(40);
    EXPECT_EQ(sc_MenuCtrl::menuAtual, sc_MenuCtrl::Survival);
    EXPECT_EQ(postes(t), "0100");
}

TEST(MainMenu, AChangeInTheMiddleOfAnAnimationLeavesOnePoleStanding) {
    struct Case {
        const char* name;
        int framesBefore;    // frames after the Survival sign before the second change
        const char* second;  // "escape" (back to the main page) or a sign to tap
        sc_MenuCtrl::menu page;
        const char* poles;  // at the end
    };
    const Case cases[] = {
        {"backDuringTheShrink", 5, "escape", sc_MenuCtrl::Principal, "1000"},
        {"backDuringTheGrow", 20, "escape", sc_MenuCtrl::Principal, "1000"},
        {"onwardDuringTheShrink", 5, "PlacaCities", sc_MenuCtrl::Cities, "0001"},
        {"onwardDuringTheGrow", 20, "PlacaCities", sc_MenuCtrl::Cities, "0001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrontendWorld t;
        t.abreMenu();
        t.tap("PlacaSurvival");
        t.frames(c.framesBefore);
        if (std::string(c.second) == "escape") {
            t.key(Key::Escape);
        } else {
            t.tap(c.second);
        }
        for (int f = 0; f < 80; ++f) {
            t.frames(1);
            int standing = 0;
            for (int i = 0; i < 4; ++i) standing += escala(t, i) != Vec3(0.0f);
            ASSERT_LE(standing, 1) << "frame " << f << ": " << postes(t);
        }
        EXPECT_EQ(sc_MenuCtrl::menuAtual, c.page);
        EXPECT_EQ(postes(t), c.poles);
        EXPECT_EQ(t.countSound("MenuCtrl", "page"), 2u);
    }
}

TEST(MainMenu, SignsOfAPoleShrinkingAwayNoLongerAnswer) {
    FrontendWorld t;
    t.abreMenu();
    t.tap("PlacaSurvival");
    t.frames(3);  // the main page's pole is still shrinking, with the Challenge sign on it
    ASSERT_GT(escala(t, 0).x, 0.0f);
    t.tap("PlacaChallenge");
    t.frames(60);
    EXPECT_EQ(sc_MenuCtrl::menuAtual, sc_MenuCtrl::Survival);
    EXPECT_EQ(postes(t), "0100");
    // The signs beside the poles answer on every page.
    t.tap("PlacaHelp");
    t.frames(30);
    EXPECT_EQ(t.world.sceneName(), "MenuHelp");
}

TEST(MainMenu, TheGamesNameStandsAboveThePoles) {
    FrontendWorld t;
    t.abreMenu();
    UiText* titulo = nullptr;
    for (GameObject* o : t.world.objects())
        if (auto* tx = o->getComponent<UiText>(); tx && tx->text == "Green Wave") titulo = tx;
    ASSERT_NE(titulo, nullptr);
    EXPECT_TRUE(titulo->isActiveAndEnabled());
    // Above the top of the tallest pole (7 units, where the Cities page's picture ends).
    const Rect r = titulo->getComponent<UiRect>()->screenRect(1280, 720);
    Camera* cam = t.world.mainCamera();
    const Vec3 topo = cam->worldToScreenPoint(Vec3(0, 7.0f, 0));
    EXPECT_LE(r.y + r.height, 720.0f - topo.y);
}
