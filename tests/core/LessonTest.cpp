// The first Challenge level's lesson, in the real first city: its steps follow the player's
// actions, it can be skipped at any step, and once seen it stays away, through the save.
#include <gtest/gtest.h>

#include "content/Content.h"
#include "core/GameState.h"
#include "core/GlobalVar.h"
#include "core/LevelCatalogue.h"
#include "core/sc_GameCtrl.h"
#include "core/sc_Licao.h"
#include "devices/sc_SemaforosCtrl.h"
#include "support/TestWorld.h"
#include "traffic/sc_CarroCTRL.h"

namespace {

using Passo = sc_Licao::Passo;

// A world with the real game content and its starting state, in the language asked for. The system
// language is set before preparaEstadoInicial and idioma again after it, so the choice holds
// whatever that call picked.
struct LessonGame : TestWorld {
    explicit LessonGame(const char* idioma = "English") {
        platform.setSystemLanguage(idioma);
        registerGameContent(world);
        preparaEstadoInicial(world);
        GlobalVar::idioma = idioma;
    }
    // A Challenge level entered as its level button does; the goal sign is closed when asked.
    void level(int n, bool closeGoal = true) {
        GlobalVar::gameMode = 0;
        LevelCatalogue::Objetivos(n);
        GlobalVar::levelNum = n;
        world.loadSceneNow(LevelCatalogue::cenaDaCidade(GlobalVar::numCidadeAtual));
        // One frame lets the goal sign appear, so that BtContinue is there to be pressed. The two
        // frames after the press let the lesson leave Espera for its first step.
        frames(1);
        if (closeGoal) {
            button("BtContinue");
            frames(2);
        }
    }
    // Looks the lesson up afresh on each call and passes over one already marked for destruction,
    // so null means it is gone or never came. Ask again after running frames rather than keep the
    // pointer.
    sc_Licao* licao() const {
        for (GameObject* o : world.objects())
            if (auto* l = o->getComponent<sc_Licao>(); l && !o->destroyPending()) return l;
        return nullptr;
    }
    std::string texto() const { return licao() && licao()->texto ? licao()->texto->text : "<none>"; }
    bool marcado() const { return licao() && licao()->marcador && licao()->marcador->activeSelf(); }
    sc_SemaforosCtrl* luz(const char* n) const { return world.find(n)->getComponent<sc_SemaforosCtrl>(); }
    // Plays until the lesson reaches the step or the time runs out.
    void ate(Passo p, double s = 60) {
        // Measured in unscaled time because the world's own time stands still while a step holds
        // the game, and a wait on that clock would never end. On a timeout it simply returns, so
        // the caller has to check the step.
        const double end = world.unscaledTime() + s;
        while (licao() && licao()->passo != p && world.unscaledTime() < end) frames(1);
    }
};

TEST(Lesson, EachStepWaitsForItsActionThenTheLastOneIsClosedWithOk) {
    LessonGame g;
    g.level(1, false);
    ASSERT_NE(g.licao(), nullptr);
    g.frames(30);
    EXPECT_EQ(g.licao()->passo, Passo::Espera) << "the goal sign comes first";
    g.button("BtContinue");
    g.frames(2);

    // Close the light: the game holds still until the player taps it.
    EXPECT_EQ(g.licao()->passo, Passo::Fechar);
    EXPECT_EQ(g.texto(), "Tap the light's button to close it:\nred stops its street.");
    EXPECT_TRUE(g.marcado());
    const double t0 = g.world.time();
    g.frames(120);
    EXPECT_EQ(g.world.time(), t0) << "no game time passes while the step waits";
    EXPECT_FALSE(GlobalVar::pausaOn) << "held, not paused: the light still takes taps";
    g.tap("BotaoSemaforo01");
    g.frames(1);
    EXPECT_EQ(g.luz("BotaoSemaforo01")->status, sc_SemaforosCtrl::fechado);
    EXPECT_EQ(g.licao()->passo, Passo::Abrir);
    // The same button opens the light again: Fechar waits for it to be closed, Abrir for it to be
    // open.
    g.tap("BotaoSemaforo01");
    g.frames(1);
    EXPECT_EQ(g.licao()->passo, Passo::Trafego);
    EXPECT_FALSE(g.marcado());
    g.frames(10);
    EXPECT_GT(g.world.time(), t0) << "the game runs again";

    // Hold two streets so that nothing meets in a junction, and wait for an emergency vehicle.
    g.tap("BotaoSemaforo01");
    g.tap("BotaoSemaforo02", 0);
    g.ate(Passo::Emergencia);
    ASSERT_EQ(g.licao()->passo, Passo::Emergencia);
    EXPECT_TRUE(g.marcado()) << "the ring follows the vehicle";
    EXPECT_FALSE(sc_GameCtrl::gameOver);
    // Its street may be held; the test lets it through by the counter its street's end writes.
    sc_GameCtrl::emergencyScore += 1;
    g.frames(1);
    EXPECT_EQ(g.licao()->passo, Passo::Barreira);
    GameObject* ok = g.licao()->btOk.get();
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->activeSelf());
    // Reaching the last step is not enough. The lesson counts as seen, in the global and in the
    // save, once OK is pressed.
    EXPECT_FALSE(GlobalVar::licaoVista);
    g.button("BtLicaoOk");
    g.frames(1);
    EXPECT_EQ(g.licao(), nullptr);
    EXPECT_TRUE(GlobalVar::licaoVista);
    EXPECT_EQ(g.prefs.getInt("LessonSeen"), 1);
    EXPECT_EQ(g.world.timeScale(), 1.0f);
}

