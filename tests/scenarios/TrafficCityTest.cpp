/*
 * Plays seeded, headless Survival games of one city scene and checks car creation, crashes, queues
 * at closed lights, patience and repeatability. Each test builds a CityGame, taps lights by object
 * name, steps frames, then reads the live cars, the creator's lane counts and the static results
 * in sc_GameCtrl. GlobalVar is shared by the whole process and written by the CityGame
 * constructor, so a test sets its own options after building the game.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "content/Content.h"
#include "core/GameState.h"
#include "core/GlobalVar.h"
#include "core/sc_GameCtrl.h"
#include "platform/Path.h"
#include "platform/Render.h"
#include "support/TestWorld.h"
#include "traffic/sc_CarCreator.h"
#include "traffic/sc_CarroCTRL.h"

namespace {

// A Survival game of "Cidade01" entered as the menus would, headless and seeded.
struct CityGame : TestWorld {
    // Content is registered and the mode and city are set before the scene loads; the creator can
    // only be looked up afterwards. The scene is the same whichever city number is passed.
    explicit CityGame(int city = 3, uint64_t seed = 1) : TestWorld(seed) {
        registerGameContent(world);
        preparaEstadoInicial(world);
        GlobalVar::gameMode = 1;
        GlobalVar::numCidadeAtual = city;
        world.loadSceneNow("Cidade01");
        creator = world.find("CarCreator")->getComponent<sc_CarCreator>();
    }
    // Cars already marked for destruction are left out. Collect the list again after stepping,
    // since a car in it may have gone by then.
    std::vector<sc_CarroCTRL*> cars() const {
        std::vector<sc_CarroCTRL*> out;
        for (GameObject* o : world.objects())
            if (auto* c = o->getComponent<sc_CarroCTRL>(); c && !o->destroyPending()) out.push_back(c);
        return out;
    }
    // The front point sits under the car's first child, so the car must have that child with a
    // PontoFrente below it.
    static Vec3 front(sc_CarroCTRL* c) {
        return c->gameObject()->transform().child(0)->transform().find("PontoFrente")->transform().position();
    }
    sc_CarCreator* creator = nullptr;
};

// The two runs bracket the one-second mark: about 57 frames reach 0.95 s with no car, and 6 more
// reach 1.05 s.
TEST(CityScenario, EveryStreetGetsItsFirstCarAfterOneSecond) {
    CityGame g;
    g.seconds(0.95);
    EXPECT_TRUE(g.cars().empty());
    g.seconds(0.1);
    // A multiset keeps duplicates, so a second car on one street fails the comparison where a
    // plain set would hide it.
    std::multiset<int> ruas;
    for (auto* c : g.cars()) ruas.insert(c->numRuaCriado);
    EXPECT_EQ(ruas, (std::multiset<int>{0, 1, 2}));
}

TEST(CityScenario, WithTheLightsLeftAloneTrafficCrashesAndSpawningStops) {
    CityGame g;
    for (int i = 0; i < 120 * 60 && !sc_GameCtrl::gameOver; ++i) g.frames(1);
    ASSERT_TRUE(sc_GameCtrl::gameOver) << "crossing traffic met in a junction within two minutes";
    int crashed = 0;
    // A crash marks both vehicles, hence the expected sum of 2.
    for (auto* c : g.cars()) crashed += c->colisao;
    EXPECT_EQ(crashed, 2);
    EXPECT_EQ(sc_GameCtrl::causaFim, sc_GameCtrl::CausaFim::Batida);
    const int created = sc_CarroCTRL::vehiclesCreated;
    g.seconds(15.0);
    EXPECT_EQ(sc_CarroCTRL::vehiclesCreated, created) << "no vehicle after the game is over";
    // Cars in the first 0.8 of their path must have stopped; those further along are not checked.
    for (auto* c : g.cars())
        if (c->spAnim->passedTime < 0.8f) {
            EXPECT_EQ(c->status, sc_CarroCTRL::Parado);
        }
}

TEST(CityScenario, HeldLightsQueueTheirStreetsAndTheOthersScoreSafely) {
    CityGame g(2);               // a light on every street
    GlobalVar::timerOn = false;  // emergency vehicles held this long would otherwise lose the game
    g.frames(1);
    g.tap("BotaoSemaforo02");  // street 2 at the second junction
    g.tap("BotaoSemaforo03");  // street 1 at the first junction
    int maxLane = 0;
    // The taps above are only queued, and take effect from the first of these 5400 frames.
    // Checking every frame catches a car that slips past the light and drives on.
    for (int i = 0; i < 90 * 60; ++i) {
        g.frames(1);
        for (auto* c : g.cars()) {
            // Street 1 cars wait on the negative z side and street 2 cars on the positive side, so
            // the two limits mirror each other.
            const Vec3 f = CityGame::front(c);
            if (c->numRuaCriado == 1) {
                ASSERT_LT(f.z, -11.0f) << "a street 1 car passed its closed stop zone";
            }
            if (c->numRuaCriado == 2) {
                ASSERT_GT(f.z, 11.0f) << "a street 2 car passed its closed stop zone";
            }
        }
        for (const auto& lanes : g.creator->numNaFaixa) maxLane = std::max({maxLane, lanes[0], lanes[1]});
    }
    EXPECT_FALSE(sc_GameCtrl::gameOver);
    EXPECT_GT(sc_GameCtrl::score, 10);
    EXPECT_LE(maxLane, 9);
    EXPECT_GE(maxLane, 3) << "the held streets did queue";

    // Close street 0 too and let the road empty: every car that left gave its lane back, every
    // car still queued counts.
    g.tap("BotaoSemaforo01");
    // Time for the cars already past the lights to drive off, so that only the queues remain to be
    // counted.
    g.seconds(40.0);
    EXPECT_FALSE(sc_GameCtrl::gameOver);
    std::map<std::pair<int, int>, int> alive;
    // A lane without live cars reads as 0 from the map, so the comparison below also covers empty
    // lanes and fails on a count released too often or not at all.
    for (auto* c : g.cars()) ++alive[std::make_pair(c->numRuaCriado, c->numFaixa)];
    for (int r = 0; r < 3; ++r)
        for (int f = 0; f < 2; ++f)
            EXPECT_EQ(g.creator->numNaFaixa[static_cast<size_t>(r)][static_cast<size_t>(f)],
                      (alive[std::make_pair(r, f)]))
                << "street " << r << " lane " << f;
    for (auto* c : g.cars()) EXPECT_LT(c->spAnim->passedTime, 0.5f) << "only queued cars are left";
}

// Every light held: nothing crosses, nothing crashes. With the countdown on, the first queue's
// patience runs out a minute after its first car stopped (the meter over its button shows
// first); with the countdown off the game goes on.
TEST(CityScenario, AQueueHeldAtItsLightLosesPatienceOnlyWithTheCountdownOn) {
    for (const bool countdown : {true, false}) {
        CityGame g;
        GlobalVar::timerOn = countdown;
        g.frames(1);
        for (const char* b : {"BotaoSemaforo01", "BotaoSemaforo02", "BotaoSemaforo03", "BotaoSemaforo04"}) g.tap(b);
        bool meterSeen = false;
        // At most 100 seconds, well past the 80 by which the countdown run must have ended, so
        // surviving them with the countdown off means something.
        for (int i = 0; i < 100 * 60 && !sc_GameCtrl::gameOver; ++i) {
            g.frames(1);
            // The meter object merely existing proves nothing; it counts as shown when its
            // renderer is enabled.
            for (GameObject* o : g.world.objects())
                if (o->name() == "MedidorPaciencia" && o->getComponent<SpriteRenderer>()->enabled()) meterSeen = true;
        }
        const double end = g.world.time();
        if (countdown) {
            ASSERT_TRUE(sc_GameCtrl::gameOver);
            EXPECT_EQ(sc_GameCtrl::causaFim, sc_GameCtrl::CausaFim::Paciencia);
            EXPECT_GT(end, 61.0) << "the first car stops a second or more after the start";
            EXPECT_LT(end, 80.0);
            EXPECT_TRUE(meterSeen);
        } else {
            EXPECT_FALSE(sc_GameCtrl::gameOver) << "ended by " << sc_GameCtrl::chaveCausa(sc_GameCtrl::causaFim);
            EXPECT_FALSE(meterSeen);
        }
    }
}

TEST(CityScenario, TheSameSeedPlaysTheSameGame) {
    // Reduces a game to its score, the number of vehicles created and each live car's progress.
    // The game is destroyed on return, which resets the class state before the next play.
    auto play = [](uint64_t seed) {
        CityGame g(3, seed);
        g.seconds(40.0);
        std::vector<float> out{static_cast<float>(sc_GameCtrl::score),
                               static_cast<float>(sc_CarroCTRL::vehiclesCreated)};
        for (auto* c : g.cars()) out.push_back(c->spAnim->passedTime);
        return out;
    };
    const auto a = play(7);
    // Exact float equality is intended: a seed must repeat the game to the last bit, and another
    // seed must change it.
    EXPECT_EQ(a, play(7));
    EXPECT_NE(a, play(8));
}

}  // namespace
