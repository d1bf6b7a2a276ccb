// The level-crossing barrier: button states and tap rules, bell and warning lamps following the
// train flag, pause and game over, and the frame-counted arm movement.
#include <gtest/gtest.h>

#include <cmath>

#include "content/LevelCrossing.h"
#include "core/GlobalVar.h"
#include "core/sc_GameCtrl.h"
#include "core/sc_PauseCtrl.h"
#include "devices/sc_Bloqueio.h"
#include "devices/sc_Cancela.h"
#include "devices/sc_CancelaCtrl.h"
#include "platform/Audio.h"
#include "platform/Render.h"
#include "platform/World.h"
#include "support/TestWorld.h"

namespace {

// One barrier standing alone; the test plays the train by writing the flag.
struct Barreira : TestWorld {
    crossing::Barrier b;
    sc_Bloqueio* zona = nullptr;
    AudioSource* sino = nullptr;
    AudioSource* arrancada = nullptr;

    Barreira() {
        sc_CancelaCtrl::tremOn = true;  // left over from an earlier scene: the button clears it
        {
            World::BuildScope build(world);
            crossing::BarrierLayout l;
            l.botao = Vec3(10, 0, 4);
            l.poste = Vec3(14, 0, 3);
            l.bloqueioCentro = Vec3(12, 1, 1.5f);
            l.sino = Vec3(14, 0, 4);
            b = crossing::buildBarrier(world, l);
        }
        zona = b.botao->transform().find("Bloqueio")->getComponent<sc_Bloqueio>();
        sino = b.ctrl->sinoCancela.get();
        arrancada = b.ctrl->audioArrancada.get();
        frames(1);
    }
    // The arm's turn about its own z axis, degrees (0 = raised, -90 = lowered).
    float anguloBraco() const {
        const Quat q = b.braco->bracoCancela->transform().localRotation();
        EXPECT_NEAR(q.x, 0.0f, 1e-5f);
        EXPECT_NEAR(q.y, 0.0f, 1e-5f);
        return 2.0f * std::atan2(q.z, q.w) * 180.0f / gwmath::kPi;
    }
    Color botao() const { return b.ctrl->farolVidro->material(0).getColor("_EmissionColor"); }
    Color lampada(int i) const {
        return b.braco->farois[static_cast<size_t>(i)]->material(0).getColor("_EmissionColor");
    }
    void toca() {
        tap(b.botao->name());
        frames(1);
    }
};

TEST(Cancela, StartsRaisedGreenDarkSilentAndClearsTheTrainFlag) {
    Barreira t;
    EXPECT_FALSE(sc_CancelaCtrl::tremOn);
    EXPECT_EQ(t.b.ctrl->status, sc_CancelaCtrl::aberto);
    EXPECT_EQ(t.botao(), Color::green());
    EXPECT_EQ(t.b.ctrl->ltButton->color, Color::green());
    EXPECT_FALSE(t.zona->status);
    EXPECT_FALSE(t.b.braco->down);
    EXPECT_NEAR(t.anguloBraco(), 0.0f, 1e-4f);
    EXPECT_EQ(t.lampada(0), Color::black());
    EXPECT_EQ(t.lampada(1), Color::black());
    EXPECT_FALSE(t.sino->isPlaying());
    EXPECT_EQ(t.b.ctrl->farolVidro.get(), t.b.botao->transform().find("Farol")->getComponent<MeshRenderer>());
    EXPECT_EQ(t.b.ctrl->bloqueio.get(), t.zona);
}

TEST(Cancela, TapRules) {
    struct Case {
        const char* name;
        bool baixada;  // lowered before the tap
        bool trem;     // a train under way at the tap
        bool pausa;
        bool baixadaDepois;
        bool somArrancada;
    };
    const Case cases[] = {
        {"raised, no train: ignored", false, false, false, false, false},
        {"raised, train: lowers", false, true, false, true, false},
        {"lowered, train: raises", true, true, false, false, true},
        {"lowered, no train: raises", true, false, false, false, true},
        {"raised, train, paused: ignored", false, true, true, false, false},
        {"lowered, paused: ignored", true, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Barreira t;
        if (c.baixada) {
            sc_CancelaCtrl::tremOn = true;
            t.toca();
            ASSERT_EQ(t.b.ctrl->status, sc_CancelaCtrl::fechado);
        }
        sc_CancelaCtrl::tremOn = c.trem;
        if (c.pausa) sc_PauseCtrl::Pause(t.world);
        t.arrancada->stop();
        t.toca();
        const bool baixada = t.b.ctrl->status == sc_CancelaCtrl::fechado;
        EXPECT_EQ(baixada, c.baixadaDepois);
        EXPECT_EQ(t.zona->status, c.baixadaDepois);
        EXPECT_EQ(t.b.braco->down, c.baixadaDepois);
        EXPECT_EQ(t.botao(), c.baixadaDepois ? Color::red() : Color::green());
        EXPECT_EQ(t.b.ctrl->ltButton->color, c.baixadaDepois ? Color::red() : Color::green());
        EXPECT_EQ(t.arrancada->isPlaying() || t.arrancada->isPaused(), c.somArrancada);
    }
}

TEST(Cancela, StaysLoweredAfterTheTrainHasGone) {
    Barreira t;
    sc_CancelaCtrl::tremOn = true;
    t.toca();
    sc_CancelaCtrl::tremOn = false;
    t.seconds(5);
    EXPECT_EQ(t.b.ctrl->status, sc_CancelaCtrl::fechado);
    EXPECT_TRUE(t.zona->status);
    EXPECT_NEAR(t.anguloBraco(), -90.0f, 1e-3f);
}

TEST(Cancela, BellAndLampsFollowTheTrainFlagWhateverTheArm) {
    Barreira t;
    sc_CancelaCtrl::tremOn = true;
    t.frames(1);
    EXPECT_TRUE(t.sino->isPlaying());
    EXPECT_TRUE(t.b.braco->isFlashing);
    EXPECT_EQ(t.lampada(0), Color::red());  // lamp 0 at once
    EXPECT_EQ(t.lampada(1), Color::black());
    t.seconds(0.5);
    EXPECT_EQ(t.lampada(0), Color::black());
    EXPECT_EQ(t.lampada(1), Color::red());
    t.seconds(0.5);
    EXPECT_EQ(t.lampada(0), Color::red());
    EXPECT_EQ(t.b.ctrl->status, sc_CancelaCtrl::aberto);  // the barrier itself stayed up

    sc_CancelaCtrl::tremOn = false;
    t.frames(1);
    EXPECT_FALSE(t.sino->isPlaying());
    EXPECT_EQ(t.lampada(0), Color::red());  // dark only at the next tick
    t.seconds(0.5);
    EXPECT_EQ(t.lampada(0), Color::black());
    EXPECT_EQ(t.lampada(1), Color::black());
    EXPECT_FALSE(t.b.braco->isFlashing);
    EXPECT_FALSE(t.b.braco->isInvoking());

    sc_CancelaCtrl::tremOn = true;  // the next train starts the flashing again
    t.frames(1);
    EXPECT_TRUE(t.b.braco->isFlashing);
    EXPECT_TRUE(t.sino->isPlaying());
}

TEST(Cancela, PauseHoldsSoundsAndLampsIgnoresTapsButTheArmFinishes) {
    Barreira t;
    sc_CancelaCtrl::tremOn = true;
    t.toca();  // lowering starts
    t.frames(10);
    sc_CancelaCtrl::tremOn = false;
    t.toca();  // raising: pull-away sound
    t.frames(5);
    const Color lamp0 = t.lampada(0), lamp1 = t.lampada(1);
    sc_CancelaCtrl::tremOn = true;  // a train under way while the game is paused
    sc_PauseCtrl::Pause(t.world);
    t.frames(1);
    EXPECT_TRUE(t.arrancada->isPaused());
    t.toca();  // ignored
    EXPECT_EQ(t.b.ctrl->status, sc_CancelaCtrl::aberto);
    t.frames(60);
    EXPECT_NEAR(t.anguloBraco(), 0.0f, 1e-3f);  // the arm finished raising during the pause
    EXPECT_FALSE(t.b.braco->emMovimento());
    EXPECT_EQ(t.lampada(0), lamp0);  // no flashing while paused
    EXPECT_EQ(t.lampada(1), lamp1);
    EXPECT_FALSE(t.sino->isPlaying());

    sc_PauseCtrl::UnPause(t.world);
    t.frames(1);
    EXPECT_TRUE(t.arrancada->isPlaying());  // continued, not restarted
    EXPECT_GT(t.arrancada->time(), 0.0f);
    EXPECT_TRUE(t.sino->isPlaying());
}

TEST(Cancela, PausedBellContinuesWhereItStopped) {
    Barreira t;
    sc_CancelaCtrl::tremOn = true;
    t.seconds(0.3);
    sc_PauseCtrl::Pause(t.world);
    t.frames(1);
    ASSERT_TRUE(t.sino->isPaused());
    const float cabeca = t.sino->time();
    EXPECT_GT(cabeca, 0.0f);
    t.frames(30);
    EXPECT_TRUE(t.sino->isPaused());
    EXPECT_FLOAT_EQ(t.sino->time(), cabeca);
    sc_PauseCtrl::UnPause(t.world);
    t.frames(1);
    EXPECT_TRUE(t.sino->isPlaying());
    EXPECT_GE(t.sino->time(), cabeca);
}

TEST(Cancela, GameOverSilencesTheBellAndKeepsClearingTheFlag) {
    Barreira t;
    sc_CancelaCtrl::tremOn = true;
    t.frames(1);
    ASSERT_TRUE(t.sino->isPlaying());
    sc_GameCtrl::gameOver = true;
    t.frames(1);
    EXPECT_FALSE(t.sino->isPlaying());
    EXPECT_FALSE(sc_CancelaCtrl::tremOn);
    for (int i = 0; i < 3; ++i) {
        sc_CancelaCtrl::tremOn = true;  // a train still rolling to a stop
        t.frames(1);
        EXPECT_FALSE(sc_CancelaCtrl::tremOn);
        EXPECT_FALSE(t.sino->isPlaying());
    }
    t.seconds(0.6);
    EXPECT_EQ(t.lampada(0), Color::black());
    EXPECT_EQ(t.lampada(1), Color::black());
    sc_CancelaCtrl::tremOn = true;  // raising still works after the end of the game
    t.b.ctrl->status = sc_CancelaCtrl::fechado;
    t.toca();
    EXPECT_EQ(t.b.ctrl->status, sc_CancelaCtrl::aberto);
}

TEST(Cancela, ArmTurnsNinetyDegreesInFortyFiveFramesWhateverTheTimeStep) {
    for (float dt : {1.0f / 60.0f, 1.0f / 15.0f, 0.25f}) {
        SCOPED_TRACE(dt);
        Barreira t;
        sc_CancelaCtrl::tremOn = true;
        t.tap(t.b.botao->name());
        t.frames(1, dt);  // the first step is taken in the frame of the tap
        EXPECT_NEAR(t.anguloBraco(), -2.0f, 1e-4f);
        t.frames(43, dt);
        EXPECT_NEAR(t.anguloBraco(), -88.0f, 1e-3f);
        t.frames(1, dt);
        EXPECT_NEAR(t.anguloBraco(), -90.0f, 1e-3f);
        EXPECT_FLOAT_EQ(t.b.braco->angulo, 45.0f);
        t.frames(20, dt);
        EXPECT_NEAR(t.anguloBraco(), -90.0f, 1e-3f);
        EXPECT_FALSE(t.b.braco->emMovimento());

        t.toca();
        t.frames(44, dt);
        EXPECT_NEAR(t.anguloBraco(), 0.0f, 1e-3f);
    }
}

TEST(Cancela, ReversalStopsTheEarlierMovementSoEachMovementTurnsNinetyDegrees) {
    Barreira t;
    sc_CancelaCtrl::tremOn = true;
    t.toca();      // lowering: step 1
    t.frames(19);  // 20 steps: -40 degrees
    ASSERT_NEAR(t.anguloBraco(), -40.0f, 1e-3f);
    t.toca();  // raise: the lowering ends at -90, the raising takes its first step
    EXPECT_NEAR(t.anguloBraco(), -88.0f, 1e-3f);
    EXPECT_FLOAT_EQ(t.b.braco->angulo, 1.0f);
    t.frames(22);
    t.toca();  // lower again halfway up: the raising ends at 0
    EXPECT_NEAR(t.anguloBraco(), -2.0f, 1e-3f);
    t.frames(44);
    EXPECT_NEAR(t.anguloBraco(), -90.0f, 1e-3f);
    t.frames(30);
    EXPECT_NEAR(t.anguloBraco(), -90.0f, 1e-3f);  // no leftover routine turns it further
    EXPECT_FALSE(t.b.braco->emMovimento());

    t.toca();
    t.frames(60);
    EXPECT_NEAR(t.anguloBraco(), 0.0f, 1e-3f);
}

}  // namespace
