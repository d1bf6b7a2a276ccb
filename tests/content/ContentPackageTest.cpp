// Content that is not a folder on disk (a phone's package): every read goes through the content
// reader, and the city files are found from the folder's index, never by listing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "content/CityLoader.h"
#include "content/EmergencyCity.h"
#include "content/LevelCrossing.h"
#include "platform/ContentDir.h"
#include "support/TestWorld.h"
#ifdef GW_HAVE_SDL
#include "platform/sdl/FontAtlas.h"
#endif

namespace fs = std::filesystem;

namespace {

std::string fileText(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Files served from memory under a folder name that does not exist on disk; every path asked
// for is recorded. The plain reader comes back with the test's end.
class Package : public ::testing::Test {
protected:
    const std::string root = "/gw-package-that-is-not-on-disk";
    std::map<std::string, std::string> files;
    std::vector<std::string> asked;

    void SetUp() override {
        ASSERT_FALSE(fs::exists(root));
        setContentReader([this](const std::string& path, std::string& out, std::string& error) {
            asked.push_back(path);
            const auto it = files.find(path);
            if (it == files.end()) {
                error = "not in the package";
                return false;
            }
            out = it->second;
            return true;
        });
    }
    void TearDown() override { setContentReader(nullptr); }
    void add(const std::string& name, const std::string& text) { files[root + "/" + name] = text; }
    void addShipped(const std::string& name) { add(name, fileText(fs::path(GW_CONTENT_DIR) / name)); }
};

}  // namespace

TEST(CityIndex, TheShippedIndexNamesEveryCityFileOfTheFolder) {
    std::vector<std::string> onDisk;
    for (const auto& e : fs::directory_iterator(fs::path(GW_CONTENT_DIR) / "cities"))
        if (e.path().extension() == ".json") onDisk.push_back(e.path().string());
    std::sort(onDisk.begin(), onDisk.end());
    std::ostringstream err;
    const std::string folder = (fs::path(GW_CONTENT_DIR) / "cities").string();
    EXPECT_EQ(city::cityFiles(folder, err), onDisk) << "cities/index.txt and the folder disagree";
    EXPECT_EQ(err.str(), "");
}

TEST_F(Package, CitiesComeFromTheIndexAndEveryFileIsReadThroughTheReader) {
    addShipped("cities/Cidade01.json");
    addShipped("cities/Cidade02.json");
    add("cities/index.txt",
        "# the package's cities\n"
        "Cidade02.json\n"
        "  Cidade01.json  \n"
        "\n"
        "../outside.json\n"
        "Sumida.json\n"
        "\x01\x02garbage\n"
        "sub/dir.json\n");
    emergency::registerCitySection();  // sections the shipped cities carry
    crossing::registerLevelCrossingSection();
    TestWorld t;
    std::ostringstream err;
    const auto scenes = city::registerCityScenes(t.world, root + "/cities", err);
    EXPECT_EQ(scenes, (std::vector<std::string>{"Cidade01", "Cidade02"})) << err.str();
    const std::string e = err.str();
    EXPECT_NE(e.find("index.txt:5: '../outside.json' is not the name of a city file in this folder (name.json); 2 more "
                     "such lines skipped\n"),
              std::string::npos)
        << "the bad lines of the index are one line\n"
        << e;
    EXPECT_NE(e.find("Sumida.json: "), std::string::npos) << "a listed file that is not there is named\n" << e;
    for (const std::string& p : asked) EXPECT_EQ(p.find("outside"), std::string::npos) << p;
    // A package has no folders to see: its readable index is what makes it the game's content.
    std::string error;
    const auto found = findContentDir(ContentSearch{root, "", "", ""}, error);
    ASSERT_TRUE(found) << error;
    EXPECT_EQ(found->dir, root);
}

// A phone's package holds the content at its root: the files have relative names, there is no
// folder to name, and the package is looked at before any folder on disk.
TEST_F(Package, APhonesPackageIsTheContentWhenItsIndexReadsByRelativeNames) {
    files["cities/index.txt"] = "Cidade01.json\n";
    files["cities/Cidade01.json"] = fileText(fs::path(GW_CONTENT_DIR) / "cities/Cidade01.json");
    emergency::registerCitySection();
    crossing::registerLevelCrossingSection();
    std::string error;
    const auto found = findContentDir(ContentSearch{"", "", "", GW_CONTENT_DIR, true}, error);
    ASSERT_TRUE(found) << error;
    EXPECT_EQ(found->dir, "");
    EXPECT_EQ(found->from, "package");
    EXPECT_EQ(contentPath(found->dir, "fonts/DejaVuSans.ttf"), "fonts/DejaVuSans.ttf");
    TestWorld t;
    std::ostringstream err;
    EXPECT_EQ(city::registerCityScenes(t.world, contentPath(found->dir, "cities"), err),
              std::vector<std::string>{"Cidade01"})
        << err.str();
    for (const std::string& p : asked) EXPECT_NE(p.front(), '/') << "a package's file asked by an absolute name: " << p;
    // Without its index the package is not the content: the folders on disk are looked at next.
    files.erase("cities/index.txt");
    const auto next = findContentDir(ContentSearch{"", "", "", GW_CONTENT_DIR, true}, error);
    ASSERT_TRUE(next) << error;
    EXPECT_EQ(next->from, "source tree");
    // A desktop build never takes relative names for the content.
    files["cities/index.txt"] = "Cidade01.json\n";
    const auto desktop = findContentDir(ContentSearch{"", "", "", GW_CONTENT_DIR, false}, error);
    ASSERT_TRUE(desktop) << error;
    EXPECT_EQ(desktop->from, "source tree");
}

#ifdef GW_HAVE_SDL
TEST_F(Package, TheFontIsReadThroughTheReader) {
    addShipped("fonts/DejaVuSans.ttf");
    FontAtlas font;
    std::string error;
    EXPECT_TRUE(font.load(root + "/fonts/DejaVuSans.ttf", error)) << error;
    EXPECT_FALSE(font.load(root + "/fonts/Missing.ttf", error));
    EXPECT_NE(error.find("Missing.ttf"), std::string::npos) << error;
}
#endif
