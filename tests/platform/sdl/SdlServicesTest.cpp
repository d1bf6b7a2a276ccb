// What the game takes from SDL on every platform: the save folder, content files, the log, the
// language, and the refusal to run a window nobody can see.
#ifdef GW_HAVE_SDL

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/Platform.h"
#include "platform/SaveFolder.h"
#include "platform/sdl/SdlServices.h"
#include "support/ChildRun.h"

namespace fs = std::filesystem;

namespace {

// Sets (or with nullopt unsets) environment variables for one scope.
class EnvScope {
public:
    // Each old value is read before its variable is changed, so the destructor can put back what
    // was there. Names should be distinct: a repeated name would save the value set by its first
    // entry, and restoring in list order would end on that.
    EnvScope(std::initializer_list<std::pair<const char*, std::optional<std::string>>> vars) {
        for (const auto& [name, value] : vars) {
            const char* old = std::getenv(name);
            // Copied into a string at once, because a later setenv or unsetenv may invalidate the
            // pointer getenv returned.
            saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            if (value) setenv(name, value->c_str(), 1);
            else unsetenv(name);
        }
    }
    ~EnvScope() {
        for (const auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }

private:
    // nullopt means the variable was unset, which is kept apart from set but empty.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace

TEST(SdlServices, SdlsSaveFolderIsTodaysFolderInTheUsualEnvironments) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("gw-pref-" + std::to_string(getpid()));
    fs::create_directories(root);
    {
        EnvScope env{{"XDG_DATA_HOME", (root / "data").string()}, {"HOME", (root / "home").string()}};
        EXPECT_EQ(sdlPrefFolder(), resolveSaveFolder(currentSaveEnvironment()).dir);
        // The literal path pins the result; the comparison above would still pass if both
        // functions moved together.
        EXPECT_EQ(sdlPrefFolder(), (root / "data" / "greenwave").string());
    }
    {
        // With XDG_DATA_HOME unset, the folder falls back to .local/share under HOME.
        EnvScope env{{"XDG_DATA_HOME", std::nullopt}, {"HOME", (root / "home").string()}};
        EXPECT_EQ(sdlPrefFolder(), resolveSaveFolder(currentSaveEnvironment()).dir);
        EXPECT_EQ(sdlPrefFolder(), (root / "home" / ".local" / "share" / "greenwave").string());
    }
    fs::remove_all(root);
}

TEST(SdlServices, ContentFilesReadWholeThroughSdlStreams) {
    const std::string path = std::string(GW_SOURCE_DIR) + "/content/cities/Cidade01.json";
    // Binary mode keeps line endings untranslated, so the comparison is byte for byte.
    std::ifstream f(path, std::ios::binary);
    std::stringstream expected;
    expected << f.rdbuf();
    std::string got, error;
    ASSERT_TRUE(sdlReadFile(path, got, error)) << error;
    EXPECT_EQ(got, expected.str());
    EXPECT_FALSE(sdlReadFile(path + ".missing", got, error));
    EXPECT_FALSE(error.empty());
}

TEST(SdlServices, ADesktopsLanguageVariablesWinOverSdlsLocales) {
    // LC_ALL would override LC_MESSAGES, and LANGUAGE can outrank both, so they are unset.
    // LC_MESSAGES then beats LANG: pt_BR gives Portuguese although LANG says en_GB.
    EnvScope env{
        {"LANGUAGE", std::nullopt}, {"LC_ALL", std::nullopt}, {"LC_MESSAGES", "pt_BR.UTF-8"}, {"LANG", "en_GB.UTF-8"}};
    EXPECT_EQ(sdlSystemLanguage(), "Portuguese");
}

TEST(SdlServices, WithoutADisplayTheWindowedGameSaysSoAndStops) {
    // SDL_VIDEODRIVER goes too, since it could select a driver that needs no display.
    EnvScope env{{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}};
    const ChildRun r =
        runGreenwaveChild({"--seconds", "1", "--prefs", (fs::temp_directory_path() / "gw-nodisplay.txt").string()});
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("no display; use --headless"), std::string::npos) << r.err;
}

#endif
