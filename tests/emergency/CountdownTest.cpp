// The countdown bar, the bonus button, the star animation and the ghost, on small fixtures: an
// emergency body with its bar and button as children, a camera, the score panel's star image.
#include <gtest/gtest.h>

#include "content/EmergencyContent.h"
#include "core/GlobalVar.h"
#include "core/sc_BonusAdd.h"
#include "core/sc_Fantasma.h"
#include "core/sc_GameCtrl.h"
#include "core/sc_StarsBonus.h"
#include "core/sc_TimeBar.h"
#include "platform/Audio.h"
#include "platform/Render.h"
#include "platform/World.h"
#include "support/TestWorld.h"

namespace {

// The fixture builds a vehicle body with its bar and button in a fresh world. The raw pointers
// refer to objects held by `t`, so they are good only while the fixture lives and the body has not
// been destroyed. Tests drive the bar by writing its public fields, which takes the place of
// traffic and triggers.
struct BarFixture {
    TestWorld t;
    GameObject* body = nullptr;
    sc_TimeBar* bar = nullptr;
    sc_BonusAdd* bonus = nullptr;

    explicit BarFixture(const std::string& bodyName = "pref_Bombeiro(Clone)", bool timerOn = true) {
        // The switch is static state, so it is written for each fixture, and before the bar and
        // button are added, so that they see the wanted value from the start.
        GlobalVar::timerOn = timerOn;
        World& w = t.world;
        emergency::registerFantasma(w);
        World::BuildScope build(w);
        GameObject* cam = w.createObject("Camera");
        cam->setTag("MainCamera");
        cam->addComponent<Camera>();
        cam->transform().setPosition(Vec3(0, 20, -20));
        cam->transform().lookAt(Vec3(0, 0, 0));
        body = w.createObject(bodyName);
        body->setTag("Veiculo");
        emergency::addBarAndBonus(w, body, 2.0f);
        bar = body->transform().find("BarraTempo")->getComponent<sc_TimeBar>();
        bonus = body->transform().find("BtBonus")->getComponent<sc_BonusAdd>();
    }
    // A ghost marked for destruction may still be in the world's list, so it is left out of the
    // count.
    int ghosts() const {
        int n = 0;
        for (GameObject* o : t.world.objects())
            if (o->name() == std::string(emergency::kFantasma) + "(Clone)" && !o->destroyPending()) ++n;
        return n;
    }
    // Runs the bar until it is empty; returns the frames it took.
    int runOut() {
        // Clearing stopTimer is what passing the start trigger would do; without it the bar stays
        // halted and the loop below would run to its cap.
        bar->stopTimer = false;
        int frames = 0;
        // The cap ends the loop if the bar never empties, so a broken countdown fails an
        // expectation instead of hanging the run.
        while (bar->atualTime > 0 && frames < 100000) {
            t.frames(1);
            ++frames;
        }
        return frames;
    }
};

}  // namespace

TEST(TimeBar, StaysFullUntilItsVehiclePassesTheStartTrigger) {
    BarFixture f;
    // At 0.3 s a unit, ten seconds would cost a running bar about 33 units, so a full bar here
    // shows that it is really halted.
    f.t.seconds(10);
    EXPECT_EQ(f.bar->atualTime, 100);
    EXPECT_FALSE(sc_GameCtrl::gameOver);
}

TEST(TimeBar, TakesAUnitTheFrameAfterARestartThenOneEveryThreeTenths) {
    BarFixture f;
    f.t.seconds(1);  // halted: the delay runs on below zero
    f.bar->stopTimer = false;
    f.t.frames(1);
    EXPECT_EQ(f.bar->atualTime, 99);
    // Ten intervals of 0.3 s take the bar from 99 to 89. The span stops half a frame short of 3 s,
    // so the count does not hang on what falls exactly at its end.
    f.t.seconds(3.0 - 1.0 / 120);
    EXPECT_EQ(f.bar->atualTime, 89);

    // Halt for a while, then restart: again the first unit goes at once.
    f.bar->stopTimer = true;
    f.t.seconds(2);
    EXPECT_EQ(f.bar->atualTime, 89);
    f.bar->stopTimer = false;
    f.t.frames(1);
    EXPECT_EQ(f.bar->atualTime, 88);
}

