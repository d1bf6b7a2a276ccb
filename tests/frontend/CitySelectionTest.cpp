/*
 * Walks the front end to the cities page by taps and checks how the chosen city changes, shows and
 * is saved. GlobalVar::numCidadeAtual holds the choice from 1 to 6; a tap on a sign changes it 0.2
 * s later, and the picture and the hi-score board follow it. Confirming writes it to the
 * preferences and goes back to the Survival page.
 */
#include "FrontendFixture.h"
#include "frontend/sc_MenuCtrl.h"
#include "frontend/sc_PlacaExit.h"
#include "platform/Render.h"

namespace {

// A failing ASSERT ends only this helper and not the test that called it; the 40 frames after a
// tap let the page turn finish.
void abreCidades(FrontendWorld& t) {
    t.abreMenu();
    t.tap("PlacaSurvival");
    t.frames(40);
    t.tap("PlacaCities");
    t.frames(40);
    ASSERT_TRUE(t.obj("PlacaSelect")->activeSelf());
}

}  // namespace

TEST(CitySelection, NextAndPreviousStepThroughTheSixCitiesAndWrapAround) {
    struct Case {
        const char* sign;
        int from;
        int to;
    };
    for (const Case c : {Case{"PlacaNext", 6, 1}, Case{"PlacaNext", 1, 2}, Case{"PlacaNext", 3, 4},
                         Case{"PlacaPrevious", 1, 6}, Case{"PlacaPrevious", 4, 3}, Case{"PlacaPrevious", 2, 1}}) {
        FrontendWorld t;
        abreCidades(t);
        GlobalVar::numCidadeAtual = c.from;
        t.tap(c.sign);
        t.seconds(0.25);
        EXPECT_EQ(GlobalVar::numCidadeAtual, c.to) << c.sign << " from " << c.from;
        EXPECT_EQ(t.countSound(c.sign, "click"), 1u);
    }
}

TEST(CitySelection, TwoTapsWithinTheDelayStepTwiceEachAfterItsOwnTap) {
    FrontendWorld t;
    abreCidades(t);
    GlobalVar::numCidadeAtual = 5;
    t.tap("PlacaNext");
    t.frames(6);  // 0.1 s
    t.tap("PlacaNext");
    t.frames(1);
    EXPECT_EQ(t.countSound("PlacaNext", "click"), 2u);
    EXPECT_EQ(GlobalVar::numCidadeAtual, 5);
    t.seconds(0.12);  // the first tap's 0.2 s are over
    EXPECT_EQ(GlobalVar::numCidadeAtual, 6);
    // The first tap falls due at 0.2 s and the second, made at 0.1 s, at 0.3 s: 5 becomes 6, then
    // wraps to 1.
    t.seconds(0.1);
    EXPECT_EQ(GlobalVar::numCidadeAtual, 1);
}

TEST(CitySelection, ThePictureAndTheHiScoreBoardFollowTheCityAtOnce) {
    FrontendWorld t("Portuguese");
    abreCidades(t);
    // Entry 0 belongs to city 1, so city 2 must show 20.
    GlobalVar::hiScore = {10, 20, 30, 40, 50, 60};
    auto* imagem = t.comp<SpriteRenderer>("ImagemCidade");
    t.frames(1);
    const SpriteRef cidade1 = imagem->sprite;
    ASSERT_TRUE(cidade1);
    t.tap("PlacaNext");
    // Find the frame of the change, then look at the board and picture one frame later.
    for (int f = 0; f < 30 && GlobalVar::numCidadeAtual == 1; ++f) t.frames(1);
    ASSERT_EQ(GlobalVar::numCidadeAtual, 2);
    t.frames(1);
    EXPECT_NE(imagem->sprite, cidade1);
    EXPECT_EQ(imagem->sprite->name, "Cidade2");
    EXPECT_EQ(t.comp<TextMesh>("TxtHiScore")->text, "20");
    EXPECT_EQ(t.comp<TextMesh>("TxtNumCid")->text, "Cidade #2");
}

TEST(CitySelection, ConfirmingSavesTheCityAndReturnsToSurvival) {
    for (const bool change : {true, false}) {
        FrontendWorld t;
        abreCidades(t);
        if (change) {
            t.tap("PlacaPrevious");
            t.seconds(0.3);
        }
        // Set true by hand so that the clearing by the confirm tap can be seen.
        sc_PlacaExit::canExit = true;
        t.limpaTrace();
        t.tap("PlacaSelect");
        t.frames(1);
        EXPECT_EQ(sc_MenuCtrl::menuAtual, sc_MenuCtrl::Survival);
        EXPECT_FALSE(sc_PlacaExit::canExit);
        ASSERT_EQ(t.count("save"), 1u);
        EXPECT_EQ(t.prefs.getInt("LastCity", 0), change ? 6 : 1);
        EXPECT_EQ(t.prefs.getInt("LevelOpen", 0), 1);
        EXPECT_TRUE(t.prefs.hasKey("HiScoresCity5"));
        t.frames(40);
        EXPECT_EQ(t.obj("PosteSurvival")->transform().localScale(), Vec3(1.0f));
    }
}
