/*
 * Starts the whole game in-process through runGreenwave, with command-line arguments and no
 * display, and judges it by exit code, error text, the stats line and the trace. The last test
 * skips the command line and builds a World itself, to look at the objects of the shared scene.
 * Game state lives in class statics that outlive a run, so both routes call resetClassState before
 * the next case can start.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/GameHooks.h"
#include "app/Runner.h"
#include "content/CityGameContent.h"
#include "content/Content.h"
#include "core/GameState.h"
#include "core/GlobalVar.h"
#include "core/LevelCatalogue.h"
#include "platform/Prefs.h"
#include "platform/Render.h"
#include "platform/World.h"
#include "platform/headless/HeadlessPlatform.h"
#include "support/Scratch.h"

namespace {

// stats stays a null JSON value unless the run returned 0 and printed something, so tests assert
// the code before they read it.
struct RunResult {
    int code;
    std::string out, err;
    nlohmann::json stats;
};

// The game's own hooks; a bare city with only the game controller stands in for any city scene
// this build does not have yet.
RunResult run(std::vector<std::string> args) {
    GameHooks hooks = gameHooks();
    hooks.registerContent = [](World& w) {
        // The real content is registered first, so that hasScene below sees it and only the gaps
        // get a bare city.
        registerGameContent(w);
        for (const char* s : {"Cidade01", "Cidade02", "Cidade03", "Cidade04"})
            if (!w.hasScene(s)) w.registerScene(s, [](World& world) { buildCityGame(world); });
    };
    std::ostringstream out, err;
    RunResult r;
    r.code = runGreenwave(args, hooks, out, err);
    r.out = out.str();
    r.err = err.str();
    // Only the first output line is parsed; without a newline find gives npos and substr takes the
    // whole text.
    if (r.code == 0 && !r.out.empty()) r.stats = nlohmann::json::parse(r.out.substr(0, r.out.find('\n')));
    // The results are already copied into r, so the statics can be cleared for the next run in
    // this process.
    resetClassState();
    return r;
}

std::string tempFile(const std::string& text) { return scratchFile("entry", text); }

TEST(ChallengeEntry, ALevelIsEnteredAsItsButtonWouldWithItsGoalAndCity) {
    struct Case {
        int level;
        const char* scene;
    };
    // One level for each of the four scenes. Level 5 belongs to city 2, which is played in
    // "Cidade01", so scene number and city number differ.
    for (const Case& c : {Case{5, "Cidade01"}, Case{13, "Cidade02"}, Case{17, "Cidade03"}, Case{22, "Cidade04"}}) {
        SCOPED_TRACE(c.level);
        const std::string prefs = tempFile("");
        const std::string trace = prefs + ".trace";
        const RunResult r = run({"--headless", "--mode", "challenge", "--level", std::to_string(c.level), "--frames",
                                 "2", "--prefs", prefs, "--stats", "--trace", trace});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.stats["scene"], c.scene);
        EXPECT_EQ(r.stats["gameWin"], false);
        // Two frames do not end a game, so there is no score to report yet.
        EXPECT_TRUE(r.stats["finalScore"].is_null());
        EXPECT_EQ(r.stats["hiScore"].size(), 6u);
        std::ifstream f(trace);
        nlohmann::json state;
        // The trace holds one JSON object per line; each "state" event overwrites the one before,
        // which leaves the last state of the run.
        for (std::string line; std::getline(f, line);)
            if (auto j = nlohmann::json::parse(line); j["ev"] == "state") state = j["GlobalVar"];
        // The expected values come from the catalogue row, so a change to the level table needs no
        // change here. The row is used without a null check: each level in the list must exist.
        const LevelRow* row = LevelCatalogue::row(c.level);
        EXPECT_EQ(state["levelNum"], c.level);
        EXPECT_EQ(state["numCidadeAtual"], row->city);
        EXPECT_EQ(state["numCarsLevel"], row->cars);
        EXPECT_EQ(state["numEmergCarsLevel"], row->emergency);
        EXPECT_EQ(state["gameMode"], 0);
        EXPECT_EQ(state["pausaOn"], true) << "the level opens on its goal sign";
    }
}

TEST(ChallengeEntry, ACityFlagCannotOverrideTheCityOfALevel) {
    // Level 5 is played in city 2, so asking for city 1 contradicts it. The run must end with code
    // 2 and a message naming both the flag and the level's own city.
    const RunResult r = run({"--headless", "--mode", "challenge", "--level", "5", "--city", "1", "--frames", "1"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("--city"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("city 2"), std::string::npos) << r.err;
}

TEST(ChallengeEntry, AnAbandonedSurvivalGameEndsInTheMenuWithNoFinalScore) {
    // The goal sign stays shut in Survival; Escape pauses, the exit button leaves for the menu.
    const std::string input = tempFile("0.5 key escape\n1.0 button BtPauseExit\n");
    // The 2 s run leaves a second after the exit button for the menu to load.
    const RunResult r = run({"--headless", "--mode", "survival", "--city", "2", "--scene", "Cidade01", "--input", input,
                             "--seconds", "2", "--stats", "--prefs", tempFile("")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.stats["scene"], "Menu01");
    EXPECT_EQ(r.stats["gameWin"], false);
    EXPECT_TRUE(r.stats["finalScore"].is_null()) << "an abandoned game has no final score";
    // The preferences start empty, so a record written on leaving would show up as a nonzero
    // entry.
    EXPECT_EQ(r.stats["hiScore"], nlohmann::json::array({0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(r.stats["hiScoreChallenger"], 0);
}

}  // namespace

namespace {

// The shipped "Cidade01" for each of the cities that share it: the lights it hides and the one
// camera left on.
TEST(ChallengeEntry, TheSharedSceneShowsEachCitysLightsAndCamera) {
    struct Case {
        int city;
        int lightButtons;
        const char* camera;
    };
    for (const Case& c : {Case{1, 2, "CameraCid01"}, Case{2, 3, "CameraCid02"}, Case{3, 3, "CameraCid03"}}) {
        SCOPED_TRACE(c.city);
        HeadlessPlatform platform("English");
        PreferenceStore prefs;
        World w(platform, prefs);
        resetClassState();
        registerGameContent(w);
        ASSERT_TRUE(w.hasScene("Cidade01"));
        preparaEstadoInicial(w);
        // Mode and city must be set before the load, because the scene chooses its lights and
        // camera by them.
        GlobalVar::gameMode = 1;
        GlobalVar::numCidadeAtual = c.city;
        w.loadSceneNow("Cidade01");
        int buttons = 0;
        // find passes over inactive objects, so a hidden button counts as missing; each comparison
        // adds 0 or 1.
        for (int k = 1; k <= 4; ++k) buttons += w.find("BotaoSemaforo0" + std::to_string(k)) != nullptr;
        EXPECT_EQ(buttons, c.lightButtons);
        EXPECT_EQ(w.find("Semaforo04") != nullptr, c.city == 3);
        EXPECT_EQ(w.find("Semaforo03") != nullptr, c.city == 2);  // city 3's south street has no light
        ASSERT_NE(w.mainCamera(), nullptr);
        EXPECT_EQ(w.mainCamera()->gameObject()->name(), c.camera);
        // mainCamera gives one camera only and would not reveal a second one left enabled, hence
        // the count over all objects.
        int enabled = 0;
        for (GameObject* o : w.objects())
            if (auto* cam = o->getComponent<Camera>(); cam && cam->enabled()) ++enabled;
        EXPECT_EQ(enabled, 1);
        resetClassState();
    }
}

}  // namespace
