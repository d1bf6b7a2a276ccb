/*
 * Plays whole headless games and judges them by what they leave behind: exit code, output, save
 * file, stored replays and a trace of JSON events. A test usually plays or writes a replay, runs
 * the game again to watch it, and compares the two. The fixture gives each test its own scratch
 * folder, and the small readers pick events, signs and texts out of the trace. Seeds and input
 * times are fixed, so a change in how the game plays can move the expected scores and moments.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/GameHooks.h"
#include "app/Runner.h"
#include "core/GameState.h"
#include "core/Replay.h"
#include "support/RunGame.h"

namespace fs = std::filesystem;

namespace {

// One JSON document per line. A line that is cut short throws and fails the test, while a file
// that cannot be opened gives an empty list.
std::vector<nlohmann::json> lerTrace(const fs::path& p) {
    std::vector<nlohmann::json> out;
    std::ifstream f(p);
    for (std::string line; std::getline(f, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

// Keeps the trace's order, which the tests rely on when they index the result. The key "ev" has to
// be in each entry, because reading a missing key of a const JSON object is undefined.
std::vector<nlohmann::json> eventos(const std::vector<nlohmann::json>& trace, const std::string& ev) {
    std::vector<nlohmann::json> out;
    for (const auto& e : trace)
        if (e["ev"] == ev) out.push_back(e);
    return out;
}

// Prefs and replays live in one scratch folder, as the game stores replays in a "replays" folder
// beside the save file.
class ReplayRuns : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("gw-replay-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Returns a path in the scratch folder and writes the file only when there is text. Without
    // text an existing file keeps its content and a missing one stays missing, so the same call
    // names a file the game is to create. It makes no folders: a name under "replays/" needs that
    // folder first.
    std::string file(const std::string& name, const std::string& text = {}) {
        const fs::path p = dir_ / name;
        if (!text.empty()) std::ofstream(p) << text;
        return p.string();
    }
    fs::path dir_;
};

// City 1, seed 6, nobody touching a light: two cars meet in the junction at frame 1291.
const std::vector<std::string> kJogoPerdido = {"--headless", "--scene",  "Cidade01", "--city", "1",
                                               "--mode",     "survival", "--seed",   "6"};

// A short, well-formed replay of this version's city 1 scene.
Replay replayCurto() {
    // Holds no player input, so it is good for tests of the header and of the Watch sign rather
    // than of play.
    Replay r;
    r.version = replayVersionAtual();
    r.scene = "Cidade01";
    r.frames = 10;
    r.rng = {{1, 2, 3, 4}};
    return r;
}

}  // namespace

TEST_F(ReplayRuns, TheCrashReplayEndsInTheSameCrashAtTheSameFrameAndComesBackToTheCard) {
    struct Case {
        const char* what;
        std::string input;
        bool skipped;
    };
    // The number that opens an input line is the time of its action. The press at 28 has to fall
    // after the crash, once the card with the button is up, and the skip comes 1 later, while the
    // replay still runs.
    const Case cases[] = {
        {"watched to the end", "28 button BtReplay\n", false},
        {"skipped with the back key", "28 button BtReplay\n29 key escape\n", true},
        {"skipped with a tap", "28 button BtReplay\n29 press\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string trace = file("t.jsonl");
        std::vector<std::string> args = kJogoPerdido;
        // The list holds C strings because a braced list in a for loop needs elements of one type;
        // each turns into a std::string in the loop variable.
        for (std::string a : {"--seconds", "60", "--stats", "--trace", trace.c_str(), "--prefs"}) args.push_back(a);
        // The counts of save and replay events below hold only for a run that starts without a
        // record.
        fs::remove(dir_ / "prefs.txt");  // each case sets the city's record afresh
        args.push_back(file("prefs.txt"));
        args.push_back("--input");
        args.push_back(file("in.txt", c.input));
        const RunResult r = run(args);
        ASSERT_EQ(r.code, 0) << r.err;
        const auto t = lerTrace(trace);
        const auto fins = eventos(t, "gameover");
        // Two are expected for the skipped cases as well: a skip still has to bring the game to
        // its crash, not drop it halfway.
        ASSERT_EQ(fins.size(), 2u);  // the game, then the same game played again
        EXPECT_EQ(fins[0]["f"], fins[1]["f"]);
        EXPECT_EQ(fins[0]["cause"], fins[1]["cause"]);
        const auto replays = eventos(t, "replay");
        ASSERT_EQ(replays.size(), 3u);  // kept as the city's record, shown again, back
        EXPECT_EQ(replays[1]["op"], "crash");
        EXPECT_EQ(replays[2]["op"], "back");
        // Back on the frame before the press, with the card up again and nothing saved twice.
        EXPECT_EQ(replays[2]["f"].get<int>(), replays[1]["frames"].get<int>());
        EXPECT_EQ(eventos(t, "save").size(), 1u);
        const auto stats = nlohmann::json::parse(r.out);
        // The score belongs to seed 6 with no light touched. It is read at the end of the run, so
        // it also shows that the replay left the player's result as it was.
        EXPECT_EQ(stats["finalScore"], 3);
        EXPECT_EQ(stats["scene"], "Cidade01");
        // The slow part (10 s of game time at half speed) shows its caption; skipping cuts it short.
        int captioned = 0;
        // rfind with position 0 matches only at the start of a text, so a sign with REPLAY further
        // in does not count.
        for (const auto& ui : eventos(t, "ui"))
            for (const auto& text : ui["texts"])
                if (text["text"].get<std::string>().rfind("REPLAY", 0) == 0) ++captioned;
        if (c.skipped) {
            EXPECT_LE(captioned, 1);
        } else {
            EXPECT_GE(captioned, 9);
            EXPECT_GE(replays[2]["marked"].get<int>(), 2);  // the vehicles of the crash glowed
        }
        // Finds the two events by comparing whole JSON values, which gives their places in the
        // full trace rather than in the filtered list.
        const size_t pressLine = std::find(t.begin(), t.end(), replays[1]) - t.begin();
        const size_t backLine = std::find(t.begin(), t.end(), replays[2]) - t.begin();
        ASSERT_LT(pressLine, backLine);
        int cardsAfterBack = 0;
        // Counts from the press, not from the return, so a card put up by the replayed crash would
        // count too. Exactly one may appear: the one that comes back at the end.
        for (size_t i = pressLine; i < t.size(); ++i)
            if (t[i]["ev"] == "spawn" && t[i]["name"] == "PlacaFim(Clone)") ++cardsAfterBack;
        EXPECT_EQ(cardsAfterBack, 1);
    }
}

TEST_F(ReplayRuns, ARecordGameIsKeptBesideTheSaveAndItsReplayEndsOnTheStoredScore) {
    // The bot from the start-up screen: its games start from the menus, as a player's do.
    const std::string prefs = file("prefs.txt");
    const RunResult jogo = run({"--headless", "--autoplay", "--seed", "9", "--seconds", "300", "--prefs", prefs});
    ASSERT_EQ(jogo.code, 0) << jogo.err;
    // The replay is named after the mode and the city, and lands beside the prefs file given to
    // the run.
    const fs::path guardado = dir_ / "replays" / "survival-city1.txt";
    ASSERT_TRUE(fs::exists(guardado));
    std::ifstream f(guardado);
    std::stringstream ss;
    ss << f.rdbuf();
    std::string error;
    const auto replay = parseReplay(ss.str(), error);
    ASSERT_TRUE(replay) << error;
    EXPECT_GT(replay->clock.frame, 0u);  // begun from the menu, not at the run's first frame
    // A score of 0 would let the comparisons below pass for a replay that did nothing.
    ASSERT_GT(replay->score, 0);

    // Neither a seed nor a length is given: the replay file has to supply all that the run needs.
    // A separate prefs file shows whether watching writes a save.
    const RunResult visto =
        run({"--headless", "--replay", guardado.string(), "--stats", "--prefs", file("other-prefs.txt")});
    ASSERT_EQ(visto.code, 0) << visto.err;
    EXPECT_EQ(visto.err, "");
    const auto stats = nlohmann::json::parse(visto.out);
    EXPECT_EQ(stats["finalScore"], replay->score);
    // finalScore is what the game reached this time and recordedScore is what the file claims, so
    // both are held against the parsed replay.
    EXPECT_EQ(stats["replay"]["recordedScore"], replay->score);
    // Watching saves nothing: the other save file is never written.
    EXPECT_FALSE(fs::exists(dir_ / "other-prefs.txt"));
}

TEST_F(ReplayRuns, AReplayFromAnotherVersionOrDamagedIsRefusedInOneLine) {
    const Replay r = replayCurto();
    const std::string bom = formatReplay(r);
    std::string outra = bom;
    // Only the version text changes, so the refusal must come from the version and not from a
    // broken layout.
    outra.replace(outra.find(replayVersionAtual()), replayVersionAtual().size(), "0.0.1");
    struct Case {
        std::string path;
        const char* mentions;
    };
    const Case cases[] = {
        {file("foreign.txt", outra), "0.0.1"},
        {file("damaged.txt", bom + "3 tap\n"), "line 2"},
        {file("elsewhere.txt", bom.substr(0, bom.find("scene=")) + "scene=Nowhere" + bom.substr(bom.find(" mode="))),
         "Nowhere"},
        {(dir_ / "missing.txt").string(), "cannot read"},
    };
    for (const Case& c : cases) {
        const RunResult res = run({"--headless", "--replay", c.path, "--prefs", file("p.txt")});
        EXPECT_EQ(res.code, 2) << c.path;
        EXPECT_NE(res.err.find(c.mentions), std::string::npos) << res.err;
        // One newline in the whole error text: the reason is given once, with no second message
        // behind it.
        EXPECT_EQ(std::count(res.err.begin(), res.err.end(), '\n'), 1) << res.err;
    }
    const RunResult mixed = run({"--headless", "--replay", file("foreign.txt"), "--autoplay"});
    EXPECT_EQ(mixed.code, 2);
}

TEST_F(ReplayRuns, AWonFirstLevelReplaysToItsScoreWhetherTheLessonWasBehindThePlayerOrInTheGame) {
    // The lesson holds the game until it is done: a replay must begin with it where the game did.
    struct Case {
        const char* what;
        std::vector<std::string> play;
        const char* lesson;
    };
    const std::string input = std::string(GW_SOURCE_DIR) + "/tests/scenarios/challenge-level1.input";
    // The header's lesson value tells how the game began: 1 when the lesson was already behind the
    // player, 0 when it was still to come. The run times must leave room for a win, since the
    // stored file is checked after each.
    const Case cases[] = {
        {"the bot, which never sees the lesson", {"--autoplay", "--seed", "4", "--seconds", "150"}, "lesson=1"},
        {"a player skipping the lesson", {"--input", input, "--seed", "7", "--seconds", "160"}, "lesson=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases store under the same file name, so a replay left by the first could pass for
        // one kept by the second.
        fs::remove_all(dir_ / "replays");
        fs::remove(dir_ / "prefs.txt");
        std::vector<std::string> args = {"--headless", "--mode",  "challenge",      "--level",
                                         "1",          "--prefs", file("prefs.txt")};
        args.insert(args.end(), c.play.begin(), c.play.end());
        ASSERT_EQ(run(args).code, 0);
        const fs::path guardado = dir_ / "replays" / "challenge-level01.txt";
        ASSERT_TRUE(fs::exists(guardado));
        std::ifstream f(guardado);
        std::string header;
        // The header is the first line of the file, and the lesson value is looked for there only.
        std::getline(f, header);
        EXPECT_NE(header.find(c.lesson), std::string::npos) << header;

        const RunResult visto =
            run({"--headless", "--replay", guardado.string(), "--stats", "--prefs", file("watcher.txt")});
        ASSERT_EQ(visto.code, 0) << visto.err;
        EXPECT_EQ(visto.err, "");
        const auto stats = nlohmann::json::parse(visto.out);
        // Compares the score reached on watching with the one in the file, so the test need not
        // know the number itself.
        EXPECT_EQ(stats["finalScore"], stats["replay"]["recordedScore"]);
        // The win sign of a game played again saves nothing.
        EXPECT_FALSE(fs::exists(dir_ / "watcher.txt"));
    }
}

namespace {

// The pages a stored replay is watched from: how to reach its Watch sign, and a sign only that
// page shows.
struct Pagina {
    const char* what;
    const char* scene;
    const char* file;  // in the replays folder
    // Input lines that lead from the scene to the page, each ending in a newline because the tap
    // on the sign is added straight after. Empty when the scene opens on the page itself.
    const char* reach;
    const char* watch;
    const char* pageSign;
};
// The Cities page has to stay first: the last test takes its steps from kPaginas[0].
const Pagina kPaginas[] = {
    {"the Cities page", "Menu01", "survival-city1.txt", "1 tap PlacaSurvival\n2 tap PlacaCities\n", "PlacaWatch",
     "PlacaSelect"},
    {"the level grid", "MenuLevels", "challenge-level01.txt", "", "AssisteNivel1", "PlacaBack"},
};

// Names of the signs that can be tapped in one "ui" event, in the order the event lists them.
std::vector<std::string> tocaveis(const nlohmann::json& ui) {
    std::vector<std::string> out;
    for (const auto& t : ui["tappable"]) out.push_back(t["name"]);
    return out;
}

// True when one of the event's texts contains the part; a part of a sentence is enough, so the
// rest of the wording may change.
bool temTexto(const nlohmann::json& ui, const std::string& part) {
    for (const auto& t : ui["texts"])
        if (t["text"].get<std::string>().find(part) != std::string::npos) return true;
    return false;
}

// What the game's scripts write on the process's stderr while a run is in this process.
struct CopiaStderr {
    // The order of the members matters: texto has to exist before its buffer is handed to
    // std::cerr on the next line. That call returns the old buffer, which the destructor puts back
    // before texto goes, so std::cerr never points at a dead buffer.
    std::stringstream texto;
    std::streambuf* antes = std::cerr.rdbuf(texto.rdbuf());
    ~CopiaStderr() { std::cerr.rdbuf(antes); }
};

bool contem(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

}  // namespace

TEST_F(ReplayRuns, WatchPlaysTheStoredReplayAndComesBackToThePageItWasTappedOn) {
    // A city record and a won level, kept by the bot.
    const std::string prefs = file("prefs.txt");
    // Both games use one prefs file, so the city record and the won level end up in the same
    // replays folder, where each page looks for its own.
    ASSERT_EQ(run({"--headless", "--scene", "Cidade01", "--city", "1", "--mode", "survival", "--autoplay", "--seed",
                   "9", "--seconds", "260", "--prefs", prefs})
                  .code,
              0);
    ASSERT_EQ(run({"--headless", "--mode", "challenge", "--level", "1", "--autoplay", "--seed", "4", "--seconds", "150",
                   "--prefs", prefs})
                  .code,
              0);
    for (const Pagina& p : kPaginas) {
        for (const bool skip : {false, true}) {
            SCOPED_TRACE(std::string(p.what) + (skip ? ", skipped with the back key" : ", watched to the end"));
            ASSERT_TRUE(fs::exists(dir_ / "replays" / p.file));
            // For the Cities page this gives taps at 1 and 2 to reach the page, the Watch sign at
            // 4 and, when skipping, escape at 20. The level grid starts with the tap at 4.
            const std::string input =
                std::string(p.reach) + "4 tap " + p.watch + "\n" + (skip ? "20 key escape\n" : "");
            const std::string trace = file("t.jsonl");
            // The city game was given 260 seconds, so 280 leaves room for the menu, a replay of
            // that length and the way back. A skipped one is over soon after 20.
            const RunResult r = run({"--headless", "--scene", p.scene, "--prefs", prefs, "--input",
                                     file("in.txt", input), "--trace", trace, "--seconds", skip ? "40" : "280"});
            ASSERT_EQ(r.code, 0) << r.err;
            EXPECT_EQ(r.err, "");
            const auto t = lerTrace(trace);
            const auto replays = eventos(t, "replay");
            ASSERT_FALSE(replays.empty());
            EXPECT_EQ(replays[0]["op"], "watch");
            const auto ends = eventos(t, "replay").back();
            if (skip) {
                EXPECT_EQ(replays.size(), 1u);  // cut short before its end
            } else {
                ASSERT_EQ(replays.size(), 2u);
                EXPECT_EQ(replays[1]["op"], "end");
                // The end event carries the score reached and the one in the file, so a replay
                // that strays from its game shows here.
                EXPECT_EQ(replays[1]["score"], replays[1]["recorded"]);
            }
            // Into the city, and back to the same page, with its own signs up again.
            std::vector<std::string> cenas;
            for (const auto& s : eventos(t, "scene")) cenas.push_back(s["name"]);
            // Three scenes: the page the run starts on, the city, and the page again. The first
            // level plays in Cidade01 too, so both pages expect the same one in the middle.
            ASSERT_EQ(cenas.size(), 3u);
            EXPECT_EQ(cenas[1], "Cidade01");
            EXPECT_EQ(cenas[2], p.scene);
            // The last "ui" event shows the screen as the run ended, which is after the return.
            const auto ui = tocaveis(eventos(t, "ui").back());
            EXPECT_TRUE(contem(ui, p.pageSign));
            EXPECT_TRUE(contem(ui, p.watch));
            EXPECT_TRUE(eventos(t, "save").empty());
        }
    }
}

TEST_F(ReplayRuns, NoWatchWithoutAReplayAndABadReplayIsOneLineOnThePage) {
    const Replay r = replayCurto();
    std::string outra = formatReplay(r);
    outra.replace(outra.find(replayVersionAtual()), replayVersionAtual().size(), "0.0.1");
    struct Case {
        const char* what;
        std::string text;  // empty: no file
        const char* onScreen;
        const char* onStderr;
    };
    const Case cases[] = {
        {"no replay kept", "", nullptr, nullptr},
        {"another version's", outra, "another version", "0.0.1"},
        {"a damaged one", "greenwave-replay version=", "damaged", "line 1"},
    };
    for (const Pagina& p : kPaginas)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(p.what) + ", " + c.what);
            fs::remove_all(dir_ / "replays");
            if (!c.text.empty()) {
                // The folder was removed above and file() only writes into folders that exist.
                fs::create_directories(dir_ / "replays");
                file("replays/" + std::string(p.file), c.text);
            }
            const std::string trace = file("t.jsonl");
            const std::string input = std::string(p.reach) + "4 tap " + p.watch + "\n";
            std::string err;
            RunResult res;
            {
                // Lives for this block only, so std::cerr is back in place before the checks
                // below, which may leave the test early. Its text has to be taken before the block
                // ends.
                CopiaStderr copia;
                res = run({"--headless", "--scene", p.scene, "--prefs", file("prefs.txt"), "--input",
                           file("in.txt", input), "--trace", trace, "--seconds", "6"});
                // The message may come through the run's own error stream or through std::cerr.
                // Joined, they let the check below ask for exactly one line from both together.
                err = res.err + copia.texto.str();
            }
            ASSERT_EQ(res.code, 0) << err;
            const auto t = lerTrace(trace);
            // The tap on Watch was made in each case, so an empty list shows that no replay began.
            EXPECT_TRUE(eventos(t, "replay").empty());
            ASSERT_EQ(eventos(t, "scene").size(), 1u);  // the page stays
            const auto ui = eventos(t, "ui").back();
            // Without a readable replay of this version the sign is not offered at all... unless a
            // file is there: then it is offered, and says why it cannot play.
            EXPECT_EQ(contem(tocaveis(ui), p.watch), !c.text.empty());
            if (c.onScreen) {
                EXPECT_TRUE(temTexto(ui, c.onScreen)) << ui.dump();
                EXPECT_NE(err.find(c.onStderr), std::string::npos) << err;
                EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
            } else {
                EXPECT_EQ(err, "");
            }
        }
}

TEST_F(ReplayRuns, TheCitiesPagesWatchSignFollowsTheCityOnShow) {
    // Only city 1 has a record kept: Next takes the sign away, Previous brings it back.
    const Replay r = replayCurto();
    fs::create_directories(dir_ / "replays");
    // A replay of 10 frames will do, because these steps never tap Watch; the sign only needs a
    // file to be there.
    file("replays/survival-city1.txt", formatReplay(r));
    struct Case {
        const char* steps;
        bool offered;
    };
    // Each case adds its taps after the two that open the Cities page. With no further tap city 1
    // is on show, Next at 4 moves on to a city without a record, and Previous at 6 returns to city
    // 1.
    const Case cases[] = {{"", true}, {"4 tap PlacaNext\n", false}, {"4 tap PlacaNext\n6 tap PlacaPrevious\n", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        const std::string trace = file("t.jsonl");
        const std::string input = std::string(kPaginas[0].reach) + c.steps;
        const RunResult res = run({"--headless", "--scene", "Menu01", "--prefs", file("prefs.txt"), "--input",
                                   file("in.txt", input), "--trace", trace, "--seconds", "9"});
        ASSERT_EQ(res.code, 0) << res.err;
        // Judged on the last "ui" event, so the run has to go on past the final tap at 6; 9
        // seconds leave time for the page to change.
        EXPECT_EQ(contem(tocaveis(eventos(lerTrace(trace), "ui").back()), "PlacaWatch"), c.offered);
    }
}
