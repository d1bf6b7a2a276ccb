// A player's launch through the command-line runner: the start-up screen first, and the trace
// records the adverts, the store link and the quit.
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

namespace {

// The process id in the name keeps test processes running at the same time off each other's files.
// If gtest reports no temporary directory, /tmp/ takes its place.
std::string tempPath(const std::string& name) {
    return (testing::TempDir().empty() ? std::string("/tmp/") : testing::TempDir()) + "frontend_launch_" +
           std::to_string(getpid()) + "_" + name;
}

// Each line of the trace is parsed as its own JSON value. Blank lines are skipped because parse
// throws on empty text, and a file that cannot be opened gives an empty list.
std::vector<nlohmann::json> readTrace(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::ifstream f(path);
    std::string line;
    while (std::getline(f, line))
        if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
}

}  // namespace

TEST(Launch, WithNoSceneTheGameOpensOnTheStartUpScreenAndItsTraceShowsTheWayOut) {
    const std::string input = tempPath("input.txt");
    const std::string trace = tempPath("trace.jsonl");
    const std::string prefs = tempPath("prefs.txt");
    // A save left under the same name must not colour this run, so the game starts without one.
    std::remove(prefs.c_str());
    {
        // The braces close the stream, and so flush the script to disk, before the runner opens
        // it.
        std::ofstream f(input);
        f << "# start-up, then the main menu: more games, then exit\n"
             "3.5 press\n"
             "4.0 tap PlacaMore\n"
             "6.5 tap PlacaExit\n";
    }
    resetClassState();
    std::ostringstream out, err;
    const int rc = runGreenwave({"--headless", "--input", input, "--trace", trace, "--prefs", prefs, "--lang", "pt",
                                 "--seconds", "30", "--stats"},
                                gameHooks(), out, err);
    resetClassState();
    ASSERT_EQ(rc, 0) << err.str();
    std::vector<std::string> flow;
    for (const auto& e : readTrace(trace)) {
        const std::string ev = e.value("ev", "");
        if (ev == "scene") flow.push_back("scene:" + e.value("name", ""));
        if (ev == "ad") flow.push_back("ad:" + e.value("op", ""));
        if (ev == "uri") flow.push_back("uri:" + e.value("uri", ""));
        // to_string writes six decimals, so a time such as 7.516667 is cut to "7.5". That absorbs
        // a few frames of slack, and puts the quit about one second after the tap at 6.5.
        if (ev == "quit") flow.push_back("quit@" + std::to_string(e.value("rt", 0.0)).substr(0, 3));
    }
    EXPECT_EQ(flow, (std::vector<std::string>{"ad:init", "scene:Inicio", "ad:show", "scene:Menu01",
                                              "uri:market://search?q=pub:Tarvelo", "ad:show", "quit@7.5"}));
    // Standard output has to hold a single JSON value here, or parse throws. The default of 99
    // makes a missing gameTime fail the check below.
    const auto stats = nlohmann::json::parse(out.str());
    EXPECT_LT(stats.value("gameTime", 99.0), 8.0) << "the run ends at the quit";
    std::remove(input.c_str());
    std::remove(trace.c_str());
}
