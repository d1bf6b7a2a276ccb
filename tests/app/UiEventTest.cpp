// The trace's "ui" event through the runner: every tappable thing of every city and menu page is
// at least a fingertip wide at 1280 x 720 and no two tap areas overlap.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "app/GameHooks.h"
#include "app/Runner.h"
#include "core/GameState.h"
#include "platform/ScreenLayout.h"

namespace {

// The stem keeps the files of one process apart, and the process id those of test programs running
// at the same time. No separator is added, so `dir` has to end in a slash.
std::string tempPath(const std::string& stem) {
    const std::string dir = testing::TempDir().empty() ? std::string("/tmp/") : testing::TempDir();
    return dir + stem + "_" + std::to_string(getpid());
}

// One "ui" event of a trace: its time, the scene that was current when it was written, and the
// complete event.
struct Sample {
    double t;
    std::string scene;
    nlohmann::json ui;
};

// Plays one run in this process and returns its "ui" events in order. The arguments are taken by
// value because the trace, prefs and language flags are appended to them.
std::vector<Sample> uiSamples(std::vector<std::string> args, const std::string& stem) {
    const std::string trace = tempPath(stem + ".jsonl"), prefs = tempPath(stem + ".prefs");
    // A prefs file left under the same name would bring old progress into the run, so it goes
    // first.
    std::remove(prefs.c_str());
    args.insert(args.end(), {"--headless", "--trace", trace, "--trace-every", "30", "--prefs", prefs, "--lang", "en"});
    std::ostringstream out, err;
    // Class-level state outlives a run within the process. It is reset before, so that this run
    // starts fresh, and after, so that the next test does too.
    resetClassState();
    const int rc = runGreenwave(args, gameHooks(), out, err);
    resetClassState();
    // An ASSERT cannot be used in a function that returns a value, so a failed run is reported and
    // whatever it traced is still returned.
    EXPECT_EQ(rc, 0) << err.str();
    std::vector<Sample> samples;
    std::ifstream f(trace);
    std::string line, scene;
    while (std::getline(f, line)) {
        const auto e = nlohmann::json::parse(line);
        // A ui event does not supply the scene used here; the name is carried over from the latest
        // scene event before it.
        if (e["ev"] == "scene") scene = e["name"];
        if (e["ev"] == "ui") samples.push_back({e["t"].get<double>(), scene, e});
    }
    std::remove(trace.c_str());
    std::remove(prefs.c_str());
    return samples;
}

// Rectangles are x, y, width, height. The comparisons are strict, so areas that merely touch do
// not overlap: one from 0 to 100 and one starting at 100 pass.
bool overlap(const nlohmann::json& a, const nlohmann::json& b) {
    const int ax = a[0], ay = a[1], aw = a[2], ah = a[3], bx = b[0], by = b[1], bw = b[2], bh = b[3];
    return ax < bx + bw && bx < ax + aw && ay < by + bh && by < ay + ah;
}

// With `atRest`, checks only the samples where the layout stands still (the same as half a second
// before): signs sliding in or out of the menu are between two layouts. A city's board is checked
// at every sample, bonus buttons riding their vehicles over it included.
void checkLayouts(const std::vector<Sample>& samples, const std::string& what, int& checked, bool atRest) {
    // Starts at the second sample because `atRest` looks one back. The first is therefore left out
    // in either mode, and an empty list checks nothing.
    for (size_t i = 1; i < samples.size(); ++i) {
        const nlohmann::json& taps = samples[i].ui["tappable"];
        if (atRest && (taps != samples[i - 1].ui["tappable"] || samples[i].scene != samples[i - 1].scene)) continue;
        // Counts the samples really examined, so that a caller can tell a clean result from one
        // where every sample was skipped.
        ++checked;
        for (size_t a = 0; a < taps.size(); ++a) {
            const nlohmann::json& ra = taps[a]["rect"];
            // The smaller side decides, so a wide but flat area fails as well.
            EXPECT_GE(std::min(ra[2].get<int>(), ra[3].get<int>()), kMinTapSize)
                << what << " " << samples[i].scene << " at " << samples[i].t << ": " << taps[a].dump();
            // Beginning at a + 1 tests each pair once and does not compare an area with itself.
            for (size_t b = a + 1; b < taps.size(); ++b)
                EXPECT_FALSE(overlap(ra, taps[b]["rect"])) << what << " " << samples[i].scene << " at " << samples[i].t
                                                           << ": " << taps[a].dump() << " and " << taps[b].dump();
        }
    }
}

TEST(UiEvent, EveryCityGivesEveryTappableAFingertipAreaOfItsOwn) {
    struct City {
        int city;
        const char* scene;
    };
    // Cities 1 to 3 share one scene, so the scene's name alone does not say which city is played;
    // --city has to go along.
    for (const City c : {City{1, "Cidade01"}, City{2, "Cidade01"}, City{3, "Cidade01"}, City{4, "Cidade02"},
                         City{5, "Cidade03"}, City{6, "Cidade04"}}) {
        const auto samples = uiSamples({"--scene", c.scene, "--city", std::to_string(c.city), "--mode", "survival",
                                        "--autoplay", "--seconds", "40"},
                                       "ui_city" + std::to_string(c.city));
        int checked = 0;
        checkLayouts(samples, "city " + std::to_string(c.city), checked, false);
        EXPECT_GT(checked, 10) << "city " << c.city;
        // back() on an empty vector is undefined, so the test must stop here if no sample came.
        ASSERT_FALSE(samples.empty());
        // The last sample must still offer a traffic light button, which shows that the board was
        // up at the end and not some screen with nothing much to check.
        bool lights = false;
        for (const auto& t : samples.back().ui["tappable"]) lights = lights || t["name"] == "BotaoSemaforo01";
        EXPECT_TRUE(lights) << "city " << c.city << ": " << samples.back().ui.dump();
    }
}

TEST(UiEvent, WhilePausedOnlyThePanelsButtonsAreListed) {
    const std::string input = tempPath("ui_pause.input");
    // The temporary stream closes at the end of this statement, so the script is on disk before
    // the run opens it.
    std::ofstream(input) << "6.0 key escape\n";
    const auto samples = uiSamples(
        {"--scene", "Cidade01", "--city", "1", "--mode", "survival", "--autoplay", "--input", input, "--seconds", "9"},
        "ui_pause");
    std::remove(input.c_str());
    int paused = 0;
    for (const Sample& s : samples) {
        bool panel = false;
        // The pause panel is recognised by its "OK" text; samples without it are passed over.
        for (const auto& t : s.ui["texts"]) panel = panel || t["text"] == "OK";
        if (!panel) continue;
        ++paused;
        std::set<std::string> names;
        for (const auto& t : s.ui["tappable"]) names.insert(t["name"].get<std::string>());
        // The names must match exactly: a board button still listed behind the panel fails as
        // surely as a missing panel button.
        EXPECT_EQ(names, (std::set<std::string>{"BtPauseContinue", "BtPauseExit"})) << s.ui.dump();
    }
    // From 6 s to 9 s at two samples a second about six are paused; more than two are required, so
    // the loop cannot pass by finding no panel.
    EXPECT_GT(paused, 2);
}

TEST(UiEvent, EveryMenuPageGivesEveryTappableAFingertipAreaOfItsOwn) {
    const std::string input = tempPath("ui_menu.input");
    // Walks the menu by tapping signs by name and leaving pages with escape. The gaps of two
    // seconds or more give the sliding signs time to settle, so that each page yields samples at
    // rest.
    std::ofstream(input) << "3.5 press\n5.5 tap PlacaSurvival\n8.0 tap PlacaCities\n10.5 tap PlacaSelect\n"
                            "12.5 key escape\n15.0 tap PlacaChallenge\n17.5 tap PlacaPlayChallenge\n"
                            "21.0 key escape\n25.5 tap PlacaHelp\n";
    const auto samples = uiSamples({"--input", input, "--seconds", "29"}, "ui_menu");
    std::remove(input.c_str());
    int checked = 0;
    checkLayouts(samples, "menu", checked, true);
    // Every page was seen at rest, with its own signs.
    std::set<std::string> seen;
    // Gathers names from all samples, moving ones included; a sign missing here means that the
    // walk never reached its page.
    for (const Sample& s : samples)
        for (const auto& t : s.ui["tappable"]) seen.insert(t["name"].get<std::string>());
    for (const char* sign : {"PlacaSurvival", "PlacaChallenge", "PlacaPlaySurvival", "PlacaCities", "PlacaNext",
                             "PlacaSelect", "PlacaPlayChallenge", "PlacaBack", "PlacaHelp", "PlacaExit"})
        EXPECT_TRUE(seen.count(sign)) << sign;
    EXPECT_GT(checked, 20);
}

TEST(UiEvent, TheScorePanelsTextsAreListedWhereTheyStand) {
    const auto samples =
        uiSamples({"--scene", "Cidade01", "--city", "1", "--mode", "survival", "--seconds", "2"}, "ui_texts");
    ASSERT_FALSE(samples.empty());
    bool found = false;
    // Other texts are skipped, and `found` makes sure that the wanted one was there, since the
    // loop would otherwise pass without checking anything.
    for (const auto& t : samples.back().ui["texts"]) {
        if (t["text"] != "Total of Cars") continue;
        found = true;
        const auto& r = t["rect"];
        EXPECT_GE(r[0].get<int>(), 0);
        // Left edge plus width must stay inside the 1280 wide screen. With the check on the top
        // edge below, this places the text in the upper strip.
        EXPECT_LT(r[0].get<int>() + r[2].get<int>(), 1280);
        EXPECT_LT(r[1].get<int>(), 100);
    }
    EXPECT_TRUE(found) << samples.back().ui.dump();
}

}  // namespace
