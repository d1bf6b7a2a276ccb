/*
 * Checks where the game finds its content and what happens when some of it is missing. The fixture
 * builds small folder trees, or full copies of the real content, under a scratch root. The tests
 * then ask findContentDir directly or run the whole game headless and read its exit code and error
 * stream. The last test needs no folders: it asks a bare world for a scene that was never
 * registered.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/GameHooks.h"
#include "app/Runner.h"
#include "core/GameState.h"
#include "platform/ContentDir.h"
#include "platform/World.h"
#include "support/TestWorld.h"

namespace fs = std::filesystem;

namespace {

// A scratch folder removed with the test; the content folder in use is put back too.
class ContentFolders : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests that run at the same time out of each
        // other's folders.
        root_ = fs::temp_directory_path() / ("gw-content-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed never reached TearDown, and its process id can come round again.
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override {
        // The games run here point the process at a scratch folder, so the real one is set again
        // before that folder is deleted.
        setContentDir(GW_CONTENT_DIR);
        resetClassState();
        fs::remove_all(root_);
    }
    // A folder that looks like game content (it has "cities"), or a plain one.
    std::string folder(const std::string& name, bool withCities = true) {
        // The lookup tells content from a plain folder by "cities" alone here, so the folder can
        // stay empty.
        const fs::path p = root_ / name;
        fs::create_directories(withCities ? p / "cities" : p);
        return p.string();
    }
    // A full copy of the game's content.
    std::string copyOfContent(const std::string& name) {
        // Each name may be used once per test: fs::copy without an overwrite option throws on a
        // file that is already there.
        const fs::path p = root_ / name;
        fs::copy(GW_CONTENT_DIR, p, fs::copy_options::recursive);
        return p.string();
    }
    fs::path root_;
};

}  // namespace

TEST_F(ContentFolders, TheFirstNamedPlaceWinsAndANamedPlaceWithoutContentIsAnError) {
    const std::string flag = folder("flag"), env = folder("env"), src = folder("src");
    const std::string empty = folder("empty", false);
    // An installed layout: <prefix>/bin beside <prefix>/share/greenwave.
    const std::string prefix = folder("prefix/share/greenwave");
    // bin holds no content itself; the lookup has to step from it to share/greenwave under the
    // same prefix.
    const std::string bin = (root_ / "prefix" / "bin").string();
    fs::create_directories(bin);
    // Only a path: the folder is never created, which stands for a place that does not exist.
    const std::string nowhere = (root_ / "nowhere").string();

    struct Case {
        const char* what;
        ContentSearch search;
        std::string expectDir;  // empty: an error
        const char* expectFrom;
        const char* errorMentions;
    };
    // The search lists its places in order of rank: flag, environment, program folder, source
    // tree. An empty string means the place was not given. The first two are errors when they hold
    // no content, while the last two are passed over.
    const Case cases[] = {
        {"flag first", {flag, env, bin, src}, flag, "--content", ""},
        {"then the environment", {"", env, bin, src}, env, "GREENWAVE_CONTENT", ""},
        {"then beside the program", {"", "", bin, src}, prefix, "install", ""},
        {"then the source tree", {"", "", nowhere, src}, src, "source tree", ""},
        {"no program folder known", {"", "", "", src}, src, "source tree", ""},
        {"a flag without content does not fall through", {empty, env, bin, src}, "", "", "--content"},
        {"a missing flag folder", {nowhere, env, bin, src}, "", "", "--content"},
        {"an environment folder without content", {"", empty, bin, src}, "", "", "GREENWAVE_CONTENT"},
        {"nothing anywhere", {"", "", nowhere, empty}, "", "", "--content DIR"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto got = findContentDir(c.search, error);
        if (c.expectDir.empty()) {
            EXPECT_FALSE(got) << c.what;
            EXPECT_NE(error.find(c.errorMentions), std::string::npos) << c.what << ": " << error;
        } else {
            ASSERT_TRUE(got) << c.what << ": " << error;
            // Compared in normal form, since a folder reached from bin may be spelled with ".."
            // and still be the same place.
            EXPECT_EQ(fs::path(got->dir).lexically_normal(), fs::path(c.expectDir).lexically_normal()) << c.what;
            EXPECT_EQ(got->from, c.expectFrom) << c.what;
        }
    }
}

// Each city file removed, or cut short, in turn: the game refuses to start with one line that
// names the file, instead of a menu whose Play does nothing.
TEST_F(ContentFolders, AMissingOrDamagedCityFileStopsTheGameWithALineNamingIt) {
    struct Case {
        const char* file;
        const char* cities;
    };
    const Case cases[] = {
        {"Cidade01.json", "cities 1, 2, 3"},
        {"Cidade02.json", "city 4"},
        {"Cidade03.json", "city 5"},
        {"Cidade04.json", "city 6"},
    };
    int n = 0;
    for (const Case& c : cases) {
        for (bool damaged : {false, true}) {
            // A new copy for each of the eight runs, so that one run's damage is not still there
            // in the next.
            const std::string dir = copyOfContent("content" + std::to_string(n++));
            const fs::path file = fs::path(dir) / "cities" / c.file;
            if (damaged) {
                std::string text;
                std::ifstream(file) >> text;  // the first word only: no longer a whole JSON document
                // The reading stream was a temporary and is closed by now, and its word is in
                // memory, so truncating the file loses nothing needed.
                std::ofstream(file, std::ios::trunc) << text;
            } else {
                fs::remove(file);
            }
            std::ostringstream out, err;
            const int code = runGreenwave(
                {"--headless", "--content", dir, "--prefs", (root_ / "prefs.txt").string(), "--seconds", "1"},
                gameHooks(), out, err);
            // The runs share one process, so state kept in classes has to be cleared before the
            // next one.
            resetClassState();
            const std::string what = std::string(c.file) + (damaged ? " damaged" : " removed");
            EXPECT_EQ(code, 1) << what;
            // The search for the last line starts at size - 2 to step over the final newline: in
            // "a\nb\n" it finds index 1 and keeps "b\n". With a single line nothing is found, npos
            // + 1 wraps to 0 and the whole text is kept.
            const std::string e = err.str();
            // The summary line comes last, after the loader's own line about a damaged file.
            const std::string last = e.substr(e.rfind('\n', e.size() - 2) + 1);
            EXPECT_NE(last.find(std::string("city file ") + c.file), std::string::npos) << what << ": " << e;
            EXPECT_NE(last.find(c.cities), std::string::npos) << what << ": " << e;
        }
    }
}

TEST_F(ContentFolders, TheCompleteContentCopiedElsewherePlays) {
    const std::string dir = copyOfContent("whole");
    std::ostringstream out, err;
    const int code = runGreenwave({"--headless", "--content", dir, "--prefs", (root_ / "prefs.txt").string(), "--scene",
                                   "Cidade02", "--city", "4", "--mode", "survival", "--seconds", "2"},
                                  gameHooks(), out, err);
    EXPECT_EQ(code, 0) << err.str();
    // Read before TearDown sets the usual folder again; it shows the run took its files from the
    // copy.
    EXPECT_EQ(contentDir(), dir);
}

TEST(SceneLoading, AnUnknownSceneIsReportedAndTheCurrentSceneStays) {
    TestWorld t;
    t.world.registerScene("Aqui", [](World& w) { w.createObject("Marco"); });
    t.world.loadSceneNow("Aqui");
    ::testing::internal::CaptureStderr();
    // Stderr is captured from before this request, so the report is caught whether it comes at
    // once or in one of the two frames that follow.
    t.world.loadScene("CidadeQueNaoHa");
    t.frames(2);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("CidadeQueNaoHa"), std::string::npos) << err;
    EXPECT_EQ(t.world.sceneName(), "Aqui");
}