TEST(TimeBar, ColourAndLengthFollowTheUnitsLeft) {
    struct Case {
        int units;
        Color colour;
    };
    // The cases sit on both sides of each limit: green down to 75, yellow from 74 to 25, red from
    // 24.
    const Case cases[] = {{100, Color::green()}, {75, Color::green()}, {74, Color::yellow()},
                          {25, Color::yellow()}, {24, Color::red()},   {1, Color::red()}};
    BarFixture f;
    auto* sp = f.bar->gameObject()->getComponent<SpriteRenderer>();
    for (const Case& c : cases) {
        // stopTimer is still set, so no unit goes during the frame and the value written is the
        // value drawn. It also shows that a halted bar keeps its colour and length up to date.
        f.bar->atualTime = c.units;
        f.t.frames(1);
        EXPECT_EQ(sp->color, c.colour) << c.units;
        EXPECT_FLOAT_EQ(f.bar->transform().localScale().x, static_cast<float>(c.units) / 100.0f) << c.units;
    }
}

TEST(TimeBar, ARunningBarEmptiesInAboutThirtySecondsAndEndsTheGame) {
    BarFixture f;
    f.t.frames(1);
    const int frames = f.runOut();
    // A hundred units at 0.3 s make 30 s. If the first goes at once, only 99 intervals remain,
    // 29.7 s, which the tolerance of 0.4 s still admits.
    EXPECT_NEAR(frames / 60.0, 30.0, 0.4);
    EXPECT_TRUE(sc_GameCtrl::gameOver);
    EXPECT_EQ(sc_GameCtrl::causaFim, sc_GameCtrl::CausaFim::Contagem);
}

TEST(TimeBar, OnlyAnAmbulanceReleasesAGhostWhenItsBarRunsOut) {
    for (const char* name : {"pref_Ambulancia(Clone)", "pref_Bombeiro(Clone)", "pref_Policia(Clone)"}) {
        // Each name gets its own world, so a ghost from one pass cannot be counted in the next.
        BarFixture f(name);
        // With one unit left, runOut needs only the last step instead of the full thirty seconds.
        f.bar->atualTime = 1;
        f.runOut();
        EXPECT_EQ(f.ghosts(), std::string(name) == "pref_Ambulancia(Clone)" ? 1 : 0) << name;
    }
}

TEST(TimeBar, AnExpiredVehicleBlinksFifteenStepsAndStaysShown) {
    BarFixture f;
    f.bar->atualTime = 1;
    f.runOut();
    // The first blink step runs in the frame the bar ran out; then one every 0.4 s.
    std::vector<bool> seen;
    seen.push_back(f.body->activeSelf());
    // Sample k is taken at step k and stored at index k - 1. The steps keep coming while the body
    // is inactive, otherwise it could not be shown again.
    for (int step = 2; step <= 16; ++step) {
        f.t.seconds(0.4);
        seen.push_back(f.body->activeSelf());
    }
    // Odd steps hide the body and even steps show it: step 1 is hidden, step 2 shown, step 14
    // shown.
    for (int step = 1; step <= 14; ++step) EXPECT_EQ(seen[static_cast<size_t>(step - 1)], step % 2 == 0) << step;
    // By the odd and even pattern step 15 would hide the body; as the last step it shows it
    // instead, so the vehicle is not left invisible.
    EXPECT_TRUE(seen[14]);  // step 15: shown for good
    EXPECT_TRUE(seen[15]);
    EXPECT_FALSE(f.bar->isInvoking());
}

TEST(TimeBar, AfterTheGameEndsNoBarTakesAnotherUnit) {
    BarFixture f;
    f.bar->stopTimer = false;
    f.t.frames(1);
    // stopTimer stays false, so gameOver alone must hold the bar. Three seconds would otherwise
    // cost about ten units.
    sc_GameCtrl::gameOver = true;
    const int left = f.bar->atualTime;
    f.t.seconds(3);
    EXPECT_EQ(f.bar->atualTime, left);
}

