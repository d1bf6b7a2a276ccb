/*
 * Exercises the level selection scene: the layout of its grid, the pictures that show which levels
 * are open, the title, and what a tap on a locked or an open level does. Each case builds its own
 * FrontendWorld and opens the scene through abreNiveis, which fixes GlobalVar::nextLevel before
 * the load. The buttons are then found by their level number, or tapped by their index among
 * objects of the same name. Results are read back from the static fields of GlobalVar, the scene's
 * name and the recorded sounds.
 */
#include "FrontendFixture.h"
#include "frontend/sc_Level.h"
#include "frontend/sc_LevelCtrl.h"
#include "platform/Render.h"

namespace {

std::vector<sc_Level*> botoes(FrontendWorld& t) {
    std::vector<sc_Level*> out;
    for (GameObject* o : t.world.objects())
        if (auto* l = o->getComponent<sc_Level>()) out.push_back(l);
    return out;
}

// Looks the button up by the level it carries and not by its place in the list, so a wrong order
// cannot hide a wrong number. Returns null when no button has that level.
sc_Level* botao(FrontendWorld& t, int level) {
    for (sc_Level* l : botoes(t))
        if (l->farolLevelNum == level) return l;
    return nullptr;
}

// nextLevel is set after the state is reset and before the scene loads, so the scene comes up with
// the value under test. The one frame lets it settle before anything is read.
void abreNiveis(FrontendWorld& t, int nextLevel) {
    t.estadoInicial();
    GlobalVar::nextLevel = nextLevel;
    t.world.loadSceneNow("MenuLevels");
    t.frames(1);
}

}  // namespace

TEST(LevelSelection, TheGridHoldsTheTwentyFourLevelsRowByRow) {
    FrontendWorld t;
    abreNiveis(t, 1);
    const auto all = botoes(t);
    ASSERT_EQ(all.size(), 24u);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 8; ++c) {
            // Row 1, column 2 is level 8 + 2 + 1 = 11 and stands at x = -7 + 4 = -3, y = 3.5 - 2.5
            // = 1.
            sc_Level* b = botao(t, 8 * r + c + 1);
            ASSERT_NE(b, nullptr);
            const Vec3 p = b->transform().position();
            EXPECT_FLOAT_EQ(p.x, -7.0f + 2.0f * c);
            EXPECT_FLOAT_EQ(p.y, 3.5f - 2.5f * r);
            EXPECT_FLOAT_EQ(p.z, -0.1f);
            EXPECT_EQ(b->gameObject()->getComponentInChildren<TextMesh>()->text, std::to_string(8 * r + c + 1));
        }
    // Every button is on screen.
    Camera* cam = t.world.mainCamera();
    for (sc_Level* b : all) {
        const Vec3 s = cam->worldToScreenPoint(b->transform().position());
        EXPECT_GT(s.x, 0.0f);
        EXPECT_LT(s.x, 1280.0f);
        EXPECT_GT(s.y, 0.0f);
        EXPECT_LT(s.y, 720.0f);
    }
}

TEST(LevelSelection, PicturesAndBackgroundFollowTheHighestOpenLevel) {
    struct Case {
        int nextLevel;
        int background;
    };
    // The values sit on the edges of the ranges: 4 still has the first background and 5 already
    // the second, and 21 and 22 lie on either side of a change. 30 is past the last level and
    // falls back to the first background.
    for (const Case c : {Case{1, 0}, Case{4, 0}, Case{5, 1}, Case{21, 4}, Case{22, 5}, Case{24, 5}, Case{30, 0}}) {
        FrontendWorld t;
        abreNiveis(t, c.nextLevel);
        auto* ctrl = t.comp<sc_LevelCtrl>("LevelCtrl");
        EXPECT_EQ(t.comp<UiImage>("Fundo")->sprite, ctrl->imagesBg[static_cast<size_t>(c.background)])
            << "nextLevel " << c.nextLevel;
        for (sc_Level* b : botoes(t)) {
            // Picture 2 is for levels below nextLevel, 1 for nextLevel itself and 0 for those
            // still locked. With nextLevel 5, levels 1 to 4 show picture 2, level 5 shows 1 and
            // the rest show 0.
            const int expected = b->farolLevelNum < c.nextLevel ? 2 : b->farolLevelNum == c.nextLevel ? 1 : 0;
            EXPECT_EQ(b->getComponent<SpriteRenderer>()->sprite, b->sprite[static_cast<size_t>(expected)])
                << "level " << b->farolLevelNum << " with nextLevel " << c.nextLevel;
        }
    }
}

TEST(LevelSelection, TheTitleIsInThePlayersLanguage) {
    for (const auto& [language, title] :
         {std::pair{"Portuguese", "Selecione um Nível"}, std::pair{"English", "Select the Level"}}) {
        FrontendWorld t(language);
        abreNiveis(t, 1);
        EXPECT_EQ(t.comp<UiText>("Titulo")->text, title);
    }
}

TEST(LevelSelection, ALockedLevelIsRefusedAndNothingElseHappens) {
    FrontendWorld t;
    abreNiveis(t, 1);
    // A marker that a refused tap has to leave as it is.
    GlobalVar::numCidadeAtual = 3;
    t.limpaTrace();
    t.tap("Farol(Clone)", 1);  // level 2
    t.frames(2);
    EXPECT_EQ(t.world.sceneName(), "MenuLevels");
    EXPECT_EQ(t.countSound("Farol(Clone)", "refuse"), 1u);
    EXPECT_EQ(t.countSound("Farol(Clone)", "accept"), 0u);
    EXPECT_EQ(GlobalVar::levelNum, 1);
    EXPECT_EQ(GlobalVar::numCidadeAtual, 3);
    EXPECT_EQ(GlobalVar::numCarsLevel, 0);
}

TEST(LevelSelection, AnOpenLevelBecomesCurrentAndOpensItsCityAtOnce) {
    struct Case {
        int level;
        int nextLevel;
        int city;
        int cars;
        int emergency;
        const char* scene;
    };
    // Level 5 is tapped while it is the newest open one, the others after later levels have
    // opened. Cities 1 and 2 share the scene Cidade01, and level 22 counts emergency cars in place
    // of ordinary ones.
    for (const Case c : {Case{5, 5, 2, 160, 0, "Cidade01"}, Case{13, 20, 4, 290, 0, "Cidade02"},
                         Case{1, 9, 1, 50, 0, "Cidade01"}, Case{22, 24, 6, 0, 45, "Cidade04"}}) {
        FrontendWorld t;
        abreNiveis(t, c.nextLevel);
        // The index counts from zero among the buttons, which all share one name, so level 13 is
        // index 12.
        t.tap("Farol(Clone)", c.level - 1);
        t.frames(1);
        EXPECT_EQ(t.world.sceneName(), c.scene) << "level " << c.level;
        EXPECT_EQ(t.countSound("Farol(Clone)", "accept"), 1u);
        EXPECT_EQ(GlobalVar::levelNum, c.level);
        EXPECT_EQ(GlobalVar::numCidadeAtual, c.city);
        EXPECT_EQ(GlobalVar::numCarsLevel, c.cars);
        EXPECT_EQ(GlobalVar::numEmergCarsLevel, c.emergency);
        EXPECT_EQ(GlobalVar::gameMode, 0) << "level selection leaves the mode alone";
    }
}
