// Whole city games through the command-line runner, each driven by an input file of this folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/GameHooks.h"
#include "app/Runner.h"
#include "core/GameState.h"
#include "platform/Prefs.h"
#include "support/Scratch.h"

namespace {

using nlohmann::json;

struct GameRun {
    int code = -1;
    std::string err;
    json stats;
    std::vector<json> events;
    std::string prefsText;

    std::vector<json> all(const std::string& ev) const {
        std::vector<json> out;
        for (const json& e : events)
            if (e["ev"] == ev) out.push_back(e);
        return out;
    }
};

GameRun play(const std::string& inputName, std::vector<std::string> args) {
    const std::string d = scratchDir("scenario");
    const std::string prefs = d + "/prefs.txt", trace = d + "/trace.jsonl";
    args.insert(args.end(), {"--headless", "--input", std::string(GW_SOURCE_DIR) + "/tests/scenarios/" + inputName,
                             "--prefs", prefs, "--trace", trace, "--trace-every", "600", "--stats"});
    std::ostringstream out, err;
    GameRun r;
    r.code = runGreenwave(args, gameHooks(), out, err);
    resetClassState();
    r.err = err.str();
    if (r.code == 0) r.stats = json::parse(out.str().substr(0, out.str().find('\n')));
    std::ifstream t(trace);
    for (std::string line; std::getline(t, line);) r.events.push_back(json::parse(line));
    std::ifstream p(prefs);
    std::stringstream ss;
    ss << p.rdbuf();
    r.prefsText = ss.str();
    return r;
}

std::vector<std::string> sceneNames(const GameRun& r) {
    std::vector<std::string> out;
    for (const json& e : r.all("scene")) out.push_back(e["name"]);
    return out;
}

TEST(CityGameScenario, ChallengeLevelOneIsWonAndLevelTwoOpensOnItsGoalSign) {
    const GameRun r =
        play("challenge-level1.input", {"--mode", "challenge", "--level", "1", "--seed", "7", "--seconds", "165"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(sceneNames(r), (std::vector<std::string>{"Cidade01", "Cidade01"})) << "level 1, then level 2";

    // The signs in order: level 1's goal sign, the win sign, level 2's goal sign.
    std::vector<std::string> signs;
    uint64_t winFrame = 0;
    for (const json& e : r.all("spawn")) {
        const std::string n = e["name"];
        if (n == "PlacaGoal(Clone)" || n == "PlacaWin(Clone)" || n == "TelaPause(Clone)") signs.push_back(n);
        if (n == "PlacaWin(Clone)") winFrame = e["f"];
    }
    EXPECT_EQ(signs, (std::vector<std::string>{"PlacaGoal(Clone)", "PlacaWin(Clone)", "PlacaGoal(Clone)"}));

    // The junctions stayed safe: no game was lost, every state before the win shows a game on.
    for (const json& s : r.all("state")) {
        if (s["f"].get<uint64_t>() >= winFrame) break;
        ASSERT_FALSE(s["sc_GameCtrl"]["gameOver"].get<bool>()) << s.dump();
    }

    // The lesson came up after the goal sign and was skipped, once: skipping it saved it as seen.
    const auto licao = r.all("lesson");
    ASSERT_EQ(licao.size(), 2u);
    EXPECT_EQ(licao[0]["step"], "close");
    EXPECT_EQ(licao[1]["step"], "skipped");
    auto saves = r.all("save");
    ASSERT_FALSE(saves.empty());
    EXPECT_EQ(saves[0]["f"], licao[1]["f"]);
    EXPECT_EQ(saves[0]["prefs"]["LessonSeen"], 1);
    saves.erase(saves.begin());

    // One save at the win, by the win sign, holding both the Challenge hi-score (50 points of cars,
    // more when emergency vehicles came through Rua02, each worth three) and level 2 unlocked: a
    // kill between two saves could keep the record and lose the unlock. Nothing is saved after.
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0]["f"], winFrame);
    const int hiChall = saves[0]["prefs"]["HiScoreChall"];
    EXPECT_GE(hiChall, 50);
    EXPECT_EQ(saves[0]["prefs"]["LevelOpen"], 2);

    // The file holds exactly the nine keys of the saved record, the lesson's and the won level's stars.
    const auto record = PreferenceStore::parse(r.prefsText, nullptr);
    ASSERT_TRUE(record) << r.prefsText;
    ASSERT_TRUE(record->count("StarsLevel1")) << r.prefsText;
    const int stars = record->at("StarsLevel1");
    EXPECT_GE(stars, 1);
    EXPECT_LE(stars, 3);
    const std::map<std::string, int> expected = {
        {"HiScoresCity0", 0}, {"HiScoresCity1", 0}, {"HiScoresCity2", 0},      {"HiScoresCity3", 0},
        {"HiScoresCity4", 0}, {"HiScoresCity5", 0}, {"HiScoreChall", hiChall}, {"LevelOpen", 2},
        {"LastCity", 1},      {"LessonSeen", 1},    {"StarsLevel1", stars},
    };
    EXPECT_EQ(*record, expected);

    // Level 2 is current, waiting on its goal sign with a fresh game.
    const json last = r.all("state").back();
    EXPECT_EQ(last["GlobalVar"]["levelNum"], 2);
    EXPECT_EQ(last["GlobalVar"]["nextLevel"], 2);
    EXPECT_EQ(last["GlobalVar"]["numCarsLevel"], 0);
    EXPECT_EQ(last["GlobalVar"]["numEmergCarsLevel"], 10);
    EXPECT_EQ(last["GlobalVar"]["numCidadeAtual"], 1);
    EXPECT_EQ(last["GlobalVar"]["pausaOn"], true);
    EXPECT_EQ(last["sc_GameCtrl"]["score"], 0);
    EXPECT_EQ(last["sc_GameCtrl"]["gameOver"], false);
    EXPECT_EQ(r.stats["scene"], "Cidade01");
    EXPECT_EQ(r.stats["hiScoreChallenger"], hiChall);
    EXPECT_EQ(r.stats["gameWin"], false) << "the stats describe level 2's game";
}

TEST(CityGameScenario, ASurvivalGameEndsInACrashItsHiScoreIsSavedAndAPressReturnsToTheMenu) {
    const GameRun r = play("survival-city1.input", {"--mode", "survival", "--city", "1", "--scene", "Cidade01",
                                                    "--seed", "3", "--seconds", "120"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto scenes = r.all("scene");
    ASSERT_EQ(sceneNames(r), (std::vector<std::string>{"Cidade01", "Menu01"}));
    for (const json& e : r.all("spawn")) EXPECT_NE(e["name"], "PlacaGoal(Clone)") << "no goal sign in Survival";

    const auto saves = r.all("save");
    ASSERT_EQ(saves.size(), 1u) << "one save at the end of the game (countdown switch on)";
    const int best = saves[0]["prefs"]["HiScoresCity0"];
    EXPECT_GT(best, 0);
    EXPECT_EQ(saves[0]["prefs"]["LevelOpen"], 1);
    EXPECT_EQ(r.stats["hiScore"][0], best);
    // The press that leaves is at least the 3 s of the game-over message after the end.
    EXPECT_GE(scenes[1]["t"].get<double>() - saves[0]["t"].get<double>(), 3.0);

    // Two cars of crossing streets met: the game ended by a crash, in the frame of its sound.
    const auto fins = r.all("gameover");
    ASSERT_EQ(fins.size(), 1u);
    EXPECT_EQ(fins[0]["cause"], "crash");
    bool batida = false;
    for (const json& e : r.all("sound")) batida = batida || (e["clip"] == "crash" && e["f"] == fins[0]["f"]);
    EXPECT_TRUE(batida);
}

}  // namespace