TEST(TimeBar, WhilePausedNoUnitGoes) {
    BarFixture f;
    f.bar->stopTimer = false;
    f.t.frames(1);
    const int left = f.bar->atualTime;
    // Only the time scale is set here, not pausaOn: frames still run, but no game time passes for
    // the delay to count down.
    f.t.world.setTimeScale(0);
    f.t.seconds(5);
    EXPECT_EQ(f.bar->atualTime, left);
}

TEST(TimeBar, WithTheSwitchOffTheBarIsHiddenAndNeverRuns) {
    BarFixture f("pref_Ambulancia(Clone)", false);
    f.bar->stopTimer = false;
    // Forty seconds is longer than a full bar lasts, so a countdown running unseen would have
    // emptied it and ended the game.
    f.t.seconds(40);
    EXPECT_EQ(f.bar->atualTime, 100);
    EXPECT_FALSE(sc_GameCtrl::gameOver);
    // Only the renderers are switched off. The bar's object stays active and its component keeps
    // updating, which is why the sound below is still played.
    EXPECT_FALSE(f.bar->gameObject()->getComponent<SpriteRenderer>()->enabled());
    EXPECT_FALSE(f.bonus->getComponent<SpriteRenderer>()->enabled());
    EXPECT_EQ(f.bar->delayAudio, -1);  // the sound still played
}

TEST(TimeBar, SoundPlaysOnceAfterHalfASecondAndFollowsPauseAndThePrompt) {
    BarFixture f;
    auto* audio = f.bar->gameObject()->getComponent<AudioSource>();
    f.t.seconds(0.45);
    EXPECT_FALSE(audio->isPlaying());
    f.t.seconds(0.1);
    EXPECT_TRUE(audio->isPlaying());
    // The delay is parked at -1 once the sound has started, so it does not start a second time.
    EXPECT_EQ(f.bar->delayAudio, -1);

    GlobalVar::pausaOn = true;
    f.t.frames(1);
    EXPECT_TRUE(audio->isPaused());
    GlobalVar::pausaOn = false;
    f.t.frames(1);
    EXPECT_TRUE(audio->isPlaying());

    // killAudio turns the sound down to 0.2 and does not stop it.
    sc_GameCtrl::killAudio = true;
    f.t.frames(1);
    EXPECT_FLOAT_EQ(audio->volume(), 0.2f);
}

TEST(BonusAdd, MovesUpToTwentyUnitsIntoTheBarAndAnswersWithItsSound) {
    // Each row gives the pool and the bar before the tap, then what both must hold after it. The
    // amount moved is the smallest of the pool, 20 and the room left in the bar: with 15 in the
    // pool and 90 units it is 10, leaving 5 and 100.
    struct Case {
        int pool, units;
        bool paused, over;
        int poolAfter, unitsAfter;
        bool sound;
    };
    const Case cases[] = {
        {15, 90, false, false, 5, 100, true},    // only what fits
        {30, 40, false, false, 10, 60, true},    // at most 20
        {0, 50, false, false, 0, 50, false},     // empty pool: nothing, silent
        {12, 100, false, false, 12, 100, true},  // full bar: nothing moves, the sound plays
        {30, 40, true, false, 30, 40, false},    // paused
        {30, 40, false, true, 30, 40, false},    // game over
    };
    for (const Case& c : cases) {
        BarFixture f;
        f.t.frames(1);
        // The row's values are written after the first frame, once the components have started.
        // The bar is halted, so only the tap can change its units.
        sc_GameCtrl::timeBonus = c.pool;
        f.bar->atualTime = c.units;
        GlobalVar::pausaOn = c.paused;
        sc_GameCtrl::gameOver = c.over;
        f.t.tap("BtBonus");
        f.t.frames(1);
        EXPECT_EQ(sc_GameCtrl::timeBonus, c.poolAfter) << c.pool << "/" << c.units;
        EXPECT_EQ(f.bar->atualTime, c.unitsAfter) << c.pool << "/" << c.units;
        EXPECT_EQ(f.bonus->getComponent<AudioSource>()->isPlaying(), c.sound) << c.pool << "/" << c.units;
    }
}

namespace {

struct StarsFixture {
    TestWorld t;
    sc_StarsBonus* stars = nullptr;
    UiImage* image = nullptr;
    StarsFixture() {
        World::BuildScope build(t.world);
        GameObject* o = emergency::addStarsBonus(t.world, nullptr);
        stars = o->getComponent<sc_StarsBonus>();
        image = o->getComponent<UiImage>();
    }
};

}  // namespace

