// The early crash warning: it comes before every crash of two vehicles, and never for vehicles
// that pass each other by; it changes nothing in the game it watches.
#include <gtest/gtest.h>

#include <map>

#include "app/HeapCount.h"
#include "content/Content.h"
#include "core/GameState.h"
#include "core/GlobalVar.h"
#include "core/LevelCatalogue.h"
#include "core/sc_GameCtrl.h"
#include "platform/Path.h"
#include "platform/Physics.h"
#include "support/CityGame.h"
#include "support/TestWorld.h"
#include "traffic/sc_AvisoColisao.h"
#include "traffic/sc_CarroCTRL.h"

namespace {

// Two streets crossing at the origin inside one junction area; vehicles placed on them by hand.
struct Cruzamento {
    TestWorld t;
    Path* leste = nullptr;
    Path* norte = nullptr;
    sc_AvisoColisao* aviso = nullptr;

    explicit Cruzamento(Vec3 centroArea = Vec3(0.0f), Vec3 tamanhoArea = Vec3(6, 2, 6)) {
        leste = caminho("Leste", Vec3(-50, 0, 0), Vec3(50, 0, 0));
        norte = caminho("Norte", Vec3(0, 0, -50), Vec3(0, 0, 50));
        GameObject* area = t.world.createObject("AreaDeColisaoA");
        area->setTag("AreaDeColisao");
        area->transform().setPosition(centroArea);
        auto* box = area->addComponent<BoxCollider>();
        box->setTrigger(true);
        box->setSize(tamanhoArea);
        aviso = t.world.createObject("AvisoColisao")->addComponent<sc_AvisoColisao>();
    }
    Path* caminho(const std::string& nome, const Vec3& de, const Vec3& ate) {
        auto* p = t.world.createObject(nome)->addComponent<Path>();
        p->setPoints({de, ate});
        return p;
    }
    // A vehicle `segundos` away from the crossing at 5 units a second (paths are 100 long).
    sc_CarroCTRL* veiculo(Path* p, int rua, float segundos) {
        GameObject* o = t.world.createObject("pref_CarroParent(Clone)");
        auto* c = o->addComponent<sc_CarroCTRL>();
        auto* anim = o->addComponent<PathAnimator>();
        c->spline = p;
        c->numRuaCriado = rua;
        anim->passedTime = 0.5f - 5.0f * segundos / 100.0f;
        return c;
    }
    void emMovimento(std::initializer_list<sc_CarroCTRL*> carros) {
        t.frames(1);  // their Start draws a speed: set an even one
        for (sc_CarroCTRL* c : carros) c->maxSpeed = c->baseSpeed = 5.0f;
    }
    bool avisado(const sc_CarroCTRL* c) const {
        const auto& v = aviso->avisados();
        return std::find(v.begin(), v.end(), c->gameObject()) != v.end();
    }
};

TEST(AvisoColisao, TwoVehiclesDueAtTheCrossingTogetherAreWarnedAboutFromOneAndAHalfSecondsAhead) {
    Cruzamento f;
    auto& t = f.t;
    sc_CarroCTRL* a = f.veiculo(f.leste, 0, 2.5f);
    sc_CarroCTRL* b = f.veiculo(f.norte, 1, 2.5f);
    f.emMovimento({a, b});
    t.seconds(0.3);  // about 2.2 s from the crossing, some 1.75 s from touching: not yet
    EXPECT_FALSE(f.avisado(a) || f.avisado(b));
    t.seconds(0.9);  // about 1.3 s from the crossing
    EXPECT_TRUE(f.avisado(a));
    EXPECT_TRUE(f.avisado(b));
}

TEST(AvisoColisao, AVehicleStandingAtACrossingIsLookedAtAgainWhenTheAreaMoves) {
    // Nobody can meet inside the area while it lies away from the crossing; laid over the crossing,
    // the vehicle standing there and the one driving at it are due to meet inside it.
    Cruzamento f(Vec3(30, 0, 30));
    auto& t = f.t;
    sc_CarroCTRL* parado = f.veiculo(f.leste, 0, 0.0f);
    sc_CarroCTRL* vem = f.veiculo(f.norte, 1, 2.0f);
    f.emMovimento({parado, vem});
    parado->maxSpeed = parado->baseSpeed = 0;
    parado->status = sc_CarroCTRL::Parado;
    t.seconds(0.3);
    EXPECT_FALSE(f.avisado(parado) || f.avisado(vem));
    t.world.find("AreaDeColisaoA")->transform().setPosition(Vec3(0.0f));
    t.seconds(0.6);
    EXPECT_TRUE(f.avisado(parado));
    EXPECT_TRUE(f.avisado(vem));
}

// A crossing as busy as a city gets (two lines of twenty driving at it, the first ones due there
// together) is watched from its first look on without going to the heap.
TEST(AvisoColisao, ABusyCrossingIsWatchedWithoutTakingFromTheHeap) {
    if (!heapAllocationsSoFar()) GTEST_SKIP() << "this build keeps the sanitizer's allocator";
    Cruzamento f;
    f.t.frames(1);               // the warning's Start, with no vehicle out yet
    f.aviso->setEnabled(false);  // while the vehicles are set up
    std::vector<sc_CarroCTRL*> carros;
    for (int i = 0; i < 20; ++i) {
        const float s = 1.0f + 0.7f * static_cast<float>(i);
        carros.push_back(f.veiculo(f.leste, 0, s));
        carros.push_back(f.veiculo(f.norte, 1, s + 0.05f));
    }
    f.t.frames(1);  // their Start draws a speed: set an even one
    for (sc_CarroCTRL* c : carros) c->maxSpeed = c->baseSpeed = 5.0f;
    f.aviso->setEnabled(true);
    uint64_t tomadas = 0;
    for (int k = 0; k < 30; ++k) {
        const uint64_t antes = *heapAllocationsSoFar();
        f.aviso->Update();  // the first look sees them all at once
        tomadas += *heapAllocationsSoFar() - antes;
        f.t.frames(1);
    }
    EXPECT_EQ(tomadas, 0u);
    EXPECT_TRUE(f.avisado(carros[0])) << "the pairs should have been looked at closely";
}

// Whichever sides two vehicles come from, the warning comes; the look ahead's quick rejections
// of far-apart pairs must not drop a pair that meets.
TEST(AvisoColisao, VehiclesDueTogetherFromAnyTwoSidesAreWarnedAbout) {
    struct Caso {
        const char* what;
        Vec3 deA, ateA, deB, ateB;
        Vec3 centroArea{0.0f}, tamanhoArea{6, 2, 6};
    };
    const Vec3 oeste(-50, 0, 0), leste(50, 0, 0), sul(0, 0, -50), norte(0, 0, 50);
    for (const Caso& c :
         {Caso{"eastbound and northbound", oeste, leste, sul, norte},
          Caso{"westbound and southbound", leste, oeste, norte, sul},
          Caso{"eastbound and southbound", oeste, leste, norte, sul},
          Caso{"westbound and northbound", leste, oeste, sul, norte}, Caso{"head on", oeste, leste, leste, oeste},
          // The crossing in a corner of a wide junction, far from its middle.
          Caso{"in a corner of a wide area", oeste, leste, sul, norte, Vec3(14, 0, 14), Vec3(30, 2, 30)}}) {
        SCOPED_TRACE(c.what);
        Cruzamento f(c.centroArea, c.tamanhoArea);
        sc_CarroCTRL* a = f.veiculo(f.caminho("A", c.deA, c.ateA), 0, 2.5f);
        sc_CarroCTRL* b = f.veiculo(f.caminho("B", c.deB, c.ateB), 1, 2.5f);
        f.emMovimento({a, b});
        f.t.seconds(1.2);  // about 1.3 s from the crossing
        EXPECT_TRUE(f.avisado(a) && f.avisado(b));
    }
}

TEST(AvisoColisao, VehiclesThatPassEachOtherByOrShareAStreetAreNeverWarnedAbout) {
    struct Caso {
        const char* what;
        int ruaB;
        float atrasoB;  // seconds after the first that the second reaches the crossing
    };
    for (const Caso c :
         {Caso{"the second comes 1.5 s after the first", 1, 1.5f},
          Caso{"the second comes 1.5 s before the first", 1, -1.5f}, Caso{"both from the same street", 0, 0.0f}}) {
        SCOPED_TRACE(c.what);
        Cruzamento f;
        sc_CarroCTRL* a = f.veiculo(f.leste, 0, 2.0f);
        sc_CarroCTRL* b = f.veiculo(f.norte, c.ruaB, 2.0f + c.atrasoB);
        f.emMovimento({a, b});
        for (int i = 0; i < 60 * 6; ++i) {
            f.t.frames(1);
            ASSERT_FALSE(f.avisado(a) || f.avisado(b)) << "at " << f.t.world.time() << " s";
        }
    }
}

// Whole games left to themselves (every light open) in each city over several seeds: each one
// that ends in a crash of two vehicles had its crashed vehicles warned about beforehand.
TEST(AvisoColisao, EveryCrashOfTwoVehiclesIsWarnedAboutBeforeItHappens) {
    int batidas = 0;
    for (int city = 1; city <= 6; ++city)
        for (uint64_t seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE("city " + std::to_string(city) + " seed " + std::to_string(seed));
            TestWorld t(seed);
            enterSurvival(t, city);
            auto* aviso = t.world.find("AvisoColisao")->getComponent<sc_AvisoColisao>();
            std::map<GameObject*, double> primeiroAviso;
            for (int f = 0; f < 60 * 240 && !sc_GameCtrl::gameOver; ++f) {
                t.frames(1);
                for (GameObject* o : aviso->avisados()) primeiroAviso.emplace(o, t.world.time());
            }
            if (!sc_GameCtrl::gameOver || sc_GameCtrl::causaFim != sc_GameCtrl::CausaFim::Batida) continue;
            ++batidas;
            int batidos = 0;
            for (GameObject* o : t.world.objects()) {
                auto* c = o->getComponent<sc_CarroCTRL>();
                if (!c || !c->colisao) continue;
                ++batidos;
                auto it = primeiroAviso.find(o);
                ASSERT_NE(it, primeiroAviso.end()) << "a vehicle crashed without a warning";
                EXPECT_GE(t.world.time() - it->second, 0.5) << "warned too late to act on";
            }
            EXPECT_GE(batidos, 1);
        }
    EXPECT_GE(batidas, 6) << "the set should hold enough crashes to tell";
}

}  // namespace
