// Emergency traffic in a whole city game: an emergency vehicle held at a closed light until its
// bar runs out, with and without the countdown switch; and a seeded Survival game through the
// runner whose trace shows emergency vehicles, bars, crosses and the time bonus on every street.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "app/GameHooks.h"
#include "app/Runner.h"
#include "content/Content.h"
#include "core/GameState.h"
#include "core/GlobalVar.h"
#include "core/sc_GameCtrl.h"
#include "core/sc_TimeBar.h"
#include "platform/Render.h"
#include "support/Scratch.h"
#include "support/TestWorld.h"
#include "traffic/sc_CarroCTRL.h"

namespace {

using nlohmann::json;

// Survival in Cidade01 with a light on every street (city 2).
struct Cidade : TestWorld {
    Cidade(uint64_t seed, bool timerOn) : TestWorld(seed) {
        registerGameContent(world);
        preparaEstadoInicial(world);
        GlobalVar::timerOn = timerOn;
        GlobalVar::gameMode = 1;
        GlobalVar::numCidadeAtual = 2;
        world.loadSceneNow("Cidade01");
    }
    // The first emergency vehicle of street `rua` whose countdown has started ("TimerOn" passed).
    sc_CarroCTRL* runningEmergency(int rua) const {
        for (GameObject* o : world.objects()) {
            auto* c = o->getComponent<sc_CarroCTRL>();
            if (!c || !c->emergencyCar || c->numRuaCriado != rua || o->destroyPending()) continue;
            auto* bar = o->getComponentInChildren<sc_TimeBar>(true);
            if (bar && !bar->stopTimer) return c;
        }
        return nullptr;
    }
    bool anyCrash() const {
        for (GameObject* o : world.objects())
            if (auto* c = o->getComponent<sc_CarroCTRL>(); c && c->colisao) return true;
        return false;
    }
};

struct Hold {
    Ref<sc_CarroCTRL> vehicle;
    Ref<sc_TimeBar> bar;
    double heldAt = -1;
};

// Rua01 and Rua03 are closed for good (only Rua02 flows, so nothing can crash); as soon as an
// emergency vehicle of Rua02 has started its countdown, Rua02's light closes in front of it.
Hold holdAnEmergencyVehicle(Cidade& c) {
    c.frames(6);
    c.tap("BotaoSemaforo01");
    c.tap("BotaoSemaforo02");
    Hold h;
    while (c.world.time() < 120 && !sc_GameCtrl::gameOver) {
        c.frames(1);
        if (sc_CarroCTRL* v = c.runningEmergency(1)) {
            c.tap("BotaoSemaforo03");
            h.vehicle = v;
            h.bar = v->gameObject()->getComponentInChildren<sc_TimeBar>(true);
            h.heldAt = c.world.time();
            break;
        }
    }
    return h;
}

}  // namespace

TEST(EmergencyScenario, WithTheCountdownOnAVehicleHeldAtARedLightLosesTheGameWhenItsBarRunsOut) {
    Cidade c(5, true);
    const Hold h = holdAnEmergencyVehicle(c);
    ASSERT_TRUE(h.vehicle) << "no emergency vehicle of Rua02 started its countdown";
    ASSERT_FALSE(sc_GameCtrl::gameOver);
    while (!sc_GameCtrl::gameOver && c.world.time() < h.heldAt + 40) c.frames(1);
    ASSERT_TRUE(sc_GameCtrl::gameOver);
    const double lost = c.world.time() - h.heldAt;
    EXPECT_GT(lost, 25.0);  // a full bar lasts about 30 s; a few units went before the light
    EXPECT_LT(lost, 30.5);
    ASSERT_TRUE(h.bar);
    EXPECT_EQ(h.bar->atualTime, 0);
    EXPECT_EQ(h.vehicle->status, sc_CarroCTRL::Parado);  // still at the light
    EXPECT_FALSE(c.anyCrash());
}