TEST(StarsBonus, OneRequestPlaysTheEightFramesThenHides) {
    StarsFixture f;
    f.t.frames(2);
    EXPECT_EQ(sc_StarsBonus::frame, -1);
    EXPECT_FALSE(f.image->enabled());

    // Writing 0 to the static frame is the whole request; the component picks it up in its next
    // update.
    sc_StarsBonus::frame = 0;
    f.t.frames(1, 0.02f);
    EXPECT_EQ(sc_StarsBonus::frame, 1);
    EXPECT_TRUE(f.image->enabled());
    EXPECT_EQ(f.image->sprite, f.stars->sprite[1]);
    EXPECT_TRUE(f.stars->getComponent<AudioSource>()->isPlaying());
    for (int k = 2; k <= 8; ++k) {
        // Five frames of 0.02 s make 0.1 s, the time each picture stays up.
        f.t.frames(5, 0.02f);
        EXPECT_EQ(sc_StarsBonus::frame, k);
        EXPECT_EQ(f.image->sprite, f.stars->sprite[static_cast<size_t>(k)]);
        EXPECT_TRUE(f.image->enabled());
    }
    f.t.frames(5, 0.02f);
    EXPECT_FALSE(f.image->enabled());
    // The counter rests at 8 after the run, not at -1, so both values mean idle and only a new 0
    // starts the stars again.
    EXPECT_EQ(sc_StarsBonus::frame, 8);
    f.t.seconds(1);
    EXPECT_EQ(sc_StarsBonus::frame, 8);
    EXPECT_FALSE(f.stars->isInvoking());
}

TEST(StarsBonus, ARequestDuringTheAnimationStartsItAgainAtNormalSpeed) {
    StarsFixture f;
    sc_StarsBonus::frame = 0;
    f.t.frames(15, 0.02f);  // 0.3 s in
    sc_StarsBonus::frame = 0;
    f.t.frames(1, 0.02f);
    EXPECT_EQ(sc_StarsBonus::frame, 1);
    f.t.frames(5, 0.02f);
    // If the first run's repeating step were still alive beside the new one, the counter would
    // move twice in 0.1 s and be past 2 here.
    EXPECT_EQ(sc_StarsBonus::frame, 2);
}

TEST(Fantasma, GrowsForTwoSecondsFliesTowardsTheViewerThenFadesAndGoes) {
    BarFixture f("pref_Ambulancia(Clone)");
    f.body->transform().setPosition(Vec3(8, 0, 8));
    f.bar->atualTime = 1;
    f.runOut();
    GameObject* ghost = f.t.world.find(std::string(emergency::kFantasma) + "(Clone)");
    ASSERT_NE(ghost, nullptr);
    auto* g = ghost->getComponent<sc_Fantasma>();
    // The distance is measured just after the release, before the ghost has moved far, and serves
    // as the yardstick for the flight below.
    const float startDist = glm::length(ghost->transform().position() - g->dest);
    f.t.seconds(1);
    // The ghost grows by about 0.5 a second, so it is half size after one second and full size
    // after two.
    EXPECT_NEAR(g->size.x, 0.5f, 0.05f);
    EXPECT_EQ(ghost->transform().localScale().z, 0.0f);
    f.t.seconds(1.1);
    EXPECT_GE(g->size.x, 1.0f);
    // At 2.1 s less than a fifth of the way is left, while the ghost is still fully opaque: the
    // fade starts only after the flight.
    EXPECT_LT(glm::length(ghost->transform().position() - g->dest), startDist * 0.2f);
    EXPECT_FLOAT_EQ(g->alpha, 1.0f);
    f.t.seconds(1.45);  // 3.55 s: fading
    EXPECT_LT(g->alpha, 0.6f);
    EXPECT_NEAR(ghost->getComponent<SpriteRenderer>()->color.a, g->alpha, 1e-6);
    f.t.seconds(1.0);
    // About 4.55 s after the release the ghost has been destroyed, so `ghost` and `g` must not be
    // used any more; the check goes through the world's list.
    EXPECT_EQ(f.ghosts(), 0);
}
