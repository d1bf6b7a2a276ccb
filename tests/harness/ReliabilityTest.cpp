// Whole games through the runner: the same seed, step and input give the same trace byte for
// byte; the player bot keeps a game going and its taps show in the trace; a save that cannot
// reach the disk leaves the game running and the old save as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/GameHooks.h"
#include "app/Runner.h"
#include "core/GameState.h"
#include "support/ChildRun.h"
#include "support/Scratch.h"

namespace {

std::string tempDir() { return scratchDir("reliab"); }

std::string slurp(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

struct GameRun {
    int code = 0;
    std::string out, err, trace;
};

GameRun play(std::vector<std::string> args, const std::string& dir, const std::string& prefs) {
    const std::string trace = dir + "/trace.jsonl";
    args.insert(args.end(), {"--headless", "--trace", trace, "--trace-every", "30", "--prefs", prefs});
    std::ostringstream out, err;
    GameRun r;
    r.code = runGreenwave(args, gameHooks(), out, err);
    resetClassState();
    r.out = out.str();
    r.err = err.str();
    r.trace = slurp(trace);
    return r;
}

const std::string kScenarios = std::string(GW_SOURCE_DIR) + "/tests/scenarios/";

}  // namespace

TEST(Determinism, TheSameSeedStepAndInputGiveTheSameTraceThreeTimes) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"Survival, input file",
         {"--city", "1", "--mode", "survival", "--scene", "Cidade01", "--seed", "3", "--seconds", "70", "--input",
          kScenarios + "survival-city1.input"}},
        {"Challenge level 1, input file",
         {"--mode", "challenge", "--level", "1", "--seed", "7", "--seconds", "60", "--input",
          kScenarios + "challenge-level1.input"}},
        {"Survival in city 3, the bot, 30 fps",
         {"--city", "3", "--mode", "survival", "--scene", "Cidade01", "--seed", "11", "--fps", "30", "--seconds", "90",
          "--autoplay"}},
    };
    for (const Case& c : cases) {
        std::string first;
        for (int run = 0; run < 3; ++run) {
            // A fresh saved-progress file each time: the runs must not lean on each other.
            const std::string dir = tempDir();
            const GameRun r = play(c.args, dir, dir + "/prefs.txt");
            ASSERT_EQ(r.code, 0) << c.what << ": " << r.err;
            ASSERT_GT(r.trace.size(), 1000u) << c.what;
            if (run == 0) first = r.trace;
            else EXPECT_TRUE(r.trace == first) << c.what << ": run " << run + 1 << " differs from run 1";
            std::remove((dir + "/trace.jsonl").c_str());
            std::remove((dir + "/prefs.txt").c_str());
            rmdir(dir.c_str());
        }
    }
}

TEST(Autoplay, TheBotPlaysOnlyByTapsAndGoesBackIntoTheGameAfterItEnds) {
    const std::string dir = tempDir();
    const GameRun r = play({"--city", "2", "--mode", "survival", "--scene", "Cidade01", "--seed", "3", "--seconds",
                            "400", "--autoplay", "--stats"},
                           dir, dir + "/prefs.txt");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto stats = nlohmann::json::parse(r.out);
    const auto& games = stats["autoplay"]["games"];
    ASSERT_GE(games.size(), 2u) << "the bot should lose at least once in 400 s and start again";
    EXPECT_TRUE(games[0]["ended"].get<bool>());
    EXPECT_EQ(games[0]["mode"], "survival");
    EXPECT_GT(games[0]["score"].get<int>(), 0);
    // Every light change is a tap in the trace; the way back runs through the menu's signs.
    std::istringstream lines(r.trace);
    std::string line;
    int lightTaps = 0, signTaps = 0;
    while (std::getline(lines, line)) {
        const auto e = nlohmann::json::parse(line);
        if (e["ev"] != "input" || e["kind"] != "tap") continue;
        const std::string target = e["target"];
        if (target.rfind("BotaoSemaforo", 0) == 0) ++lightTaps;
        if (target == "PlacaPlaySurvival") ++signTaps;
        EXPECT_TRUE(e["hit"].get<bool>()) << target;
    }
    EXPECT_GT(lightTaps, 4);
    EXPECT_GE(signTaps, 1);
    std::remove((dir + "/trace.jsonl").c_str());
    std::remove((dir + "/prefs.txt").c_str());
    rmdir(dir.c_str());
}

// The data folder is read-only, or a file-size limit (ulimit -f) stops every write: the game
// goes on to the menu and into the next game, says so once on stderr, and the old file stays.
// The games are played from an input file, so that the game's end (the save) does not hang on
// how well the bot plays.
// The game runs as its own process: as an unprivileged user when the tests run as root (root
// ignores a folder's mode), and with the limit only on that process.
TEST(SaveFailure, AReadOnlyFolderOrAFileSizeLimitLeaveTheGameRunningAndTheOldSave) {
    for (const bool sizeLimit : {false, true}) {
        const std::string dir = tempDir();
        const std::string prefs = dir + "/prefs.txt";
        const std::string old = "# Green Wave saved progress\nHiScoresCity0=5\nLastCity=1\nLevelOpen=2\n";
        std::ofstream(prefs) << old;
        ChildLimits limits;
        if (sizeLimit) {
            limits.fileSizeBytes = 16;
        } else {
            chmod(dir.c_str(), geteuid() == 0 ? 0755 : 0555);  // root's folder: read-only to nobody
            limits.asNobody = true;
        }
        const ChildRun r = runGreenwaveChild(
            {"--headless", "--city", "1", "--mode", "survival", "--scene", "Cidade01", "--seed", "3", "--seconds", "80",
             "--input", std::string(GW_SOURCE_DIR) + "/tests/harness/save-failure.input", "--stats", "--prefs", prefs},
            limits);
        chmod(dir.c_str(), 0755);
        const char* what = sizeLimit ? "file-size limit" : "read-only folder";
        EXPECT_EQ(r.signal, 0) << what << ": killed by a signal";
        ASSERT_EQ(r.code, 0) << what << ": " << r.err;
        const auto stats = nlohmann::json::parse(r.out);
        EXPECT_EQ(stats["scene"], "Cidade01") << what << ": the next game should have started";
        EXPECT_FALSE(stats["gameOver"].get<bool>()) << what << ": the next game should be running";
        EXPECT_NE(r.err.find("could not save"), std::string::npos) << what << ": " << r.err;
        EXPECT_EQ(r.err.find("could not save"), r.err.rfind("could not save")) << what << ", said once: " << r.err;
        if (sizeLimit) {
            EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
        }
        EXPECT_EQ(slurp(prefs), old) << what;
        std::filesystem::remove_all(dir);
    }
}
