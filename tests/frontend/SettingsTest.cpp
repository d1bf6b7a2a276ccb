// The settings page: its values in the save (under keys an older save simply lacks), and the
// page driven by the keyboard from the main menu and back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/GameHooks.h"
#include "content/Content.h"
#include "content/FrontendScenes.h"
#include "content/SettingsScene.h"
#include "core/Ajustes.h"
#include "core/GlobalVar.h"
#include "platform/GameObject.h"
#include "platform/Prefs.h"
#include "platform/Render.h"
#include "platform/World.h"
#include "support/TestWorld.h"

namespace fs = std::filesystem;

namespace {

// Returns the file's exact bytes, so that a save can be compared whole. A file that cannot be
// opened reads as an empty string.
std::string readAll(const fs::path& p) {
    std::ifstream f(p);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Gives each test a directory of its own, named after the process and the test, so that no save is
// shared between tests or between runs at the same time.
class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("gw-settings-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier process with the same id may have left. The directory has to
        // exist before a test writes its save, because ofstream does not create one.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path save() const { return dir_ / "prefs.txt"; }
    fs::path dir_;
};

// A player at the keyboard on a world whose save is `path`.
struct Player {
    TestWorld t;
    // The save is loaded before the first scene opens, so a test has to write its file before it
    // builds a Player. The waits and the Enter pass the start-up screen, and the constructor ends
    // on the main menu.
    explicit Player(const std::string& path) : t(1, path) {
        t.prefs.load();
        registerGameContent(t.world);
        t.world.loadSceneNow(kCenaInicio);
        t.seconds(3.5);
        press(Key::Enter);
        t.seconds(0.5);
    }
    void press(Key k) { t.pressKey(k); }
    std::string focused() const { return t.focused(); }
    bool focus(const std::string& name) { return t.tabTo(name, 30); }
    // A failed ASSERT returns from this helper alone, and the calling test runs on. The message
    // therefore names the sign, since the failures that follow would not explain themselves.
    void choose(const std::string& name) {
        ASSERT_TRUE(focus(name)) << name << " never took the focus";
        press(Key::Enter);
        t.frames(1);
    }
    // A missing object or one without a UiText gives "(none)", so a comparison fails with a
    // readable value where a null pointer would end the whole run.
    std::string text(const std::string& object) {
        GameObject* o = t.world.find(object);
        return o && o->getComponent<UiText>() ? o->getComponent<UiText>()->text : "(none)";
    }
};

}  // namespace

TEST_F(Settings, AnOlderSaveLoadsUnchangedAndTheSettingsJoinItUnderTheirOwnKeys) {
    const std::string old = "# Green Wave saved progress\nHiScoreChall=40\nHiScoresCity0=12\nLastCity=3\nLevelOpen=5\n";
    std::ofstream(save()) << old;
    Player p(save().string());
    EXPECT_EQ(GlobalVar::nextLevel, 5);
    EXPECT_EQ(GlobalVar::numCidadeAtual, 3);
    EXPECT_EQ(Ajustes::volumeEfeitos, Ajustes::kVolumeMax) << "keys the file lacks take their defaults";
    EXPECT_FALSE(Ajustes::mudo);
    EXPECT_EQ(readAll(save()), old) << "nothing rewrites the save just for loading it";

    p.choose("BtAjustes");
    p.t.frames(2);
    ASSERT_EQ(p.t.world.sceneName(), kCenaAjustes);
    p.choose("BtEfeitosMenos");
    p.choose("BtMudo");
    // Read while the settings page is still open: each change has to reach the disk when it is
    // made, not when the page is left.
    const std::string now = readAll(save());
    for (const char* kept : {"HiScoreChall=40", "HiScoresCity0=12", "LastCity=3", "LevelOpen=5"})
        EXPECT_NE(now.find(kept), std::string::npos) << kept << "\n" << now;
    EXPECT_NE(now.find("SfxVolume=9"), std::string::npos) << now;
    EXPECT_NE(now.find("Mute=1"), std::string::npos) << now;

    // Read back as the next run would; a value out of range is brought back into it.
    PreferenceStore again(save().string());
    again.load();
    again.setInt(Ajustes::kChaveCidade, 99);
    // Ajustes keeps its values in static fields, which still hold what the page set. They are put
    // back first, so that the 9 and the mute below can come only from the store just loaded.
    Ajustes::Repoe();
    Ajustes::Le(again);
    EXPECT_EQ(Ajustes::volumeEfeitos, 9);
    EXPECT_TRUE(Ajustes::mudo);
    EXPECT_EQ(Ajustes::volumeCidade, Ajustes::kVolumeMax);
}

TEST_F(Settings, TheKeyboardOpensThePageChangesTheLanguageAndEscapeGoesBackToTheSamePage) {
    Player p(save().string());
    World& w = p.t.world;
    p.choose("PlacaSurvival");
    // Lets the poles finish changing, so the settings are opened from the Survival page. The check
    // at the end depends on the menu coming back to it.
    p.t.seconds(2);
    p.choose("BtAjustes");
    p.t.frames(2);
    ASSERT_EQ(w.sceneName(), kCenaAjustes);
    const std::string before = GlobalVar::idioma;
    // The button steps from the system's language to Portuguese, then to English. The stored forms
    // differ: Portuguese is kept as "pt" and English by its full name.
    p.choose("BtIdioma");  // the system's -> Portuguese
    EXPECT_EQ(GlobalVar::idioma, "pt");
    EXPECT_EQ(p.text("Titulo"), "Ajustes");
    p.choose("BtIdioma");  // -> English
    EXPECT_EQ(GlobalVar::idioma, "English");
    EXPECT_EQ(p.text("Titulo"), "Settings");
    p.press(Key::Escape);
    p.t.frames(2);
    EXPECT_EQ(w.sceneName(), "Menu01");
    p.t.seconds(1);
    // Reaching this sign shows which page is up, which the scene's name alone would not, since all
    // the menu's pages live in Menu01.
    EXPECT_TRUE(p.focus("PlacaPlaySurvival")) << "the menu reopened on the Survival page";
    (void)before;
}

TEST_F(Settings, ResettingProgressAsksFirstAndKeepsTheSettings) {
    // The volume of 4 is not the default, so finding it after the reset proves that it was kept
    // and not merely set again.
    std::ofstream(save()) << "HiScoreChall=40\nHiScoresCity0=12\nLastCity=3\nLevelOpen=5\nSfxVolume=4\n";
    Player p(save().string());
    p.choose("BtAjustes");
    p.t.frames(2);
    p.choose("BtApagar");
    ASSERT_TRUE(p.t.world.find("Confirmacao")->activeSelf());
    p.press(Key::Escape);  // the back key closes the question, not the page
    // A closed question is an inactive object, hence the lookup that includes those.
    EXPECT_FALSE(p.t.world.findIncludingInactive("Confirmacao")->activeSelf());
    EXPECT_EQ(p.t.world.sceneName(), kCenaAjustes);
    EXPECT_EQ(GlobalVar::nextLevel, 5);
    EXPECT_NE(readAll(save()).find("LevelOpen=5"), std::string::npos);

    p.choose("BtApagar");
    p.choose("BtApagarSim");
    EXPECT_EQ(GlobalVar::nextLevel, 1);
    EXPECT_EQ(GlobalVar::hiScoreChallenger, 0);
    // The progress keys stay in the file with their starting values: the open level goes back to
    // 1, not 0, and the city's record to 0.
    const std::string now = readAll(save());
    EXPECT_NE(now.find("LevelOpen=1"), std::string::npos) << now;
    EXPECT_NE(now.find("HiScoresCity0=0"), std::string::npos) << now;
    EXPECT_NE(now.find("SfxVolume=4"), std::string::npos) << "the settings stay\n" << now;
}

// A run started with --lang: the settings page's changes save the other settings without writing
// the run's language into the save, and a language chosen on the page takes over from the flag.
TEST_F(Settings, TheRunsLanguageIsNeverSavedAndThePagesChoiceTakesOver) {
    std::ofstream(save()) << "Language=2\n";  // English chosen in an earlier run
    const GameHooks hooks = gameHooks();
    // Set before the Player is built, so that it is already in force when the save, which says
    // English, is read.
    hooks.setRunLanguage("Portuguese");  // --lang pt
    Player p(save().string());
    EXPECT_EQ(GlobalVar::idioma, "pt");
    p.choose("BtAjustes");
    p.t.frames(2);
    ASSERT_EQ(p.t.world.sceneName(), kCenaAjustes);
    EXPECT_EQ(p.text("Titulo"), "Ajustes");
    // Any change on the page writes the save, and this is where the run's Portuguese could slip
    // into it. The file has to keep Language=2 while the game goes on in "pt".
    p.choose("BtEfeitosMenos");
    EXPECT_EQ(GlobalVar::idioma, "pt");
    std::string now = readAll(save());
    EXPECT_NE(now.find("SfxVolume=9"), std::string::npos) << now;
    EXPECT_NE(now.find("Language=2"), std::string::npos) << "the saved choice stays\n" << now;

    // The next step is taken from the saved English and not from the run's Portuguese, which would
    // have led to English. German has no title of its own, so the page falls back to the English
    // one.
    p.t.platform.setSystemLanguage("German");
    p.choose("BtIdioma");  // English -> the system's
    EXPECT_EQ(GlobalVar::idioma, "German");
    EXPECT_EQ(p.text("Titulo"), "Settings");
    now = readAll(save());
    // The save records the choice to follow the system, not the name of the language found there.
    EXPECT_NE(now.find("Language=0"), std::string::npos) << now;
    // The run's language outlives this world, so it is cleared for the tests that follow in the
    // same process.
    hooks.setRunLanguage("");
}
