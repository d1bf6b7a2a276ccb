// The trace on text that is not UTF-8 and on a disk that refuses the writes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/GameHooks.h"
#include "app/Runner.h"
#include "app/TraceWriter.h"
#include "core/GameState.h"
#include "platform/World.h"
#include "support/RunGame.h"

namespace {

// Makes a fresh directory. The return converts the local array to a std::string, so the caller
// gets a copy and not a pointer into this frame.
std::string tempDir() {
    char tmpl[] = "/tmp/gwtraceXXXXXX";
    return mkdtemp(tmpl);
}

}  // namespace

TEST(TraceWriter, BytesThatAreNotUtf8AreReplacedAndTheLineStaysJson) {
    std::ostringstream out;
    // There is no game here: the trace gets a null world, and both events must be written without
    // one.
    const World* none = nullptr;
    JsonLinesTrace trace(out, none);
    // The bad bytes sit in a nested key as well as in a value, because both have to be repaired.
    // FF and FE occur nowhere in UTF-8.
    trace.event("save", {{"prefs", {{"Caf\xE9", 1}}}, {"name", "Sem\xFF\xFE"}});
    trace.event("spawn", {{"name", "Carro(Clone)"}});
    EXPECT_TRUE(trace.finish());
    std::istringstream lines(out.str());
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    const auto j = nlohmann::json::parse(line);
    EXPECT_EQ(j["ev"], "save");
    // EF BF BD is U+FFFD, the replacement character; two bad bytes give two of them.
    EXPECT_EQ(j["name"], "Sem\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_TRUE(j["prefs"].contains("Caf\xEF\xBF\xBD"));
    // The event after the damaged one must still be a line of its own, unharmed.
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(nlohmann::json::parse(line)["name"], "Carro(Clone)");
}

// On Linux /dev/full opens normally and refuses each write with "no space left". The failure
// therefore comes after the arguments were accepted, and the status is 1 rather than the 2 of a
// bad flag.
TEST(TraceWriter, AWriteErrorEndsTheRunWithStatusOneAndSaysWhy) {
    const RunResult r = run({"--headless", "--scene", "Demo", "--frames", "3", "--trace", "/dev/full"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("--trace"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

// A save with a Latin-1 key and --trace: the run goes on and every trace line is JSON.
TEST(TraceWriter, ALatin1KeyInTheSaveDoesNotStopATracedRun) {
    const std::string dir = tempDir();
    // The hex escape ends at the "v", which is no hex digit, so the key holds the single byte ED
    // followed by "vel".
    std::ofstream(dir + "/prefs.txt", std::ios::binary) << "LevelOpen=2\nN\xEDvel=3\n";
    const RunResult r =
        run({"--headless", "--mode", "survival", "--city", "1", "--scene", "Cidade01", "--seed", "9", "--seconds",
             "300", "--autoplay", "--prefs", dir + "/prefs.txt", "--trace", dir + "/t.jsonl"});
    EXPECT_EQ(r.code, 0) << r.err;
    std::ifstream in(dir + "/t.jsonl");
    int saves = 0;
    for (std::string line; std::getline(in, line);) {
        // accept() only answers yes or no, so a broken line fails with its text shown instead of
        // throwing from parse().
        ASSERT_TRUE(nlohmann::json::accept(line)) << line;
        const auto j = nlohmann::json::parse(line);
        // Adds 1 for a save event that carries the repaired key and 0 for one that lacks it.
        if (j["ev"] == "save") saves += j["prefs"].contains("N\xEF\xBF\xBDvel");
    }
    EXPECT_GT(saves, 0) << "the game's saves carry the odd key into the trace";
    std::filesystem::remove_all(dir);
}
