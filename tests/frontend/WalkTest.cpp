// The whole front end as a player walks it, through the command-line runner and the input file
// tests/frontend/walk-survival.txt: start-up, the main menu, Survival, the city browser, Next,
// confirm, Play; then Escape in the city, the pause screen's Exit, and back to the menu.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameHooks.h"
#include "app/Runner.h"
#include "core/GameState.h"
#include "platform/Prefs.h"

TEST(FrontEndWalk, StartUpToASurvivalGameInTheSecondCityAndBackToTheMenu) {
    const std::string dir = testing::TempDir().empty() ? std::string("/tmp/") : testing::TempDir();
    // Other checkouts may run this test on the same machine at the same time.
    const std::string own = std::to_string(getpid());
    const std::string trace = dir + "frontend_walk_trace_" + own + ".jsonl";
    const std::string prefs = dir + "frontend_walk_prefs_" + own + ".txt";
    std::remove(prefs.c_str());
    resetClassState();
    std::ostringstream out, err;
    const int rc =
        runGreenwave({"--headless", "--input", std::string(GW_SOURCE_DIR) + "/tests/frontend/walk-survival.txt",
                      "--trace", trace, "--prefs", prefs, "--lang", "en", "--seconds", "40"},
                     gameHooks(), out, err);
    resetClassState();
    ASSERT_EQ(rc, 0) << err.str();

    std::vector<std::string> flow;
    nlohmann::json lastState;
    nlohmann::json cityState;  // the state while the city game ran
    std::string scene;
    std::ifstream f(trace);
    std::string line;
    while (std::getline(f, line)) {
        const auto e = nlohmann::json::parse(line);
        const std::string ev = e.value("ev", "");
        if (ev == "scene") {
            scene = e.value("name", "");
            flow.push_back("scene:" + scene);
        }
        if (ev == "ad") flow.push_back("ad:" + e.value("op", ""));
        if (ev == "save") flow.push_back("save:LastCity=" + std::to_string(e["prefs"].value("LastCity", 0)));
        if (ev == "quit") flow.push_back("quit");
        if (ev == "state") {
            lastState = e;
            if (scene == "Cidade01") cityState = e;
        }
    }
    EXPECT_EQ(flow, (std::vector<std::string>{
                        "ad:init", "scene:Inicio",  // start-up starts the advert service
                        "ad:show", "scene:Menu01",  // the first tap after 3 s; the menu asks for an advert
                        "save:LastCity=2",          // Next, then the confirmation sign
                        "scene:Cidade01",           // Play on the Survival page: city 2 plays in Cidade01
                        "ad:show", "scene:Menu01",  // Escape, the pause screen's Exit
                        "ad:show", "quit",          // back a page, then the exit sign's advert and quit
                    }));
    ASSERT_TRUE(cityState.is_object()) << "no state written during the city game";
    EXPECT_EQ(cityState["GlobalVar"]["gameMode"], 1);
    EXPECT_EQ(cityState["GlobalVar"]["numCidadeAtual"], 2);
    EXPECT_EQ(cityState["GlobalVar"]["menuAtual"], 1) << "the menu reopens on the Survival page";
    EXPECT_EQ(lastState["GlobalVar"]["pausaOn"], false);
    EXPECT_EQ(lastState["sc_MenuCtrl"]["menuAtual"], 0);

    PreferenceStore saved(prefs);
    saved.load();
    EXPECT_EQ(saved.getInt("LastCity", 0), 2);
    EXPECT_EQ(saved.getInt("LevelOpen", 0), 1);
    std::remove(trace.c_str());
    std::remove(prefs.c_str());
}
