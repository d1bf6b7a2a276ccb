/*
 * Checks that progress survives saving, reloading, a kill in mid-save and damage on disk. Values
 * travel from the GlobalVar statics through sc_GravaDados::Grava into a PreferenceStore, and come
 * back through Le or, at start-up, preparaEstadoInicial. The statics belong to the whole process,
 * so a test has to set or reset them before it can rely on them. The last two tests work on files
 * in a scratch directory: one forks a child that keeps saving and kills it, the other runs the
 * game headless on a broken file.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "app/GameHooks.h"
#include "app/Runner.h"
#include "core/GameState.h"
#include "core/GlobalVar.h"
#include "core/sc_GravaDados.h"
#include "platform/Prefs.h"
#include "support/Scratch.h"
#include "support/TestWorld.h"

namespace {

std::string tempDir() { return scratchDir("save"); }

std::string slurp(const std::string& p) {
    std::ifstream f(p);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The kill test uses the key names and their count; the zeros are not read. A key that Grava
// starts writing for this record has to be added here too, or the size check there fails.
const std::map<std::string, int> kRecordKeys = {
    {"HiScoresCity0", 0}, {"HiScoresCity1", 0}, {"HiScoresCity2", 0}, {"HiScoresCity3", 0}, {"HiScoresCity4", 0},
    {"HiScoresCity5", 0}, {"HiScoreChall", 0},  {"LevelOpen", 0},     {"LastCity", 0},
};

// The first six arguments are cities 1 to 6, stored at indexes 0 to 5. numCidades is set along
// with them so that the count agrees with the length of hiScore.
void setRecord(int a, int b, int c, int d, int e, int f, int chall, int level, int city) {
    GlobalVar::numCidades = 6;
    GlobalVar::hiScore = {a, b, c, d, e, f};
    GlobalVar::hiScoreChallenger = chall;
    GlobalVar::nextLevel = level;
    GlobalVar::numCidadeAtual = city;
}

TEST(SavedProgress, GravaWritesExactlyTheNineKeysAndLeReadsThemBack) {
    TestWorld t;
    setRecord(10, 11, 12, 13, 14, 15, 99, 7, 2);
    int saves = 0;
    t.prefs.onSaved = [&](const PreferenceStore&) { ++saves; };
    sc_GravaDados::Grava(t.prefs);
    EXPECT_EQ(saves, 1);
    const std::map<std::string, int> expected = {
        {"HiScoresCity0", 10}, {"HiScoresCity1", 11}, {"HiScoresCity2", 12},
        {"HiScoresCity3", 13}, {"HiScoresCity4", 14}, {"HiScoresCity5", 15},
        {"HiScoreChall", 99},  {"LevelOpen", 7},      {"LastCity", 2},
    };
    EXPECT_EQ(t.prefs.values(), expected) << "city 1's hi-score lives under HiScoresCity0";

    // With the statics zeroed first, the values checked below can have come only from the store.
    setRecord(0, 0, 0, 0, 0, 0, 0, 0, 0);
    sc_GravaDados::Le(t.prefs);
    EXPECT_EQ(GlobalVar::hiScore, (std::vector<int>{10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(GlobalVar::hiScoreChallenger, 99);
    EXPECT_EQ(GlobalVar::nextLevel, 7);
    EXPECT_EQ(GlobalVar::numCidadeAtual, 2);
}

TEST(SavedProgress, StartUpTurnsMissingAndOutOfRangeValuesIntoPlayableOnes) {
    struct Case {
        const char* name;
        std::map<std::string, int> stored;
        int nextLevel, city, hiCity1, hiChall;
    };
    // Level and city are corrected separately: with LastCity 9 and LevelOpen 12 the city falls
    // back to 1 while level 12 stays. Hi-scores pass through as they are, even -4.
    const Case cases[] = {
        {"nothing stored", {}, 1, 1, 0, 0},
        {"level 0 opens level 1", {{"LevelOpen", 0}, {"LastCity", 4}}, 1, 4, 0, 0},
        {"negative level opens level 1", {{"LevelOpen", -5}}, 1, 1, 0, 0},
        {"a city outside 1..6 starts on city 1", {{"LastCity", 9}, {"LevelOpen", 12}}, 12, 1, 0, 0},
        {"hi-scores as stored", {{"HiScoresCity0", 321}, {"HiScoreChall", -4}}, 1, 1, 321, -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld t;
        for (const auto& [k, v] : c.stored) t.prefs.setInt(k, v);
        preparaEstadoInicial(t.world);
        EXPECT_EQ(GlobalVar::nextLevel, c.nextLevel);
        EXPECT_EQ(GlobalVar::numCidadeAtual, c.city);
        ASSERT_EQ(GlobalVar::hiScore.size(), 6u);
        EXPECT_EQ(GlobalVar::hiScore[0], c.hiCity1);
        EXPECT_EQ(GlobalVar::hiScoreChallenger, c.hiChall);
        EXPECT_TRUE(GlobalVar::timerOn);
        EXPECT_EQ(GlobalVar::levelNum, 1);
    }
}

// A child process saves the whole record over and over (every value of record n is n) and is
// killed at a random moment once its first save is through; the file left behind must always be
// one complete record, and never older than the last one seen.
TEST(SavedProgress, AKillDuringASaveLeavesTheOldOrTheNewCompleteRecord) {
    const std::string dir = tempDir();
    const std::string path = dir + "/prefs.txt";
    {
        PreferenceStore first(path);
        setRecord(0, 0, 0, 0, 0, 0, 0, 0, 0);
        sc_GravaDados::Grava(first);
    }
    std::mt19937 rng(20261222);
    std::uniform_int_distribution<int> delayUs(0, 3000);
    int last = 0;
    int midSave = 0;  // kills that left an unfinished temporary file: they hit a save in progress
    // A save done in place is caught within the first few kills; most rounds wait on the disk.
    constexpr int kKills = 250;
    for (int round = 0; round < kKills; ++round) {
        // The child sends one byte through this pipe once its first save has returned, so the
        // random delay starts from a known point.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const int from = last;
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(ready[0]);
            PreferenceStore store(path);
            // Numbering goes on from the last record seen: with last = 40 the child writes 41, 42
            // and so on, so a record from this round can be told by being greater than 40. The
            // upper bound just ends a child that nobody kills.
            for (int n = from + 1; n < from + 100000; ++n) {
                setRecord(n, n, n, n, n, n, n, n, n);
                sc_GravaDados::Grava(store);
                if (n == from + 1) {
                    const char c = 1;
                    (void)!write(ready[1], &c, 1);
                    close(ready[1]);
                }
            }
            // _exit skips the exit handlers and stream flushing inherited from the parent, so the
            // child can't run on into the test framework.
            _exit(0);
        }
        // With the parent's copy of the write end closed, a child that dies before its first save
        // makes the read below return 0 instead of blocking for ever.
        close(ready[1]);
        char c = 0;
        ASSERT_EQ(read(ready[0], &c, 1), 1) << "round " << round << ": the child never saved";
        close(ready[0]);
        usleep(static_cast<useconds_t>(delayUs(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        // Reaping the child also guarantees that it has stopped writing before the directory and
        // the file are read.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child was still saving when killed";

        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().filename().string().rfind(".prefs.txt.", 0) == 0) ++midSave;
        std::string error;
        const auto record = PreferenceStore::parse(slurp(path), &error);
        ASSERT_TRUE(record) << "round " << round << ": " << error;
        ASSERT_EQ(record->size(), kRecordKeys.size()) << "round " << round;
        // LevelOpen serves as the reference: if it is 57, the other eight keys must be 57 too, and
        // a single 56 means that two saves were mixed.
        const int n = record->at("LevelOpen");
        for (const auto& [key, unused] : kRecordKeys) {
            ASSERT_EQ(record->count(key), 1u) << "round " << round << ": " << key;
            ASSERT_EQ(record->at(key), n) << "round " << round << ": " << key << " mixes two records";
        }
        ASSERT_GT(n, last) << "round " << round << ": the record of the first save is gone";
        last = n;
    }
    // Most of a saving loop's time is spent inside a save; without kills landing there the test
    // would show nothing.
    EXPECT_GT(midSave, kKills / 20);
    std::filesystem::remove_all(dir);
}

TEST(SavedProgress, ADamagedFileAtStartUpKeepsItsGoodLinesSaysSoAndIsKeptAside) {
    const std::string dir = tempDir();
    const std::string path = dir + "/prefs.txt";
    // One good line, one with control bytes and text after the number, and one cut off inside its
    // key with no newline. The second escape ends after 02 because g is not a hex digit.
    const std::string damaged = "# Green Wave saved progress\nHiScoresCity0=40\nLevelOpen=1\x01\x02garbage\nLastCi";
    { std::ofstream(path, std::ios::binary) << damaged; }
    const std::string trace = dir + "/trace.jsonl";

    std::ostringstream out, err;
    testing::internal::CaptureStderr();
    const int code = runGreenwave({"--headless", "--mode", "survival", "--scene", "Menu01", "--prefs", path, "--frames",
                                   "3", "--trace", trace, "--stats"},
                                  gameHooks(), out, err);
    const std::string stderrText = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 0) << err.str();
    EXPECT_NE(stderrText.find(path), std::string::npos) << stderrText;
    EXPECT_NE(stderrText.find("damaged"), std::string::npos) << stderrText;
    EXPECT_EQ(slurp(path + ".corrupt"), damaged) << "the damaged file is kept beside, unchanged";

    // The game started from the good lines (city 1's hi-score) and defaults for the rest.
    std::istringstream lines(slurp(trace));
    nlohmann::json state;
    for (std::string line; std::getline(lines, line);) {
        auto j = nlohmann::json::parse(line);
        if (j["ev"] == "state") state = j;
    }
    ASSERT_FALSE(state.is_null());
    EXPECT_EQ(state["GlobalVar"]["hiScore"], nlohmann::json::array({40, 0, 0, 0, 0, 0}));
    // The menu says so too, in one line: a player who started the game from a desktop menu never
    // sees stderr.
    EXPECT_NE(slurp(trace).find("Your saved progress was damaged"), std::string::npos);
    EXPECT_EQ(state["GlobalVar"]["nextLevel"], 1);
    EXPECT_EQ(state["GlobalVar"]["numCidadeAtual"], 1);
    resetClassState();

    // A second damaged start keeps both damaged files.
    { std::ofstream(path, std::ios::binary) << "LevelOpen=oops\n"; }
    testing::internal::CaptureStderr();
    runGreenwave({"--headless", "--prefs", path, "--frames", "1"}, gameHooks(), out, err);
    testing::internal::GetCapturedStderr();
    resetClassState();
    // The first backup must not be overwritten; the second one gets -1 added to its name.
    EXPECT_EQ(slurp(path + ".corrupt"), damaged);
    EXPECT_EQ(slurp(path + ".corrupt-1"), "LevelOpen=oops\n");
}

}  // namespace
