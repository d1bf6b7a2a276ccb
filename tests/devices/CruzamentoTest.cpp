// The level crossing with real traffic: the test scene "TesteCruzamento" (a road whose cars
// cross the track), and a small fixture where a car stands on the track outside any collision
// area.
#include <gtest/gtest.h>

#include "content/Content.h"
#include "content/LevelCrossing.h"
#include "core/GlobalVar.h"
#include "core/sc_GameCtrl.h"
#include "devices/sc_Bloqueio.h"
#include "devices/sc_CancelaCtrl.h"
#include "devices/sc_TremCtrl.h"
#include "platform/Path.h"
#include "platform/Physics.h"
#include "platform/World.h"
#include "traffic/TrafficFixture.h"
#include "traffic/sc_ChecaSinal.h"

namespace {

constexpr float kTrilhoMin = crossing::kTrilhoX - crossing::kTremLargura * 0.5f;
constexpr float kTrilhoMax = crossing::kTrilhoX + crossing::kTremLargura * 0.5f;

// The test scene entered as a Survival game would enter it.
struct Cruzamento : TestWorld {
    sc_TremCtrl* trem = nullptr;
    sc_CancelaCtrl* botao = nullptr;
    sc_Bloqueio* zona = nullptr;

    explicit Cruzamento(uint64_t seed) : TestWorld(seed) {
        registerGameContent(world);
        preparaEstadoInicial(world);
        GlobalVar::gameMode = 1;
        GlobalVar::numCidadeAtual = 5;
        world.loadSceneNow("TesteCruzamento");
        trem = world.find("Trem")->getComponent<sc_TremCtrl>();
        botao = world.find("BotaoCancela")->getComponent<sc_CancelaCtrl>();
        zona = botao->bloqueio.get();
    }
    std::vector<sc_CarroCTRL*> carros() const {
        std::vector<sc_CarroCTRL*> out;
        for (GameObject* o : world.objects())
            if (auto* c = o->getComponent<sc_CarroCTRL>(); c && !o->destroyPending()) out.push_back(c);
        return out;
    }
    static GameObject* corpo(sc_CarroCTRL* c) {
        return c->gameObject()->transform().childCount() ? c->gameObject()->transform().child(0) : nullptr;
    }
    // The car's front, along the road (world x).
    static float frente(sc_CarroCTRL* c) {
        GameObject* b = corpo(c);
        return b ? b->transform().find("PontoFrente")->transform().position().x : -1e9f;
    }
    // Runs until `done` holds, at most `limite` seconds; false when time ran out.
    template <class F>
    bool ate(F done, double limite) {
        const double fim = world.time() + limite;
        while (!done()) {
            if (world.time() > fim) return false;
            frames(1);
        }
        return true;
    }
};

TEST(CruzamentoCena, TheSceneCarriesTheCrossingPieces) {
    Cruzamento t(1);
    ASSERT_NE(t.trem, nullptr);
    ASSERT_NE(t.botao, nullptr);
    ASSERT_NE(t.zona, nullptr);
    EXPECT_EQ(t.trem->gameObject()->tag(), "Trem");
    EXPECT_EQ(t.zona->gameObject()->name(), "Bloqueio");
    // The stop zone ends well before the track, and is long enough for a car at top speed 7 to
    // stop with its signal sensor still inside: 7^2 / (2 x 17) = 1.44 units, plus the sensor.
    auto* box = t.zona->getComponent<BoxCollider>();
    const float x0 = t.zona->transform().position().x - box->size().x * 0.5f;
    const float x1 = t.zona->transform().position().x + box->size().x * 0.5f;
    EXPECT_LT(x1 + 1.0f, kTrilhoMin);
    EXPECT_GE(x1 - x0, 7.0f * 7.0f / (2.0f * 17.0f) + vehicles::kSignalSensorLength + 0.5f);
}

TEST(CruzamentoCena, LoweredBarrierHoldsTheTrafficWhileTheTrainPasses) {
    Cruzamento t(3);
    ASSERT_TRUE(t.ate([&] { return sc_CancelaCtrl::tremOn; }, 40));
    t.tap("BotaoCancela");
    t.frames(1);
    ASSERT_EQ(t.botao->status, sc_CancelaCtrl::fechado);
    ASSERT_TRUE(t.zona->status);

    // While the train runs: no crash, and a car stands in front of the lowered barrier.
    sc_CarroCTRL* parado = nullptr;
    int scoreBaixada = -1;
    while (t.trem->tremOn) {
        t.frames(1);
        ASSERT_FALSE(sc_GameCtrl::gameOver) << "crash at " << t.world.time();
        for (sc_CarroCTRL* c : t.carros())
            if (c->status == sc_CarroCTRL::Parado && t.frente(c) > 9.0f && t.frente(c) < kTrilhoMin) parado = c;
        if (scoreBaixada < 0 && t.world.time() > 38) scoreBaixada = sc_GameCtrl::score;  // the cars past it are gone
    }
    ASSERT_NE(parado, nullptr);
    const Ref<sc_CarroCTRL> retido = parado;

    // The barrier stays down after the train has gone, and the car keeps waiting.
    t.seconds(3);
    ASSERT_TRUE(retido);
    EXPECT_EQ(retido->status, sc_CarroCTRL::Parado);
    EXPECT_EQ(t.botao->status, sc_CancelaCtrl::fechado);
    EXPECT_EQ(sc_GameCtrl::score, scoreBaixada);  // nothing got through meanwhile

    // Raised, the queue drives off and scores.
    t.tap("BotaoCancela");
    t.frames(2);
    EXPECT_FALSE(t.zona->status);
    EXPECT_NE(retido->status, sc_CarroCTRL::Parado);
    EXPECT_TRUE(t.ate([&] { return !retido; }, 20));
    EXPECT_GT(sc_GameCtrl::score, scoreBaixada);
    EXPECT_FALSE(sc_GameCtrl::gameOver);
}

TEST(CruzamentoCena, BarrierLeftUpLetsTheTrainWreckACarOnTheTrack) {
    Cruzamento t(3);
    ASSERT_TRUE(t.ate([&] { return sc_GameCtrl::gameOver; }, 200));
    EXPECT_TRUE(t.trem->tremOn);  // the train was running when the game ended
    sc_CarroCTRL* batido = nullptr;
    for (sc_CarroCTRL* c : t.carros())
        if (c->colisao) batido = c;
    ASSERT_NE(batido, nullptr);
    EXPECT_FALSE(batido->areaDeColisao);  // no junction: the train alone wrecks it
    const float x = Cruzamento::corpo(batido)->transform().position().x;
    EXPECT_GT(x, kTrilhoMin - 3.0f);
    EXPECT_LT(x, kTrilhoMax + 3.0f);
    // The train rolls to a stop, and no new run starts.
    t.seconds(8);
    EXPECT_FALSE(t.trem->tremOn);
    EXPECT_FLOAT_EQ(t.trem->tremSpeed, 0.0f);
    EXPECT_FALSE(sc_CancelaCtrl::tremOn);
    const Vec3 parado = t.trem->transform().position();
    t.seconds(60);
    EXPECT_EQ(t.trem->transform().position(), parado);
}

// A car of street 0 stopped on the track by a closed stop zone, far from any collision area.
TEST(CruzamentoFixture, ACarStandingOnTheTrackIsWreckedByTheTrain) {
    for (bool baixada : {false, true}) {
        SCOPED_TRACE(baixada ? "crossing barrier lowered" : "crossing barrier raised");
        TrafficFixture t(5, 1);
        sc_TremCtrl* trem;
        crossing::Barrier b;
        sc_CarroCTRL* carro;
        {
            World::BuildScope build(t.world);
            trem = crossing::buildRailway(t.world);
            crossing::BarrierLayout l;
            l.botao = Vec3(8, 0, -5);
            l.poste = Vec3(14, 0, -3);
            l.bloqueioCentro = Vec3(0, 1, 30);  // not on this car's road
            b = crossing::buildBarrier(t.world, l);
            Path* p = t.path("Rua", Vec3(0, 0, 0), Vec3(40, 0, 0));
            t.stopZone(Vec3(19.5f, 1, 0), Vec3(5, 2, 5), true);
            carro = t.vehicle(p, 0, 0, 0.3f);
        }
        t.frames(1);
        trem->tremDelay = 0.01f;
        t.seconds(2);
        ASSERT_TRUE(trem->tremOn);
        if (baixada) {
            t.tap(b.botao->name());
            t.frames(1);
            ASSERT_EQ(b.ctrl->status, sc_CancelaCtrl::fechado);
        }
        EXPECT_EQ(carro->status, sc_CarroCTRL::Parado);  // waiting on the track
        const double limite = t.world.time() + 12;
        while (!sc_GameCtrl::gameOver && t.world.time() < limite) t.frames(1);
        ASSERT_TRUE(sc_GameCtrl::gameOver);
        EXPECT_TRUE(carro->colisao);
        EXPECT_FALSE(carro->areaDeColisao);
        const float x = TrafficFixture::body(carro)->transform().position().x;
        EXPECT_GT(x, kTrilhoMin - 2.0f);
        EXPECT_LT(x, kTrilhoMax + 2.0f);
    }
}

}  // namespace