TEST(EmergencyScenario, WithTheCountdownOffTheSameHoldNeverEndsTheGame) {
    Cidade c(5, false);
    const Hold h = holdAnEmergencyVehicle(c);
    ASSERT_TRUE(h.vehicle) << "no emergency vehicle of Rua02 passed its timer trigger";
    c.seconds(60);
    EXPECT_FALSE(sc_GameCtrl::gameOver);
    ASSERT_TRUE(h.vehicle);
    EXPECT_EQ(h.vehicle->status, sc_CarroCTRL::Parado);
    EXPECT_EQ(h.bar->atualTime, 100);
    EXPECT_FALSE(h.bar->gameObject()->getComponent<SpriteRenderer>()->enabled());
    EXPECT_EQ(sc_GameCtrl::timeBonus, 0);
}

namespace {

std::vector<json> playTraced(const std::string& inputName, std::vector<std::string> args, json& stats) {
    const std::string d = scratchDir("emergency");
    const std::string trace = d + "/trace.jsonl";
    args.insert(args.end(), {"--headless", "--input", std::string(GW_SOURCE_DIR) + "/tests/emergency/" + inputName,
                             "--prefs", d + "/prefs.txt", "--trace", trace, "--trace-every", "60", "--stats"});
    std::ostringstream out, err;
    const int code = runGreenwave(args, gameHooks(), out, err);
    resetClassState();
    EXPECT_EQ(code, 0) << err.str();
    if (code == 0) stats = json::parse(out.str().substr(0, out.str().find('\n')));
    std::vector<json> events;
    std::ifstream t(trace);
    for (std::string line; std::getline(t, line);) events.push_back(json::parse(line));
    return events;
}

}  // namespace

TEST(EmergencyScenario, ASeededSurvivalGameShowsEmergencyTrafficOnEveryStreet) {
    json stats;
    const auto events = playTraced(
        "survival-emergency.input",
        {"--scene", "Cidade01", "--city", "3", "--mode", "survival", "--seed", "2", "--seconds", "66"}, stats);
    std::set<int> streets;
    std::set<std::string> bodies, crossesOn, crossesOff, barsRunning;
    int bonusMoved = 0, stars = 0;
    for (const json& e : events) {
        const std::string ev = e["ev"];
        if (ev == "emergency") streets.insert(e["rua"].get<int>());
        if (ev == "spawn") {
            const std::string n = e["name"];
            if (n == "pref_Ambulancia(Clone)" || n == "pref_Bombeiro(Clone)" || n == "pref_Policia(Clone)")
                bodies.insert(n);
        }
        if (ev == "cruz" && e["op"] == "blink") crossesOn.insert(e["object"]);
        if (ev == "cruz" && e["op"] == "off") crossesOff.insert(e["object"]);
        if (ev == "timebar" && e["op"] == "run") {
            barsRunning.insert(e["vehicle"]);
            EXPECT_TRUE(e["visible"].get<bool>());
        }
        if (ev == "bonus") bonusMoved += e["amount"].get<int>();
        if (ev == "sound" && e["clip"] == "star") ++stars;  // a bonus earned at a "StopTimer"
    }
    EXPECT_EQ(streets, (std::set<int>{0, 1, 2}));
    EXPECT_GE(bodies.size(), 2u);
    EXPECT_EQ(crossesOn, (std::set<std::string>{"CruzEmergencia01", "CruzEmergencia02", "CruzEmergencia03"}));
    EXPECT_TRUE(crossesOff.count("CruzEmergencia02"));  // Rua02's vehicles drove through its trigger
    EXPECT_FALSE(barsRunning.empty());
    EXPECT_GE(stars, 1);
    EXPECT_GT(bonusMoved, 0);
    EXPECT_GE(stats["emergencyScore"].get<int>(), 2);
    EXPECT_EQ(stats["gameOver"], false);
}
