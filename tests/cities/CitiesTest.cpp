// The six cities of the campaign over their four scenes: each loads in both modes with the
// pieces its streets need, cities 1 to 3 show their own lights and camera in the shared scene,
// difficulty climbs from city to city, and the player bot keeps each city safe for three minutes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/GameHooks.h"
#include "app/Runner.h"
#include "content/Content.h"
#include "core/GameState.h"
#include "core/GlobalVar.h"
#include "core/LevelCatalogue.h"
#include "core/sc_GameCtrl.h"
#include "devices/sc_SemaforosCtrl.h"
#include "platform/Render.h"
#include "platform/World.h"
#include "support/Scratch.h"
#include "support/TestWorld.h"
#include "traffic/sc_CarCreator.h"
#include "traffic/sc_CarroCTRL.h"
#include "traffic/sc_EmegencyCarCreator.h"

namespace {

struct Cidade {
    int numero;
    const char* cena;
    const char* camera;  // the camera that shows the city
    int luzes;           // traffic lights the player has
    int cruzamentos;     // junctions (collision areas)
    int cancelas;        // level-crossing barriers
};

// City by city the player gets more to watch: more lights, more junctions, then the railway.
const Cidade kCidades[] = {
    {1, "Cidade01", "CameraCid01", 2, 2, 0}, {2, "Cidade01", "CameraCid02", 3, 2, 0},
    {3, "Cidade01", "CameraCid03", 3, 2, 0}, {4, "Cidade02", "CameraCid04", 6, 3, 0},
    {5, "Cidade03", "CameraCid05", 4, 2, 2}, {6, "Cidade04", "CameraCid06", 6, 3, 2},
};

int ativos(World& w, const std::string& prefixo, bool comControlador) {
    int n = 0;
    for (GameObject* o : w.objects())
        if (o->activeInHierarchy() && !o->destroyPending() && o->name().rfind(prefixo, 0) == 0 &&
            (!comControlador || o->getComponent<sc_SemaforosCtrl>()))
            ++n;
    return n;
}

// Enters city `c` as the menus would: Survival with the city chosen, or Challenge through the
// first level of the city.
void entra(TestWorld& t, const Cidade& c, int modo) {
    registerGameContent(t.world);
    resetClassState();
    preparaEstadoInicial(t.world);
    GlobalVar::gameMode = modo;
    if (modo == 0) {
        int nivel = 1;
        while (LevelCatalogue::row(nivel)->city != c.numero) ++nivel;
        LevelCatalogue::Objetivos(nivel);
        GlobalVar::levelNum = nivel;
    } else {
        GlobalVar::numCidadeAtual = c.numero;
    }
    ASSERT_EQ(LevelCatalogue::cenaDaCidade(GlobalVar::numCidadeAtual), c.cena);
    t.world.loadSceneNow(c.cena);
    t.frames(1);
}

TEST(Cidades, EachCityLoadsInBothModesWithItsOwnLightsAndCamera) {
    int antes = 0;  // lights plus barriers of the city before
    for (const Cidade& c : kCidades)
        for (int modo : {0, 1}) {
            SCOPED_TRACE(std::string(c.cena) + " city " + std::to_string(c.numero) +
                         (modo ? " survival" : " challenge"));
            TestWorld t;
            entra(t, c, modo);
            World& w = t.world;
            ASSERT_NE(sc_GameCtrl::doMundo(w), nullptr);
            GameObject* cc = w.find("CarCreator");
            ASSERT_NE(cc, nullptr);
            ASSERT_NE(cc->getComponent<sc_CarCreator>(), nullptr);
            ASSERT_NE(cc->getComponent<sc_EmegencyCarCreator>(), nullptr);
            EXPECT_EQ(ativos(w, "BotaoSemaforo", true), c.luzes);
            EXPECT_EQ(ativos(w, "Semaforo", false), c.luzes) << "every button has its street-side light";
            EXPECT_EQ(static_cast<int>(w.findAllWithTag("AreaDeColisao").size()), c.cruzamentos);
            EXPECT_EQ(ativos(w, "BotaoCancela", false), c.cancelas);
            // Each city asks at least as much watching as the one before.
            const int dispositivos = ativos(w, "BotaoSemaforo", true) + ativos(w, "BotaoCancela", false);
            EXPECT_GE(dispositivos, antes) << "fewer lights and barriers than the city before";
            antes = dispositivos;
            EXPECT_EQ(w.findAllWithTag("Trem").empty(), c.cancelas == 0) << "a train runs where there are barriers";
            int ligadas = 0;
            for (GameObject* o : w.objects())
                if (auto* cam = o->getComponent<Camera>(); cam && cam->enabled() && o->activeInHierarchy()) {
                    ++ligadas;
                    EXPECT_EQ(o->name(), c.camera);
                }
            EXPECT_EQ(ligadas, 1) << "one camera shows the city";
            EXPECT_EQ(GlobalVar::pausaOn, modo == 0) << "the goal sign waits in Challenge";
        }
}

struct Corrida {
    int code = -1;
    nlohmann::json stats;
};

Corrida joga(const Cidade& c, int seed) {
    const std::string d = scratchDir("cidades");
    std::vector<std::string> args = {"--headless", "--autoplay",
                                     "--scene",    c.cena,
                                     "--city",     std::to_string(c.numero),
                                     "--mode",     "survival",
                                     "--seed",     std::to_string(seed),
                                     "--seconds",  "180",
                                     "--prefs",    d + "/prefs.txt",
                                     "--stats"};
    std::ostringstream out, err;
    Corrida r;
    r.code = runGreenwave(args, gameHooks(), out, err);
    std::string linha, ultima;
    std::istringstream in(out.str());
    while (std::getline(in, linha))
        if (!linha.empty()) ultima = linha;
    r.stats = nlohmann::json::parse(ultima, nullptr, false);
    return r;
}

TEST(Cidades, ACarefulPlayerKeepsEveryCitySafeForThreeMinutes) {
    if (!gameHooks().startAutoplay) GTEST_SKIP() << "this build has no player bot";
    // The bot is a careful player, not a perfect one: it loses some games early to bad luck (an
    // emergency vehicle stuck behind a long queue). A city passes when one of three seeded games
    // runs the full three minutes with traffic flowing; a city nobody can keep safe fails all three.
    for (const Cidade& c : kCidades) {
        SCOPED_TRACE(std::string(c.cena) + " city " + std::to_string(c.numero));
        std::string tentativas;
        bool seguro = false;
        for (int seed : {7, 8, 9}) {
            const Corrida r = joga(c, seed);
            ASSERT_EQ(r.code, 0);
            ASSERT_TRUE(r.stats.contains("autoplay")) << r.stats.dump();
            const auto& jogos = r.stats["autoplay"]["games"];
            ASSERT_FALSE(jogos.empty());
            tentativas += " seed " + std::to_string(seed) + ": " + jogos[0]["seconds"].dump() + " s, score " +
                          jogos[0]["score"].dump() + ";";
            if (!jogos[0]["ended"].get<bool>() && jogos[0]["score"].get<int>() > 30) {
                seguro = true;
                break;
            }
        }
        EXPECT_TRUE(seguro) << "no game ran three minutes with traffic flowing:" << tentativas;
    }
}

// Left alone (every light open), a city gives a newcomer a few seconds to look before its first
// crash: none comes sooner than 8 s after the first vehicle, on any of a few seeds.
TEST(Cidades, AnUntouchedCityDoesNotCrashWithinEightSecondsOfItsFirstVehicle) {
    for (const Cidade& c : kCidades)
        for (uint64_t seed = 1; seed <= 5; ++seed) {
            SCOPED_TRACE("city " + std::to_string(c.numero) + " seed " + std::to_string(seed));
            TestWorld t(seed);
            registerGameContent(t.world);
            resetClassState();
            preparaEstadoInicial(t.world);
            GlobalVar::gameMode = 1;
            GlobalVar::numCidadeAtual = c.numero;
            t.world.loadSceneNow(c.cena);
            // Played until the crash, or until 8 s after the first vehicle (a crash after that
            // is in time), or 40 s without a vehicle.
            double primeiro = -1;
            while (!sc_GameCtrl::gameOver && t.world.time() < 40 && (primeiro < 0 || t.world.time() - primeiro < 8.0)) {
                t.frames(1);
                if (primeiro < 0 && sc_CarroCTRL::vehiclesCreated > 0) primeiro = t.world.time();
            }
            ASSERT_GE(primeiro, 0) << "no vehicle came";
            if (sc_GameCtrl::gameOver) {
                EXPECT_GE(t.world.time() - primeiro, 8.0);
            }
        }
}

}  // namespace
