/*
 * Exercises the game's command line mostly from outside: a test hands run() a list of arguments
 * and judges the exit code and the text in out and err, while a few call the parsers directly.
 * What happens inside a run is read from its trace, a scratch file with one JSON object per line,
 * which the test parses once the run has ended. Traced runs get a --prefs path of their own, which
 * keeps their saved progress apart from the player's. The last test stands alone and checks the
 * heap counter.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/GameHooks.h"
#include "app/HeapCount.h"
#include "app/Runner.h"
#include "core/GameState.h"
#include "platform/Input.h"
#include "platform/World.h"
#include "support/RunGame.h"
#include "support/Scratch.h"

namespace {

// Returns the path of a file holding the text. The file outlives the call, so the tests remove it
// themselves once the run has read or written it.
std::string writeTemp(const std::string& text) { return scratchFile("input", text); }

}  // namespace

// A refusal has three parts checked for each row: status 2, a text that points at the culprit, and
// exactly one line on err.
TEST(Runner, BadFlagsAndValuesExitWithStatusTwoAndNameTheFlag) {
    // `mentions` is looked for as a substring of err, so a row may pin just the flag's name or a
    // whole phrase of the message.
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    // Some rows differ only in why they fail. "--seed=" has a value that is empty, while a
    // trailing "--frames" has none at all. 2026-02-29 has the right shape but 2026 is no leap
    // year, so the calendar must be consulted; 24/12/2026 already fails on its shape. Cidade02 in
    // challenge mode is refused for the --level that was not given.
    const Case cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--headless", "--fps", "0"}, "--fps"},
        {{"--headless", "--fps", "abc"}, "--fps"},
        {{"--headless", "--seconds", "-1"}, "--seconds"},
        {{"--headless", "--frames"}, "--frames"},
        {{"--headless", "--seed", "1x"}, "--seed"},
        {{"--headless", "--scene", "Demo", "--city", "7"}, "--city"},
        {{"--headless", "--scene", "Demo", "--mode", "arcade"}, "--mode"},
        {{"--headless", "--level", "3"}, "--level"},
        {{"--headless", "--scene", "Cidade02", "--mode", "challenge"}, "--level"},
        {{"--headless", "--scene", "NoSuchScene"}, "NoSuchScene"},
        {{"--headless", "--input", "/nonexistent/input.txt"}, "--input"},
        {{"--headless", "--screenshot", "x.png"}, "--screenshot"},
        {{"--headless", "--scene", ""}, "--scene: the value is empty"},
        {{"--headless", "--prefs", ""}, "--prefs: the value is empty"},
        {{"--headless", "--seed="}, "--seed: the value is empty"},
        {{"--headless", "--seed=x"}, "--seed"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--headless", "--bogus=1"}, "--bogus"},
        {{"--headless", "--bo\ngus"}, "--bo\\x0agus"},  // still one line
        {{"--headless", "--scene", "No\nScene"}, "No\\x0aScene"},
        {{"--headless", "--scene", "Demo", "--input", "/tmp"}, "is not a regular file"},
        {{"--headless", "--lang", "klingon"}, "--lang: 'klingon' is not a language code"},
        {{"--headless", "--daily", "2026-02-29"}, "--daily: '2026-02-29' is not a date"},
        {{"--headless", "--daily", "24/12/2026"}, "--daily: '24/12/2026' is not a date"},
    };
    for (const Case& c : cases) {
        const RunResult r = run(c.args);
        EXPECT_EQ(r.code, 2) << c.mentions;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
        // The count includes the newline that ends the message. An argument echoed raw with its
        // own newline would make it two, which is why the rows with "\n" expect the text \x0a
        // instead.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;  // one line
    }
}

// Calls the parser without starting a game. The result is an optional: empty on a refusal, with
// the reason left in `error`.
TEST(Runner, FlagEqualsValueReadsAsFlagThenValue) {
    std::string error;
    const auto joined = parseRunOptions({"--seed=3", "--scene=Demo", "--seconds=2.5", "--prefs=a=b.txt"}, error);
    ASSERT_TRUE(joined) << error;
    EXPECT_EQ(joined->seed, 3u);
    EXPECT_EQ(joined->scene, "Demo");
    // 2.5 has an exact binary value, so plain equality holds here without a tolerance.
    EXPECT_EQ(joined->seconds, 2.5);
    EXPECT_EQ(joined->prefsFile, "a=b.txt");  // only the first '=' splits
}

// Opening the trace empties its file: a trace aimed at the save (by any spelling of its path) or
// at the input file is refused before anything is written.
TEST(Runner, ATraceOnTheSaveOrTheInputIsRefusedAndBothAreKept) {
    // mkdtemp writes the final name over the X's, so the template must be a writable array and not
    // a pointer to a literal.
    char tmpl[] = "/tmp/gwtracepathXXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string prefs = dir + "/prefs.txt", input = dir + "/in.txt";
    const std::string save = "# Green Wave saved progress\nLevelOpen=5\n";
    std::ofstream(prefs) << save;
    std::ofstream(input) << "1 press\n";
    // The link's target is relative and resolves against the link's own directory, so link.txt
    // leads to the prefs.txt beside it.
    symlink("prefs.txt", (dir + "/link.txt").c_str());
    // Comparing the paths as plain text would catch only the first and the last of these; the "./"
    // spelling and the link name the same file in other words.
    for (const std::string& trace : {prefs, dir + "/./prefs.txt", dir + "/link.txt", input}) {
        const RunResult r = run(
            {"--headless", "--scene", "Demo", "--frames", "2", "--prefs", prefs, "--input", input, "--trace", trace});
        EXPECT_EQ(r.code, 2) << trace;
        EXPECT_NE(r.err.find("--trace"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // Both files are read after all four runs, so one truncation or stray write in any of them
    // shows up here.
    std::ifstream a(prefs), b(input);
    std::stringstream sa, sb;
    sa << a.rdbuf();
    sb << b.rdbuf();
    EXPECT_EQ(sa.str(), save);
    EXPECT_EQ(sb.str(), "1 press\n");
    std::filesystem::remove_all(dir);
}

TEST(Runner, HelpListsEveryFlagAndListScenesPrintsTheScenes) {
    const RunResult help = run({"--help"});
    EXPECT_EQ(help.code, 0);
    for (const RunFlag& f : runFlags()) {
        // The space after the name matters: without it "--trace" would be found inside
        // "--trace-every" and a missing row could pass.
        EXPECT_NE(help.out.find(std::string("  ") + f.name + " "), std::string::npos) << f.name;
        // Only the first 20 characters of the help text are looked for, or all of it if it is
        // shorter, so the layout of the rest is free.
        EXPECT_NE(help.out.find(std::string(f.help).substr(0, 20)), std::string::npos) << f.name;
        // Every flag that takes a value refuses to go without one, and says which flag it is.
        if (f.kind == RunFlag::Kind::Switch) continue;
        // The flag stands last, so there is no following argument that could be taken for its
        // value.
        const RunResult bare = run({"--headless", f.name});
        EXPECT_EQ(bare.code, 2) << f.name;
        EXPECT_NE(bare.err.find(std::string("flag ") + f.name + " needs a value"), std::string::npos) << bare.err;
    }
    const RunResult list = run({"--list-scenes"});
    EXPECT_EQ(list.code, 0);
    EXPECT_NE(list.out.find("Demo\n"), std::string::npos);
}

// README's flag table is the runner's own table, and each row stays a row of two cells.
TEST(Runner, ReadmeFlagTableIsTheRunnersTable) {
    // GW_SOURCE_DIR expands to a string literal, which the compiler joins with the one next to it
    // into a single path.
    std::ifstream in(GW_SOURCE_DIR "/README.md");
    ASSERT_TRUE(in) << "no README.md in " GW_SOURCE_DIR;
    std::string line, table;
    bool inside = false, closed = false;
    while (std::getline(in, line)) {
        // The opening marker is matched by its start and may carry more text, while the closing
        // one must be the whole line. `closed` takes the old value of `inside` before that is
        // cleared, so an end marker counts only after a begin marker. Neither marker goes into
        // `table`.
        if (line.rfind("<!-- flags:begin", 0) == 0) inside = true;
        else if (line == "<!-- flags:end -->") closed = inside, inside = false;
        else if (inside) table += line + "\n";
    }
    // Stops here if the markers are absent or out of order, since comparing a half-collected table
    // would give a misleading message.
    ASSERT_TRUE(closed) << "README.md lacks the <!-- flags:begin ... --> / <!-- flags:end --> lines";
    EXPECT_EQ(table, runnerFlagsMarkdown()) << "README.md's flag table is out of date: run scripts/readme-flags.sh";

    const std::string md = runnerFlagsMarkdown();
    std::istringstream rows(md);
    int n = 0;
    while (std::getline(rows, line)) {
        int cells = 0;
        // A row of two cells has three bars: before, between and after. A bar behind a backslash
        // is text inside a cell, so `--mode survival\|challenge` adds none to the count.
        for (size_t i = 0; i < line.size(); ++i)
            if (line[i] == '|' && (i == 0 || line[i - 1] != '\\')) ++cells;
        EXPECT_EQ(cells, 3) << line;
        ++n;
    }
    // One row for each flag, plus the heading and the row of dashes that a Markdown table needs.
    EXPECT_EQ(n, static_cast<int>(runFlags().size()) + 2);
    EXPECT_NE(md.find("| `--mode survival\\|challenge` |"), std::string::npos) << md;
}

// --seconds, --at and the times of an input file are read by one reader: the same texts pass.
TEST(Runner, FlagTimesAndInputFileTimesAcceptTheSameTexts) {
    // Each text is tried in both places. 1e400 is beyond the range of a double, and nan needs its
    // own check because every ordering comparison with it is false, so a test for "less than zero"
    // lets it through.
    const struct {
        const char* text;
        bool ok;
    } cases[] = {{"0", true},    {"2.5", true},    {"1e3", true}, {"-1", false}, {"nan", false},
                 {"inf", false}, {"1e400", false}, {"2s", false}, {"", false}};
    for (const auto& c : cases) {
        std::string error;
        const auto flags = parseRunOptions({"--seconds", c.text}, error);
        InputScriptError ie;
        // Builds a one-line script such as "2.5 press", so the time is the only part that varies
        // between rows.
        const auto script = parseInputScript(std::string(c.text) + " press\n", ie);
        EXPECT_EQ(flags.has_value(), c.ok) << "'" << c.text << "' " << error;
        // An empty time leaves "press" where the time goes, which is refused too.
        EXPECT_EQ(script.has_value(), c.ok) << "'" << c.text << "' " << ie.message;
    }
}

TEST(Runner, AMalformedInputFileNamesItsLine) {
    const std::string path = writeTemp("# ok\n1 tap Gate\n2 dance\n");
    const RunResult r = run({"--headless", "--scene", "Demo", "--frames", "1", "--input", path});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(path + ":3:"), std::string::npos) << r.err;
    std::remove(path.c_str());
}

TEST(Runner, StatsAndTraceOfAHeadlessRun) {
    const std::string trace = writeTemp("");
    // One tap on an object that is there, one on a name that is not, and a key press that must not
    // be counted as either.
    const std::string input = writeTemp("0.5 tap Gate\n0.6 tap Nobody\n1 key escape\n");
    const RunResult r = run({"--headless", "--scene", "Demo", "--seconds", "2", "--stats", "--trace", trace, "--input",
                             input, "--trace-every", "30", "--prefs", trace + ".prefs"});
    ASSERT_EQ(r.code, 0) << r.err;
    // Parses the whole of out, so with --stats nothing but the JSON object may be printed there;
    // any extra text makes the parser throw.
    const auto stats = nlohmann::json::parse(r.out);
    // Two seconds without --fps make 120 frames, that is 60 a second.
    EXPECT_EQ(stats["frames"], 120);
    EXPECT_EQ(stats["scene"], "Demo");
    EXPECT_NEAR(stats["gameTime"].get<double>(), 2.0, 1e-4);
    for (const char* k :
         {"wallSeconds", "framesPerWallSecond", "objectsAlive", "vehicleUpdatesPerSecond", "heapAllocationsPerFrame"})
        EXPECT_TRUE(stats.contains(k)) << k;
    // The phases of the profile share out the time of the frames: none negative, together no more
    // than the whole run.
    double phases = 0;
    ASSERT_EQ(stats["microsecondsPerFrame"].size(), static_cast<size_t>(FrameProfile::kPhases));
    for (const auto& [name, us] : stats["microsecondsPerFrame"].items()) {
        EXPECT_GE(us.get<double>(), 0.0) << name;
        phases += us.get<double>();
    }
    // The right side is the wall time of one frame in microseconds: a run of 0.6 s gives 0.6 * 1e6
    // / 120 = 5000. The extra 0.01 leaves room for rounding in the printed figures.
    EXPECT_LE(phases, stats["wallSeconds"].get<double>() * 1e6 / 120 + 0.01);

    std::ifstream f(trace);
    std::string line;
    int states = 0, taps = 0, misses = 0, scenes = 0;
    while (std::getline(f, line)) {
        const auto j = nlohmann::json::parse(line);
        ASSERT_TRUE(j.contains("f") && j.contains("t") && j.contains("rt") && j.contains("ev")) << line;
        if (j["ev"] == "state") ++states;
        if (j["ev"] == "scene") ++scenes;
        // The conditional picks which counter to increment: taps if the event reports a hit,
        // misses if not.
        if (j["ev"] == "input" && j["kind"] == "tap") (j["hit"] ? taps : misses)++;
    }
    EXPECT_EQ(states, 4);  // every 30 frames of 120
    EXPECT_EQ(scenes, 1);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(misses, 1);
    std::remove(trace.c_str());
    std::remove(input.c_str());
}

// Whole files are compared as text, so anything in the trace that varied with the wall clock or
// the scratch path would break this, as would randomness not drawn from the seed.
TEST(Runner, ASeedReplaysTheSameTrace) {
    auto traceOf = [](const std::string& seed) {
        const std::string path = writeTemp("");
        run({"--headless", "--scene", "Demo", "--frames", "300", "--seed", seed, "--trace", path, "--trace-every", "10",
             "--prefs", path + ".prefs"});
        std::ifstream f(path);
        std::stringstream ss;
        ss << f.rdbuf();
        std::remove(path.c_str());
        return ss.str();
    };
    EXPECT_EQ(traceOf("5"), traceOf("5"));
}

// The texts' language: --lang for this run over the settings page's choice, which over the
// system's; the flag leaves the saved choice as it was. Both ways into a game (the player's
// launch and a game entered directly) read it.
TEST(Runner, LangWinsForTheRunOverTheSavedLanguageAndLeavesItSaved) {
    // `idioma` is the value the trace must show in GlobalVar, which is where the chosen language
    // ends up for the running game.
    struct Case {
        const char* what;
        const char* saved;  // the save's Language line (0 the system's, 1 Portuguese, 2 English), or ""
        const char* flag;   // --lang, or ""
        const char* idioma;
    };
    // With LANGUAGE set to "de", "German" appears only when neither the flag nor the save decides.
    // A regional code such as pt_BR comes down to plain "pt".
    const Case cases[] = {
        {"neither", "", "", "German"},
        {"saved only", "Language=1\n", "", "pt"},
        {"flag only", "", "en", "English"},
        {"flag over saved Portuguese", "Language=1\n", "en", "English"},
        {"flag over saved English", "Language=2\n", "pt_BR", "pt"},
        {"flag over the saved system's", "Language=0\n", "pt", "pt"},
    };
    const char* old = std::getenv("LANGUAGE");
    // Copied at once, because setenv may invalidate the pointer that getenv returned. Later `old`
    // is only tested for null, which tells an unset variable from an empty one.
    const std::string kept = old ? old : "";
    setenv("LANGUAGE", "de", 1);  // the system's language
    for (const Case& c : cases) {
        for (bool direct : {false, true}) {
            const std::string what = std::string(c.what) + (direct ? " (entered directly)" : " (launch)");
            // With nothing saved, the prefs path names a file this test does not create, so the
            // run starts without a save.
            const std::string trace = writeTemp(""), prefs = *c.saved ? writeTemp(c.saved) : trace + ".prefs";
            std::vector<std::string> args = {"--headless",    "--frames", "2",       "--trace", trace,
                                             "--trace-every", "1",        "--prefs", prefs};
            // Naming a scene enters the game directly; without --scene the run goes through the
            // player's launch.
            if (direct) args.insert(args.end(), {"--scene", "Demo"});
            if (*c.flag) args.insert(args.end(), {"--lang", c.flag});
            const RunResult r = run(args);
            ASSERT_EQ(r.code, 0) << what << ": " << r.err;
            std::ifstream f(trace);
            std::string line, idioma;
            // Each state event overwrites the last, so the value compared is the one in force at
            // the end of the run.
            while (std::getline(f, line)) {
                const auto j = nlohmann::json::parse(line);
                if (j["ev"] == "state") idioma = j["GlobalVar"]["idioma"];
            }
            EXPECT_EQ(idioma, c.idioma) << what;
            std::ifstream p(prefs);
            std::stringstream saved;
            saved << p.rdbuf();
            // An existing save must come back byte for byte. Where there was none the run may
            // write one, but the flag's language must not appear in it.
            if (*c.saved) EXPECT_EQ(saved.str(), c.saved) << what << ": the save is left as it was";
            else EXPECT_EQ(saved.str().find("Language"), std::string::npos) << what << ": " << saved.str();
            std::remove(trace.c_str());
            std::remove(prefs.c_str());
        }
    }
    if (old) setenv("LANGUAGE", kept.c_str(), 1);
    else unsetenv("LANGUAGE");
}

TEST(HeapCount, CountsTheAllocationsOfOperatorNew) {
    const auto before = heapAllocationsSoFar();
    // The counter returns an empty optional where it cannot count, and the test is then skipped.
    if (!before) GTEST_SKIP() << "this build keeps the sanitizer's allocator";
    static std::vector<std::unique_ptr<std::string>> kept;  // kept, so that no allocation is left out
    // Each pass allocates at least twice: the string object itself and, since 100 characters do
    // not fit a string's inline buffer, its text. Three passes make six before the vector's own
    // growth, which varies between libraries, so the check is a lower bound.
    for (int i = 0; i < 3; ++i) kept.push_back(std::make_unique<std::string>(100, 'x'));
    const auto after = heapAllocationsSoFar();
    ASSERT_TRUE(after);
    EXPECT_GE(*after - *before, 6u);  // three strings and at least three vector buffers
    kept.clear();
}
