/*
 * Drives the goal sign, the win sign and the pause panel much as a player does: start a level or a
 * survival game through CityFixture, press a button or key, run a frame so that the press is
 * handled, then look at the scene, the clock and the GlobalVar statics. While one of them is open,
 * pausaOn is set and the game is held; leaving must undo that, or the next scene would start
 * frozen. Table tests build a new fixture for each case, because language, score and progress live
 * in statics.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "app/GameHooks.h"
#include "core/CityFixture.h"
#include "core/sc_TelaPause.h"

namespace {

// ---- goal sign -------------------------------------------------------------------------------

struct GoalCase {
    const char* idioma;
    int level;
    const char* message;
    const char* continueLabel;
    const char* backLabel;
};

TEST(PlacaGoal, StatesTheLevelAndItsGoalInThePlayersLanguage) {
    // The wording follows the kind of goal the level has: cars for levels 1 and 13, emergency cars
    // for 2 and 22, with that level's own number filled in.
    const GoalCase cases[] = {
        {"English", 1, "Goal # 1\nAt this level, you must cross 50 Cars.", "Continue", "Back"},
        {"English", 2, "Goal # 2\nAt this level, you must cross 10 Emergency Cars.", "Continue", "Back"},
        {"pt", 13, "Objetivo # 13\nNeste Nivel, Você precisa atravessar 290 Carros.", "Continue", "Voltar"},
        {"pt", 22, "Objetivo # 22\nNeste Nivel, Você precisa atravessar 45 Carros de Emergência.", "Continue",
         "Voltar"},
    };
    for (const GoalCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " " + c.idioma);
        CityFixture f;
        // Has to come before challenge(), because the sign's texts are read right after it with no
        // frame in between.
        GlobalVar::idioma = c.idioma;
        f.challenge(c.level);
        EXPECT_EQ(f.textAt("PlacaGoal(Clone)", "Mensagem"), c.message);
        EXPECT_EQ(f.textAt("PlacaGoal(Clone)", "BtContinue/TextContinue"), c.continueLabel);
        EXPECT_EQ(f.textAt("PlacaGoal(Clone)", "BtBack/TextBack"), c.backLabel);
        EXPECT_TRUE(GlobalVar::pausaOn);
    }
}

TEST(PlacaGoal, ContinueStartsTheGame) {
    CityFixture f;
    f.challenge(1);
    f.seconds(2.0);
    EXPECT_EQ(f.world.time(), 0.0) << "nothing moves behind the goal sign";
    f.button("BtContinue");
    f.frames(1);
    EXPECT_FALSE(GlobalVar::pausaOn);
    EXPECT_EQ(f.world.timeScale(), 1.0f);
    EXPECT_EQ(f.object("PlacaGoal(Clone)"), nullptr);
    EXPECT_EQ(f.world.sceneName(), "Cidade01");
    f.frames(10);
    EXPECT_GT(f.world.time(), 0.1);
}

TEST(PlacaGoal, BackLeavesForLevelSelectionWithoutSaving) {
    CityFixture f;
    f.challenge(4);
    f.button("BtBack");
    f.frames(1);
    EXPECT_EQ(f.world.sceneName(), "MenuLevels");
    EXPECT_FALSE(GlobalVar::pausaOn);
    EXPECT_EQ(f.world.timeScale(), 1.0f);
    EXPECT_EQ(f.saves, 0);
    EXPECT_TRUE(f.prefs.values().empty());
}

// ---- win sign ----------------------------------------------------------------------------------

struct WinProgressCase {
    const char* name;
    int level;
    int nextLevelBefore;
    int levelAfter;
    int nextLevelAfter;
    bool nextShown;
    const char* sceneOnNext;  // nullptr when there is no next level
    int cityOnNext;
};

TEST(PlacaWin, AdvancesTheProgressAndSavesIt) {
    // Winning moves levelNum on by one and raises nextLevel only if the new level is higher: level
    // 8 with 8 open gives 9 and 9, level 3 with 8 open gives 4 and 8. At 24 both stay at 24.
    const WinProgressCase cases[] = {
        {"firstWin", 1, 1, 2, 2, true, "Cidade01", 1},      {"replayLeavesNextLevel", 3, 8, 4, 8, true, "Cidade01", 1},
        {"level8ToCity3", 8, 8, 9, 9, true, "Cidade01", 3}, {"level23To24", 23, 23, 24, 24, true, "Cidade04", 6},
        {"lastLevel", 24, 24, 24, 24, false, nullptr, 6},
    };
    for (const WinProgressCase& c : cases) {
        SCOPED_TRACE(c.name);
        CityFixture f;
        GlobalVar::nextLevel = c.nextLevelBefore;
        f.playChallenge(c.level);
        // Read before the win is handled and before BtNext can change it. After level 8 the game
        // goes on in city 3, but LastCity must still hold the city level 8 was played in.
        const int cityOfLevel = GlobalVar::numCidadeAtual;
        // Filling both counters meets the level's goal whichever kind it is, and the next frame
        // notices the win.
        sc_GameCtrl::score = GlobalVar::numCarsLevel;
        sc_GameCtrl::emergencyScore = GlobalVar::numEmergCarsLevel;
        f.frames(1);
        ASSERT_NE(f.object("PlacaWin(Clone)"), nullptr);
        EXPECT_TRUE(GlobalVar::pausaOn);
        EXPECT_EQ(GlobalVar::levelNum, c.levelAfter);
        EXPECT_EQ(GlobalVar::nextLevel, c.nextLevelAfter);
        EXPECT_EQ(f.object("PlacaWin(Clone)")->transform().find("BtNext")->activeSelf(), c.nextShown);
        // The save holds the unlocked level and the city of the level just won.
        EXPECT_EQ(f.saves, 1) << "one save, the sign's, with the record and the unlock together";
        EXPECT_EQ(f.prefs.getInt("LevelOpen", -1), c.nextLevelAfter);
        EXPECT_EQ(f.prefs.getInt("LastCity", -1), cityOfLevel);
        if (!c.sceneOnNext) continue;
        f.button("BtNext");
        f.frames(1);
        EXPECT_EQ(f.world.sceneName(), c.sceneOnNext);
        EXPECT_EQ(GlobalVar::numCidadeAtual, c.cityOnNext);
        // Comparing with the catalogue row of the new level shows that its targets have replaced
        // the old ones, for instance those of level 4 after a replay of level 3.
        const LevelRow* row = LevelCatalogue::row(c.levelAfter);
        EXPECT_EQ(GlobalVar::numCarsLevel, row->cars);
        EXPECT_EQ(GlobalVar::numEmergCarsLevel, row->emergency);
        EXPECT_NE(f.object("PlacaGoal(Clone)"), nullptr) << "the next level opens on its goal sign";
    }
}

TEST(PlacaWin, TextsInBothLanguages) {
    struct Case {
        const char* idioma;
        int level;
        const char* message;
        const char* next;
        const char* back;
    };
    const Case cases[] = {
        {"English", 1, "Congratulations!!!\nYou have reached\nthe goal.", "Next", "Back"},
        {"pt", 1, "Parabéns!!!\nVocê alcançou\no objetivo.", "Próximo", "Voltar"},
        {"English", 24, "Congratulations!!!\nYou have completed\nall levels..", nullptr, "Back"},
        {"pt", 24, "Parabéns!!!\nVocê completou\ntodos os níveis.", nullptr, "Voltar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " " + c.idioma);
        CityFixture f;
        GlobalVar::idioma = c.idioma;
        GlobalVar::nextLevel = 24;
        f.playChallenge(c.level);
        // The car counter is enough here because both levels in the table, 1 and 24, are won by
        // crossing cars.
        sc_GameCtrl::score = GlobalVar::numCarsLevel;
        f.frames(1);
        EXPECT_EQ(f.textAt("PlacaWin(Clone)", "Mensagem"), c.message);
        if (c.next) {
            EXPECT_EQ(f.textAt("PlacaWin(Clone)", "BtNext/TextNext"), c.next);
        }
        EXPECT_EQ(f.textAt("PlacaWin(Clone)", "BtBack/TextBack"), c.back);
    }
}

TEST(PlacaWin, BackGoesToLevelSelectionWithTheProgressSaved) {
    CityFixture f;
    f.playChallenge(2);
    // Level 2 asks for 10 emergency cars, so this reaches the goal exactly and the win unlocks
    // level 3.
    sc_GameCtrl::emergencyScore = 10;
    f.frames(1);
    f.button("BtBack");
    f.frames(1);
    EXPECT_EQ(f.world.sceneName(), "MenuLevels");
    EXPECT_FALSE(GlobalVar::pausaOn);
    EXPECT_EQ(f.prefs.getInt("LevelOpen", -1), 3);
}

// ---- pause screen ---------------------------------------------------------------------------------

TEST(TelaPause, WritesItsTextsInThePlayersLanguage) {
    // The fr case covers a language without texts of its own: it gets the English ones.
    for (const auto& [idioma, title, exit] : {std::tuple{"pt", "PAUSA", "Sair"}, std::tuple{"English", "PAUSE", "Exit"},
                                              std::tuple{"fr", "PAUSE", "Exit"}}) {
        SCOPED_TRACE(idioma);
        CityFixture f;
        GlobalVar::idioma = idioma;
        f.survival(1);
        f.frames(1);
        f.key(Key::Escape);
        f.frames(1);
        EXPECT_EQ(f.textAt("TelaPause(Clone)", "TxtPause"), title);
        EXPECT_EQ(f.textAt("TelaPause(Clone)", "BtPauseExit/TextPauseExit"), exit);
    }
}

TEST(TelaPause, ContinueResumesAtOnceAndThePanelGoesAfterAFifthOfASecond) {
    CityFixture f;
    f.survival(1);
    f.frames(1);
    f.key(Key::Escape);
    f.frames(1);
    f.seconds(3.0);  // a long pause: the panel's clock stands still
    // Game time is frozen during the pause, so this is also the moment at which it resumes, and
    // the 0.2 s are counted from here.
    const double pausedAt = f.world.time();
    f.button("BtPauseContinue");
    f.frames(1);
    EXPECT_FALSE(GlobalVar::pausaOn);
    EXPECT_EQ(f.world.timeScale(), 1.0f);
    // The sound source is reached through the panel, so the panel must still exist in the frame
    // after the press.
    EXPECT_TRUE(f.object("TelaPause(Clone)")->getComponent<sc_TelaPause>()->click->isPlaying());
    // Still shown while the game runs again, gone 0.2 s of game time later.
    while (f.world.time() < pausedAt + 0.18) {
        ASSERT_NE(f.object("TelaPause(Clone)"), nullptr) << f.world.time();
        f.frames(1);
    }
    // The loop ends just after 0.18 s, so three more frames carry the clock past 0.2 s.
    f.frames(3);
    EXPECT_EQ(f.object("TelaPause(Clone)"), nullptr);
    EXPECT_EQ(f.world.sceneName(), "Cidade01");
    // A new pause request opens a new panel.
    f.key(Key::Escape);
    f.frames(1);
    EXPECT_NE(f.object("TelaPause(Clone)"), nullptr);
}

TEST(TelaPause, ExitAbandonsTheGameAfterAFifthOfASecond) {
    CityFixture f;
    // Lower than the 40 scored below, so a hi-score update on exit would show up as 40.
    GlobalVar::hiScore[0] = 5;
    f.survival(1);
    f.frames(1);
    sc_GameCtrl::score = 40;
    f.key(Key::Escape);
    f.frames(1);
    f.button("BtPauseExit");
    f.frames(1);
    EXPECT_FALSE(GlobalVar::pausaOn);
    // Together with the frame above this stays short of 0.2 s; the next 0.1 s brings the total to
    // about 0.25 s.
    f.seconds(0.15);
    EXPECT_EQ(f.world.sceneName(), "Cidade01") << "the game runs behind the panel for 0.2 s";
    f.seconds(0.1);
    EXPECT_EQ(f.world.sceneName(), "Menu01");
    EXPECT_EQ(GlobalVar::hiScore[0], 5) << "an abandoned game raises no hi-score";
    EXPECT_EQ(f.saves, 0);
}

TEST(TelaPause, FocusLossPausesARunningCityGameOnly) {
    const GameHooks hooks = gameHooks();
    ASSERT_TRUE(hooks.onFocusLost);
    {
        // The blocks end one fixture before the next is built, since they share the same statics.
        CityFixture f;
        f.survival(1);
        f.frames(1);
        hooks.onFocusLost(f.world);
        EXPECT_TRUE(GlobalVar::pausaOn);
        EXPECT_NE(f.object("TelaPause(Clone)"), nullptr);
        // A second loss of focus during the pause must not stack another panel on the first.
        hooks.onFocusLost(f.world);
        int telas = 0;
        for (GameObject* o : f.world.objects()) telas += o->name() == "TelaPause(Clone)";
        EXPECT_EQ(telas, 1);
    }
    {
        CityFixture f;
        f.survival(1);
        f.frames(1);
        sc_GameCtrl::gameOver = true;
        f.frames(1);
        hooks.onFocusLost(f.world);
        EXPECT_FALSE(GlobalVar::pausaOn) << "an ended game is not paused";
    }
    {
        CityFixture f;
        f.world.loadSceneNow("Menu01");
        hooks.onFocusLost(f.world);
        EXPECT_FALSE(GlobalVar::pausaOn) << "no city game, nothing to pause";
    }
}

}  // namespace
