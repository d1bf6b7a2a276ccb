// The level crossing through the command-line runner: a seeded game of the test scene where the
// first train passes a lowered barrier with the traffic held, and the second one finds the
// barrier raised and wrecks a car.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/GameHooks.h"
#include "app/Runner.h"
#include "core/GameState.h"
#include "support/Scratch.h"

namespace {

using nlohmann::json;

TEST(LevelCrossingScenario, TrainsPassTheHeldTrafficThenOneFindsTheBarrierUp) {
    const std::string d = scratchDir("crossing");
    const std::string trace = d + "/trace.jsonl";
    std::ostringstream out, err;
    const int code = runGreenwave({"--headless",
                                   "--scene",
                                   "TesteCruzamento",
                                   "--city",
                                   "5",
                                   "--mode",
                                   "survival",
                                   "--seed",
                                   "3",
                                   "--seconds",
                                   "120",
                                   "--input",
                                   std::string(GW_SOURCE_DIR) + "/tests/scenarios/level-crossing.input",
                                   "--prefs",
                                   d + "/prefs.txt",
                                   "--trace",
                                   trace,
                                   "--trace-every",
                                   "30",
                                   "--stats"},
                                  gameHooks(), out, err);
    resetClassState();
    ASSERT_EQ(code, 0) << err.str();
    const json stats = json::parse(out.str().substr(0, out.str().find('\n')));

    std::vector<double> buzinas, batidas, arrancadas, carrosCriados;
    std::vector<json> fins;
    struct Estado {
        double t;
        bool tremOn, gameOver;
        int score;
    };
    std::vector<Estado> estados;
    std::ifstream f(trace);
    for (std::string line; std::getline(f, line);) {
        const json e = json::parse(line);
        const double t = e["t"];
        if (e["ev"] == "sound" && e["clip"] == "horn") buzinas.push_back(t);
        if (e["ev"] == "sound" && e["clip"] == "crash") batidas.push_back(t);
        if (e["ev"] == "gameover") fins.push_back(e);
        if (e["ev"] == "sound" && e["clip"] == "pullaway" && e["object"] == "BotaoCancela") arrancadas.push_back(t);
        if (e["ev"] == "spawn" && e["name"] == "pref_CarroParent(Clone)") carrosCriados.push_back(t);
        if (e["ev"] == "state")
            estados.push_back(
                {t, e["sc_CancelaCtrl"]["tremOn"], e["sc_GameCtrl"]["gameOver"], e["sc_GameCtrl"]["score"]});
    }
    auto scoreEm = [&](double t) {
        int s = 0;
        for (const Estado& e : estados)
            if (e.t <= t + 1e-6) s = e.score;
        return s;
    };

    // Two trains: the first passes in about 15.2 s without a crash, the second ends the game.
    ASSERT_EQ(buzinas.size(), 2u);
    EXPECT_NEAR(buzinas[0], 29.75, 0.05);
    double fimPrimeiro = -1;
    for (const Estado& e : estados) {
        if (e.t > buzinas[0] && e.t < buzinas[1]) {
            EXPECT_FALSE(e.gameOver) << e.t;
        }
        if (e.t > buzinas[0] && fimPrimeiro < 0 && !e.tremOn) fimPrimeiro = e.t;
    }
    EXPECT_NEAR(fimPrimeiro, buzinas[0] + 91.0 / 6.0, 0.6);
    EXPECT_GE(buzinas[1] - fimPrimeiro, 25.0 - 0.6);  // the next wait counted after the run
    EXPECT_LE(buzinas[1] - fimPrimeiro, 35.0 + 0.6);

    // Held: cars kept coming while the barrier was down, none reached the end of the road once
    // the ones already past had gone, and the queue scored as soon as it was raised.
    ASSERT_EQ(arrancadas.size(), 1u);
    EXPECT_NEAR(arrancadas[0], 46.0, 0.05);
    EXPECT_GE(std::count_if(carrosCriados.begin(), carrosCriados.end(), [](double t) { return t > 30 && t < 46; }), 3);
    EXPECT_EQ(scoreEm(39.0), scoreEm(46.0));
    EXPECT_GE(scoreEm(66.0), scoreEm(46.0) + 3);

    // Left up for the second train: a car is wrecked while that train is under way.
    ASSERT_EQ(batidas.size(), 1u);
    EXPECT_GT(batidas[0], buzinas[1]);
    EXPECT_LT(batidas[0], buzinas[1] + 91.0 / 6.0);
    EXPECT_TRUE(stats["gameOver"].get<bool>());
    ASSERT_EQ(fins.size(), 1u);
    EXPECT_EQ(fins[0]["cause"], "train");
    EXPECT_DOUBLE_EQ(fins[0]["t"].get<double>(), batidas[0]) << "in the frame of the crash";
}

}  // namespace