TEST(Lesson, SkipEndsItAtAnyStepAndItIsNotShownAgain) {
    // Each step gets a new game, since a skip ends the lesson for good. The number of taps sets
    // the step: none for Fechar, one for Abrir, two for Trafego.
    for (const Passo p : {Passo::Fechar, Passo::Abrir, Passo::Trafego}) {
        SCOPED_TRACE(static_cast<int>(p));
        LessonGame g;
        g.level(1);
        if (p != Passo::Fechar) {
            g.tap("BotaoSemaforo01");
            g.frames(1);
        }
        if (p == Passo::Trafego) {
            g.tap("BotaoSemaforo01");
            g.frames(1);
        }
        ASSERT_EQ(g.licao()->passo, p);
        g.button("BtPularLicao");
        g.frames(2);
        EXPECT_EQ(g.licao(), nullptr);
        EXPECT_EQ(g.world.timeScale(), 1.0f) << "a held game runs again";
        EXPECT_EQ(g.prefs.getInt("LessonSeen"), 1);
        // Enters the level a second time and closes the goal sign, the point where the lesson
        // would begin if it were still due.
        g.level(1);
        EXPECT_EQ(g.licao(), nullptr) << "shown once";
    }
}

TEST(Lesson, ShowsOnlyOnTheFirstChallengeLevelUntilSeen) {
    struct Case {
        const char* name;
        int level;      // 0: Survival
        int savedSeen;  // -1: no key in the save
        bool shown;
    };
    const Case cases[] = {
        {"firstLevelFreshSave", 1, -1, true}, {"oldSaveWithoutTheKey", 1, -1, true},
        {"seenInTheSave", 1, 1, false},       {"secondLevel", 2, -1, false},
        {"survival", 0, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LessonGame g;
        if (std::string(c.name) == "oldSaveWithoutTheKey") {
            g.prefs.setInt("LevelOpen", 7);
            g.prefs.setInt("HiScoreChall", 120);
        }
        // The key is written only for 0 or more, so -1 leaves the save without it.
        if (c.savedSeen >= 0) g.prefs.setInt("LessonSeen", c.savedSeen);
        // The constructor has already run this once, before these keys were in the save. It runs
        // again to load what was just written.
        preparaEstadoInicial(g.world);
        if (std::string(c.name) == "oldSaveWithoutTheKey") {
            EXPECT_EQ(GlobalVar::nextLevel, 7) << "an older save loads as it did";
            EXPECT_EQ(GlobalVar::hiScoreChallenger, 120);
        }
        if (c.level > 0) {
            g.level(c.level);
        } else {
            // level() sets Challenge mode, so Survival is entered by hand; it has no goal sign to
            // close.
            GlobalVar::gameMode = 1;
            g.world.loadSceneNow("Cidade01");
            g.frames(2);
        }
        EXPECT_EQ(g.licao() != nullptr, c.shown);
        if (c.shown) {
            EXPECT_EQ(g.licao()->passo, Passo::Fechar);
        }
    }
}

TEST(Lesson, AGameLostDuringTheLessonTakesItAwayUnseen) {
    LessonGame g;
    g.level(1);
    g.tap("BotaoSemaforo01");
    g.frames(1);
    g.tap("BotaoSemaforo01");
    g.frames(1);
    ASSERT_EQ(g.licao()->passo, Passo::Trafego);
    sc_GameCtrl::Termina(g.world, sc_GameCtrl::CausaFim::Batida);
    g.frames(2);
    EXPECT_EQ(g.licao(), nullptr);
    EXPECT_FALSE(GlobalVar::licaoVista);
    // The default of -1 tells a key that was never written from a stored 0.
    EXPECT_EQ(g.prefs.getInt("LessonSeen", -1), -1);
}

TEST(Lesson, SpeaksThePlayersLanguage) {
    LessonGame g("pt");
    g.level(1);
    EXPECT_EQ(g.texto(), "Toque no botão do semáforo para fechá-lo:\no vermelho para a rua dele.");
    EXPECT_EQ(g.licao()->textoPular->text, "Pular lição");
}

}  // namespace
