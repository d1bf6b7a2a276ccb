/*
 * Drives the game controller frame by frame in the small city of CityFixture. A test enters a
 * Challenge or Survival game, writes the static counters that the traffic would write, runs frames
 * and reads the panel, signs, cameras, sounds and saves. Counters go in after the game is entered,
 * because the start of a game sets them to zero. A win follows from counters that reach the
 * level's goal, while a loss is staged by setting gameOver directly. Time is counted in frames at
 * 60 a second.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/CityFixture.h"
#include "core/sc_PauseCtrl.h"
#include "platform/Audio.h"
#include "platform/Render.h"

namespace {

// ---- score panel ------------------------------------------------------------------------------

struct PanelCase {
    const char* name;
    const char* idioma;
    int gameMode;
    int level;  // Challenge level (0 in Survival)
    int score, emergencyScore, timeBonus;
    const char* txtScore;
    const char* txtEmergency;
    const char* txtBonus;
    const char* txtHiScore;
    // The plain count, or "count / goal" for the kind of vehicle the level asks for.
    const char* scoreShown;
    const char* emergencyShown;
    const char* hiScoreShown;
};
// gtest names a case by its name, not by the bytes of the struct.
void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.name; }

class ScorePanel : public ::testing::TestWithParam<PanelCase> {};

TEST_P(ScorePanel, WritesLabelsValuesAndGoalProgress) {
    const PanelCase& c = GetParam();
    CityFixture f;
    // Six different values and a seventh for Challenge, so that a wrong index or mode shows in the
    // panel: city 2 must read 22 and Challenge 77.
    GlobalVar::hiScore = {11, 22, 33, 44, 55, 66};
    GlobalVar::hiScoreChallenger = 77;
    GlobalVar::idioma = c.idioma;
    if (c.gameMode == 0) {
        f.playChallenge(c.level);
    } else {
        f.survival(2);
    }
    // Written only now, since entering the game has just reset them; the frame that follows copies
    // them to the panel.
    sc_GameCtrl::score = c.score;
    sc_GameCtrl::emergencyScore = c.emergencyScore;
    sc_GameCtrl::timeBonus = c.timeBonus;
    f.frames(1);
    EXPECT_EQ(f.text("Txt_Score"), c.txtScore);
    EXPECT_EQ(f.text("Txt_EmergencyScore"), c.txtEmergency);
    EXPECT_EQ(f.text("Txt_TimeBonus"), c.txtBonus);
    EXPECT_EQ(f.text("Txt_HiScore"), c.txtHiScore);
    EXPECT_EQ(f.text("Score"), c.scoreShown);
    EXPECT_EQ(f.text("EmergencyScore"), c.emergencyShown);
    EXPECT_EQ(f.text("TimeBonus"), std::to_string(c.timeBonus));
    EXPECT_EQ(f.text("HiScore"), c.hiScoreShown);
}

// Level 1 asks for 50 cars and level 2 for 10 emergency vehicles, so the goal moves from one
// counter to the other between the Challenge cases. Texts that stay the same are repeated in each
// case to catch a mix-up of labels.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScorePanel,
    ::testing::Values(PanelCase{"carGoalPt", "pt", 0, 1, 12, 0, 6, "Total de Carros", "Carros de Emergência",
                                "Bonus de Tempo", "Recorde", "12 / 50", "0", "77"},
                      PanelCase{"carGoalEn", "English", 0, 1, 12, 0, 6, "Total of Cars", "Emergency Cars", "Time Bonus",
                                "HiScore", "12 / 50", "0", "77"},
                      PanelCase{"emergencyGoalEn", "English", 0, 2, 9, 3, 18, "Total of Cars", "Emergency Cars",
                                "Time Bonus", "HiScore", "9", "3 / 10", "77"},
                      // Survival: no goal, and the hi-score of the current city (city 2 here).
                      PanelCase{"survivalPt", "pt", 1, 0, 12, 4, 0, "Total de Carros", "Carros de Emergência",
                                "Bonus de Tempo", "Recorde", "12", "4", "22"},
                      // Any language other than "pt" reads English.
                      PanelCase{"survivalOther", "Spanish", 1, 0, 5, 0, 99, "Total of Cars", "Emergency Cars",
                                "Time Bonus", "HiScore", "5", "0", "22"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- game start ---------------------------------------------------------------------------------

TEST(GameCtrl, GameStartResetsTheCountersAndHidesTheMessage) {
    CityFixture f;
    // Leftovers of an earlier game: these are statics, so a new scene alone does not clear them
    // and the controller has to.
    sc_GameCtrl::score = 40;
    sc_GameCtrl::emergencyScore = 3;
    sc_GameCtrl::timeBonus = 12;
    sc_GameCtrl::gameOver = true;
    sc_GameCtrl::killAudio = true;
    GlobalVar::timerOn = false;
    f.survival(1);
    EXPECT_EQ(sc_GameCtrl::score, 0);
    EXPECT_EQ(sc_GameCtrl::emergencyScore, 0);
    EXPECT_EQ(sc_GameCtrl::timeBonus, 0);
    EXPECT_FALSE(sc_GameCtrl::gameOver);
    EXPECT_FALSE(sc_GameCtrl::killAudio);
    EXPECT_FALSE(GlobalVar::timerOn) << "Survival keeps the countdown switch as the player left it";
    UiText* msg = f.panel("GameOver");
    ASSERT_NE(msg, nullptr);
    EXPECT_FALSE(msg->enabled());
    // The growth after a game over starts from size 0.
    EXPECT_EQ(msg->fontSize, 0);
    EXPECT_EQ(msg->text, "GAME OVER");
    EXPECT_EQ(f.object("PlacaGoal(Clone)"), nullptr) << "no goal sign in Survival";
    EXPECT_FALSE(GlobalVar::pausaOn);
    EXPECT_TRUE(f.ctrl()->somCidade->isPlaying());
}

TEST(GameCtrl, ChallengeForcesTheCountdownOnAndShowsTheGoalSign) {
    CityFixture f;
    GlobalVar::timerOn = false;
    f.challenge(3);
    EXPECT_TRUE(GlobalVar::timerOn);
    GameObject* sign = f.object("PlacaGoal(Clone)");
    ASSERT_NE(sign, nullptr);
    // The sign hangs under the controller, so scale and position below are relative to it.
    EXPECT_EQ(sign->transform().parent(), f.ctrl()->gameObject());
    EXPECT_EQ(sign->transform().localScale(), Vec3(1.2f));
    EXPECT_EQ(sign->transform().localPosition(), Vec3(0.0f));
    EXPECT_TRUE(GlobalVar::pausaOn);
    // A raised sign pauses in two ways: the flag pausaOn and a time scale of 0, which halts
    // whatever runs on game time.
    EXPECT_EQ(f.world.timeScale(), 0.0f);
}

// ---- cities 1 to 3 in one scene ----------------------------------------------------------------

struct CityCase {
    int city;
    // Objects that must be inactive; a light not listed here must be active.
    std::vector<const char*> hidden;
    const char* camera;
};

TEST(GameCtrl, CidadeOneAdaptsToTheCity) {
    // The three cities share the scene "Cidade01" and differ only in what the controller switches
    // off: city 1 keeps two lights, city 2 drops the fourth and city 3 the third.
    const CityCase cases[] = {
        {1, {"Semaforo03", "BotaoSemaforo03", "Semaforo04", "BotaoSemaforo04"}, "CameraCid01"},
        {2, {"Semaforo04", "BotaoSemaforo04"}, "CameraCid02"},
        {3, {"Semaforo03", "BotaoSemaforo03"}, "CameraCid03"},
    };
    const char* lights[] = {"Semaforo01", "BotaoSemaforo01", "Semaforo02", "BotaoSemaforo02",
                            "Semaforo03", "BotaoSemaforo03", "Semaforo04", "BotaoSemaforo04"};
    for (const CityCase& c : cases) {
        SCOPED_TRACE("city " + std::to_string(c.city));
        CityFixture f;
        f.survival(c.city);
        for (const char* l : lights) {
            // Both names are C strings, so one is made a std::string to compare the text and not
            // the addresses.
            const bool hidden = std::find_if(c.hidden.begin(), c.hidden.end(),
                                             [&](const char* h) { return std::string(h) == l; }) != c.hidden.end();
            // object also finds inactive objects; a search for active ones alone would return null
            // for a hidden light.
            EXPECT_EQ(f.object(l)->activeSelf(), !hidden) << l;
        }
        for (const char* cam : {"CameraCid01", "CameraCid02", "CameraCid03"})
            EXPECT_EQ(f.object(cam)->getComponent<Camera>()->enabled(), std::string(cam) == c.camera) << cam;
    }
}

TEST(GameCtrl, OtherCityScenesAreLeftAsBuilt) {
    CityFixture f;
    f.survival(4);  // "Cidade02" has the same objects in this fixture
    EXPECT_EQ(f.world.sceneName(), "Cidade02");
    EXPECT_TRUE(f.object("Semaforo03")->activeSelf());
    // The fixture builds its cameras enabled, and outside the shared scene the controller must not
    // pick one of them.
    for (const char* cam : {"CameraCid01", "CameraCid02", "CameraCid03"})
        EXPECT_TRUE(f.object(cam)->getComponent<Camera>()->enabled());
}

// ---- game over -----------------------------------------------------------------------------------

TEST(GameCtrl, GameOverMessageGrowsForThreeSecondsThenAsksForATap) {
    CityFixture f;
    f.survival(1);
    f.frames(2);
    sc_GameCtrl::gameOver = true;
    f.frames(1);
    // Kept in step with every f.frames call below, as the 3 s limit is checked against it.
    int since = 1;  // frames since the game ended
    UiText* msg = f.panel("GameOver");
    EXPECT_TRUE(msg->enabled());
    EXPECT_EQ(msg->material.name, "TxtColorWhite");
    EXPECT_EQ(msg->fontSize, 3) << "200 points a second, truncated, at 60 frames a second";
    f.frames(10);
    since += 10;
    // 11 frames at 3 points each. The fraction is cut in every frame: 200 * 11 / 60 cut once would
    // give 36.
    EXPECT_EQ(msg->fontSize, 33);
    f.frames(60);
    since += 60;
    // 71 frames at 3 points would be 213, so the limit was reached on the 50th frame.
    EXPECT_EQ(msg->fontSize, 150) << "the growth stops at 150";
    EXPECT_EQ(msg->text, "GAME OVER");

    // Taps during the growth do nothing, up to the last frames of the 3 s.
    while (since < 178) {
        // 3 s are 180 frames; the loop stops at 178 to stay clear of rounding in the summed frame
        // times.
        f.press();
        f.frames(1);
        ++since;
        ASSERT_FALSE(sc_GameCtrl::killAudio) << since;
        ASSERT_FALSE(f.world.sceneLoadPending()) << since;
        ASSERT_EQ(f.world.sceneName(), "Cidade01") << since;
    }
    // The bound of 200 ends the loop if the prompt never comes, and the range check below then
    // fails.
    while (!sc_GameCtrl::killAudio && since < 200) {
        f.frames(1);
        ++since;
    }
    // Summed frame times may pass 3 s a frame or two late, so a small range is accepted instead of
    // one exact frame.
    EXPECT_GE(since, 180);
    EXPECT_LE(since, 182);
    // The prompt has its own fixed size, below the 150 that the growing message ended on.
    EXPECT_EQ(msg->fontSize, 100);
    EXPECT_EQ(msg->material.name, "TxtColorYellow");
    EXPECT_EQ(msg->text, "TAP TO CONTINUE") << "in the player's language (English here)";
    f.frames(30);
    EXPECT_EQ(f.world.sceneName(), "Cidade01") << "the prompt waits for a press";
    f.press();
    f.frames(2);  // the press reaches the GUI after this frame's scene-load point
    EXPECT_EQ(f.world.sceneName(), "Menu01");
}

TEST(GameCtrl, GameOverMessageLeavesTheMiddleOfTheCityInView) {
    // The junctions fill the middle of every city camera: the message that ends a game stands in
    // the bottom strip of the screen, so that the player sees the crash behind it.
    CityFixture f;
    f.survival(1);
    f.frames(1);
    // Two screen shapes, 16:9 and 5:3, because a position that scales with only one side could fit
    // the first and miss the second.
    for (const Resolution sz : {Resolution{1280, 720}, Resolution{800, 480}}) {
        const Rect r = f.ctrl()->transform().find("GameOver")->getComponent<UiRect>()->screenRect(sz.width, sz.height);
        // y counts from the top, so the message must begin in the lowest 30 %: at 504 or below on
        // a screen 720 high.
        EXPECT_GE(r.y, 0.7f * static_cast<float>(sz.height)) << sz.width << "x" << sz.height;
        // Half a pixel is allowed for rounding at the bottom edge.
        EXPECT_LE(r.y + r.height, static_cast<float>(sz.height) + 0.5f) << sz.width << "x" << sz.height;
    }
}

TEST(GameCtrl, GameOverGrowthWaitsWhileTheGameIsPaused) {
    CityFixture f;
    f.survival(1);
    f.frames(1);
    sc_GameCtrl::gameOver = true;
    // 30 frames give size 90, well short of 150, so any growth during the pause would still be
    // visible.
    f.frames(30);
    const int size = f.panel("GameOver")->fontSize;
    f.world.setTimeScale(0);
    // Frames keep running at time scale 0, and 5 s is longer than the 3 s after which the prompt
    // would appear.
    f.seconds(5.0);
    EXPECT_EQ(f.panel("GameOver")->fontSize, size);
    EXPECT_FALSE(sc_GameCtrl::killAudio);
}

TEST(GameCtrl, GameOverPlaysItsSoundOnce) {
    CityFixture f;
    f.survival(1);
    f.frames(1);
    sc_GameCtrl::gameOver = true;
    f.frames(1);
    AudioSource* s = f.ctrl()->somGameOver.get();
    EXPECT_TRUE(s->isPlaying());
    f.seconds(1.0);
    // Compares playback positions: a sound started again in each frame would stay near its
    // beginning and not move on.
    const float head = s->time();
    f.frames(1);
    EXPECT_GT(s->time(), head) << "not restarted on later frames";
}

// ---- win check -----------------------------------------------------------------------------------

struct WinCase {
    int level;
    int score, emergencyScore;
    bool won;
};

TEST(GameCtrl, WinCheckOnBothGoalKinds) {
    // The pairs sit on either side of the goal: 49 and 50 cars on level 1, 9 and 10 emergency
    // vehicles on level 2. The 63 shows that passing the goal wins as well as meeting it, and
    // level 4 is won with no score at all, by emergency vehicles alone.
    const WinCase cases[] = {
        {1, 49, 0, false}, {1, 50, 0, true},
        {1, 63, 0, true},  {2, 60, 9, false},  // plenty of cars do not win an emergency level
        {2, 20, 10, true}, {4, 0, 20, true},
    };
    for (const WinCase& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " score " + std::to_string(c.score) + " emergency " +
                     std::to_string(c.emergencyScore));
        CityFixture f;
        f.playChallenge(c.level);
        sc_GameCtrl::score = c.score;
        sc_GameCtrl::emergencyScore = c.emergencyScore;
        f.frames(1);
        EXPECT_EQ(f.ctrl()->gameWin, c.won);
        // A win ends the game too, so gameOver by itself does not tell a win from a loss; gameWin
        // does.
        EXPECT_EQ(sc_GameCtrl::gameOver, c.won);
        GameObject* sign = f.object("PlacaWin(Clone)");
        EXPECT_EQ(sign != nullptr, c.won);
        // The checks below use the sign, which is null when the level was not won.
        if (!c.won) continue;
        EXPECT_EQ(sign->transform().parent(), f.ctrl()->gameObject());
        EXPECT_EQ(sign->transform().localScale(), Vec3(1.0f));
        EXPECT_TRUE(GlobalVar::pausaOn);
        // Longer than the 3 s after which a lost game asks for a tap.
        f.seconds(4.0);
        EXPECT_FALSE(f.panel("GameOver")->enabled()) << "a won game never shows the game-over message";
        EXPECT_FALSE(sc_GameCtrl::killAudio);
    }
}

TEST(GameCtrl, SurvivalHasNoGoal) {
    CityFixture f;
    GlobalVar::numCarsLevel = 50;  // left over from an earlier Challenge level
    f.survival(1);
    // Ten times the leftover goal: the mode has to rule out the win, not the number of cars.
    sc_GameCtrl::score = 500;
    f.frames(2);
    EXPECT_FALSE(sc_GameCtrl::gameOver);
    EXPECT_FALSE(f.ctrl()->gameWin);
    EXPECT_EQ(f.text("Score"), "500");
}

// ---- final score and hi-scores -------------------------------------------------------------------

struct FinalCase {
    const char* name;
    int gameMode;  // 0 Challenge (level 2), 1 Survival (city 3)
    bool timerOn;
    bool win;
    int score, emergencyScore;
    // Records planted before the game. The one that belongs to the other mode must come out
    // unchanged.
    int hiChallengeBefore, hiCity3Before;
    int hiChallengeAfter, hiCity3After;
    bool saved;
};

// Every game that ends saves once, countdown or not; a win saves once, from its sign.
TEST(GameCtrl, FinalScoreRaisesTheHiScoreOfTheModeAndSavesItOnce) {
    const FinalCase cases[] = {
        // An emergency vehicle counts three times: twice in score, once in emergencyScore.
        {"challengeLossRaises", 0, true, false, 8, 4, 5, 100, 12, 100, true},
        {"challengeLossBelow", 0, true, false, 8, 4, 30, 100, 30, 100, true},
        {"challengeWin", 0, true, true, 20, 10, 5, 100, 30, 100, true},
        {"survivalRaises", 1, true, false, 30, 2, 500, 10, 500, 32, true},
        {"survivalBelow", 1, true, false, 3, 0, 500, 10, 500, 10, true},
        {"survivalTimerOffSavedToo", 1, false, false, 30, 2, 500, 10, 500, 32, true},
    };
    for (const FinalCase& c : cases) {
        SCOPED_TRACE(c.name);
        CityFixture f;
        GlobalVar::hiScoreChallenger = c.hiChallengeBefore;
        // Index 2 is city 3, the city played below, and the same index ends the key HiScoresCity2.
        GlobalVar::hiScore[2] = c.hiCity3Before;
        GlobalVar::timerOn = c.timerOn;
        if (c.gameMode == 0) {
            f.playChallenge(2);
        } else {
            f.survival(3);
        }
        sc_GameCtrl::score = c.score;
        sc_GameCtrl::emergencyScore = c.emergencyScore;
        // A win needs no flag: 10 emergency vehicles meet the goal of level 2, while the Challenge
        // losses stop at 4.
        if (!c.win) sc_GameCtrl::gameOver = true;
        f.frames(1);
        ASSERT_EQ(f.ctrl()->gameWin, c.win);
        // 8 + 4 gives 12, which beats a record of 5 and leaves one of 30 alone.
        EXPECT_EQ(f.ctrl()->scoreFinal(), c.score + c.emergencyScore);
        EXPECT_EQ(GlobalVar::hiScoreChallenger, c.hiChallengeAfter);
        EXPECT_EQ(GlobalVar::hiScore[2], c.hiCity3After);
        // The fixture counts saves from its construction, so a count of 1 also shows that entering
        // a game does not save.
        EXPECT_EQ(f.saves, c.saved ? 1 : 0);
        if (c.saved) {
            // The default of -1 cannot be mistaken for a record, so a missing key fails the check.
            EXPECT_EQ(f.prefs.getInt("HiScoreChall", -1), c.hiChallengeAfter);
            EXPECT_EQ(f.prefs.getInt("HiScoresCity2", -1), c.hiCity3After);
        } else {
            EXPECT_FALSE(f.prefs.hasKey("HiScoresCity2"));
        }
        // Once per game: later frames neither raise again nor save again.
        sc_GameCtrl::score += 1000;
        // Runs past the 3 s of the game-over message, so its change to the prompt is covered too.
        f.seconds(4.0);
        EXPECT_EQ(f.ctrl()->scoreFinal(), c.score + c.emergencyScore);
        EXPECT_EQ(f.saves, c.saved ? 1 : 0);
    }
}

TEST(GameCtrl, HiScorePanelShowsTheRaisedValueFromTheNextFrame) {
    CityFixture f;
    GlobalVar::hiScore[0] = 10;
    f.survival(1);
    f.frames(1);
    // Already above the record of 10, yet the panel must keep showing 10 until the game is over.
    sc_GameCtrl::score = 25;
    f.frames(1);
    EXPECT_EQ(f.text("HiScore"), "10") << "unchanged during the game";
    sc_GameCtrl::gameOver = true;
    f.frames(1);
    EXPECT_EQ(f.text("HiScore"), "10") << "the panel is written before the final score";
    f.frames(1);
    EXPECT_EQ(f.text("HiScore"), "25");
}

// ---- pause, Escape and the city sound -------------------------------------------------------------

TEST(GameCtrl, EscapeOpensOnePauseScreenAndPauses) {
    CityFixture f;
    f.survival(1);
    f.frames(1);
    f.key(Key::Escape);
    f.frames(1);
    GameObject* tela = f.object("TelaPause(Clone)");
    ASSERT_NE(tela, nullptr);
    EXPECT_EQ(tela->transform().parent(), f.ctrl()->gameObject());
    EXPECT_TRUE(GlobalVar::pausaOn);
    EXPECT_EQ(f.world.timeScale(), 0.0f);
    // Two ways in are tried while paused: the key, and then the method called directly.
    f.key(Key::Escape);
    f.frames(1);
    f.ctrl()->PressPause();
    int telas = 0;
    // Counted over all objects, since a lookup by name returns one object and would not show a
    // second screen.
    for (GameObject* o : f.world.objects()) telas += o->name() == "TelaPause(Clone)";
    EXPECT_EQ(telas, 1) << "Escape and PressPause do nothing while paused";
}

TEST(GameCtrl, EscapeIsIgnoredWhileASignIsUpOrAfterTheGameEnded) {
    // Each setUp brings the game to a state in which Escape must not open the pause screen.
    struct Case {
        const char* name;
        std::function<void(CityFixture&)> setUp;
    };
    const Case cases[] = {
        {"goal sign", [](CityFixture& f) { f.challenge(1); }},
        {"win sign",
         [](CityFixture& f) {
             f.playChallenge(1);
             sc_GameCtrl::score = 50;
             f.frames(1);
         }},
        {"lost game",
         [](CityFixture& f) {
             f.survival(1);
             f.frames(1);
             sc_GameCtrl::gameOver = true;
             f.frames(1);
         }},
        {"won game after its sign was closed",
         [](CityFixture& f) {
             f.playChallenge(1);
             sc_GameCtrl::score = 50;
             f.frames(1);
             // Closing the sign lifts the pause, so here only the ended game is left to block
             // Escape.
             sc_PauseCtrl::UnPause(f.world);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CityFixture f;
        c.setUp(f);
        f.key(Key::Escape);
        f.frames(1);
        EXPECT_EQ(f.object("TelaPause(Clone)"), nullptr);
    }
}

TEST(GameCtrl, CitySoundFollowsThePause) {
    CityFixture f;
    f.survival(1);
    f.frames(1);
    AudioSource* s = f.ctrl()->somCidade.get();
    EXPECT_TRUE(s->isPlaying());
    f.ctrl()->PressPause();
    // The sound is read a frame after each change, once the controller has had a chance to follow
    // the pause.
    f.frames(1);
    // Paused and not merely silent: isPlaying alone could not tell a pause from a stop.
    EXPECT_TRUE(s->isPaused());
    f.button("BtPauseContinue");
    f.frames(1);
    EXPECT_TRUE(s->isPlaying());
}

}  // namespace
