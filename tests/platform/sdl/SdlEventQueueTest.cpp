// The game as a phone drives it, through SDL's own event queue: events pushed with SDL_PushEvent
// go through the window's event translation into a running city game (hidden window; SDL's
// off-screen driver when there is no display).
#ifdef GW_HAVE_SDL

#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>

#include "app/GameHooks.h"
#include "app/Runner.h"
#include "core/GameState.h"
#include "core/GlobalVar.h"
#include "devices/sc_SemaforosCtrl.h"
#include "platform/Platform.h"
#include "platform/Prefs.h"
#include "platform/Render.h"
#include "platform/World.h"
#include "platform/sdl/SdlHost.h"
#include "support/GlLeaks.h"

namespace fs = std::filesystem;

namespace {

// Records the keys the world saw.
struct KeyWatcher : Behaviour {
    std::vector<Key> seen;
    void Update() override {
        for (Key k : {Key::Escape, Key::Enter, Key::Up, Key::Down, Key::Left, Key::Right, Key::Tab})
            if (world().input().getKeyDown(k)) seen.push_back(k);
    }
};

class SdlEventQueue : public ::testing::Test {
protected:
    void SetUp() override {
        GW_LEAKS_OFF();
        if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        dir_ = fs::temp_directory_path() / ("gw-events-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        SdlConfig cfg;
        cfg.hiddenWindow = true;
        cfg.language = "English";
        cfg.fontPath = std::string(GW_SOURCE_DIR) + "/content/fonts/DejaVuSans.ttf";
        std::string error;
        host_ = SdlHost::create(cfg, error);
        if (!host_) GTEST_SKIP() << "no window here: " << error;
        resetClassState();
        prefs_ = std::make_unique<PreferenceStore>(save().string());
        world_ = std::make_unique<World>(host_->platform(), *prefs_, 1);
        hooks_.registerContent(*world_);
        connectWindowToGame(*host_, *world_, hooks_);
    }
    void TearDown() override {
        world_.reset();
        host_.reset();
        resetClassState();
        GW_LEAKS_ON();
        fs::remove_all(dir_);
    }

    fs::path save() const { return dir_ / "prefs.txt"; }
    World& world() { return *world_; }

    // A Survival game of city 2, entered as the menus would, running for a moment.
    void playSurvival() {
        RunOptions o;
        o.scene = "Cidade01";
        o.city = 2;
        o.mode = "survival";
        std::string error;
        const std::string scene = hooks_.enterDirect(world(), o, error);
        ASSERT_FALSE(scene.empty()) << error;
        world().loadSceneNow(scene);
        step(5);
        ASSERT_FALSE(GlobalVar::pausaOn);
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world().step(1.0f / 60.0f);
    }
    // Pushes one event onto SDL's queue, lets the window read the queue, and runs a frame.
    void push(SDL_Event e) {
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        ASSERT_TRUE(host_->pollEvents(world()));
        step();
    }
    // Where an object stands on the window, as SDL's finger events give it (0..1 of the window).
    SDL_FPoint onWindow(const std::string& name) {
        GameObject* o = world().find(name);
        Camera* cam = world().mainCamera();
        EXPECT_TRUE(o && cam) << name;
        if (!o || !cam) return {0.5f, 0.5f};
        const Resolution view = host_->platform().screenSize();
        const Vec3 s = cam->worldToScreenPoint(o->transform().position());
        const SdlHost::Viewport v = host_->viewport();
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(SDL_GL_GetCurrentWindow(), &dw, &dh);
        const float px = static_cast<float>(v.x) + s.x * static_cast<float>(v.width) / static_cast<float>(view.width);
        const float py = static_cast<float>(v.y) + (static_cast<float>(view.height) - s.y) *
                                                       static_cast<float>(v.height) / static_cast<float>(view.height);
        return {px / static_cast<float>(dw), py / static_cast<float>(dh)};
    }
    void tapFinger(SDL_FPoint p) {
        SDL_Event e{};
        e.type = SDL_FINGERDOWN;
        e.tfinger.x = p.x;
        e.tfinger.y = p.y;
        e.tfinger.fingerId = 1;
        push(e);
        e.type = SDL_FINGERUP;
        push(e);
    }
    void clickMouse(SDL_FPoint p) {
        SDL_Window* win = SDL_GL_GetCurrentWindow();
        int ww = 0, wh = 0;
        SDL_GetWindowSize(win, &ww, &wh);
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.windowID = SDL_GetWindowID(win);
        e.button.x = static_cast<int>(p.x * static_cast<float>(ww));
        e.button.y = static_cast<int>(p.y * static_cast<float>(wh));
        push(e);
        e.type = SDL_MOUSEBUTTONUP;
        push(e);
    }

    std::unique_ptr<SdlHost> host_;
    std::unique_ptr<PreferenceStore> prefs_;
    std::unique_ptr<World> world_;
    GameHooks hooks_ = gameHooks();
    fs::path dir_;
};

std::string readAll(const fs::path& p) {
    std::ifstream f(p);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

}  // namespace

// Android may end an app in the background without a word: either notice pauses the running
// game and saves the progress.
TEST_F(SdlEventQueue, GoingToTheBackgroundPausesTheGameAndSaves) {
    const std::pair<Uint32, const char*> cases[] = {{SDL_APP_WILLENTERBACKGROUND, "will enter the background"},
                                                    {SDL_APP_DIDENTERBACKGROUND, "did enter the background"}};
    for (const auto& [type, what] : cases) {
        fs::remove(save());
        playSurvival();
        SDL_Event e{};
        e.type = type;
        push(e);
        EXPECT_TRUE(GlobalVar::pausaOn) << what;
        const std::string saved = readAll(save());
        EXPECT_NE(saved.find("LastCity=2"), std::string::npos) << what << ": " << saved;
        const double at = world().time();
        step(30);
        EXPECT_EQ(world().time(), at) << what << ": the city stands still";
    }
}

// When the system ends the app, the progress is saved before the loop ends.
TEST_F(SdlEventQueue, WhenTheSystemEndsTheAppTheProgressIsSavedAndTheLoopEnds) {
    fs::remove(save());
    playSurvival();
    SDL_Event e{};
    e.type = SDL_APP_TERMINATING;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    EXPECT_FALSE(host_->pollEvents(world()));
    const std::string saved = readAll(save());
    EXPECT_NE(saved.find("LastCity=2"), std::string::npos) << saved;
}

// A finger on a light button switches that light, once, exactly as a click there does; a finger
// on an empty corner of the city switches nothing.
TEST_F(SdlEventQueue, AFingerTapReachesTheLightButtonAsAClickDoes) {
    playSurvival();
    auto* light = world().find("BotaoSemaforo01")->getComponent<sc_SemaforosCtrl>();
    ASSERT_NE(light, nullptr);
    const SDL_FPoint button = onWindow("BotaoSemaforo01");
    struct Case {
        const char* what;
        bool finger;
        SDL_FPoint at;
        bool switches;
    };
    const Case cases[] = {
        {"finger on the button", true, button, true},
        {"click on the button", false, button, true},
        {"finger on a corner", true, {0.01f, 0.99f}, false},
        {"click on a corner", false, {0.01f, 0.99f}, false},
    };
    for (const Case& c : cases) {
        const auto before = light->status;
        c.finger ? tapFinger(c.at) : clickMouse(c.at);
        step(40);  // past the amber
        EXPECT_EQ(light->status != before, c.switches) << c.what;
    }
}

// Android's Back, a gamepad's B and Back are Escape (a running game pauses on it); A is Enter and
// the pad moves the focus.
TEST_F(SdlEventQueue, TheBackKeyAndTheGamepadReachTheGameAsItsKeys) {
    world().registerScene("Teclas", [](World& w) { w.createObject("Watcher")->addComponent<KeyWatcher>(); });
    world().loadSceneNow("Teclas");
    auto* watcher = world().find("Watcher")->getComponent<KeyWatcher>();
    auto key = [](SDL_Keycode sym, SDL_Scancode code) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = code;
        return e;
    };
    auto pad = [](Uint8 button) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERBUTTONDOWN;
        e.cbutton.button = button;
        return e;
    };
    struct Case {
        const char* what;
        SDL_Event event;
        Key key;
    };
    const Case cases[] = {
        {"Android's Back", key(SDLK_AC_BACK, SDL_SCANCODE_AC_BACK), Key::Escape},
        {"Escape", key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), Key::Escape},
        {"gamepad B", pad(SDL_CONTROLLER_BUTTON_B), Key::Escape},
        {"gamepad Back", pad(SDL_CONTROLLER_BUTTON_BACK), Key::Escape},
        {"gamepad A", pad(SDL_CONTROLLER_BUTTON_A), Key::Enter},
        {"pad up", pad(SDL_CONTROLLER_BUTTON_DPAD_UP), Key::Up},
        {"pad right", pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), Key::Right},
    };
    for (const Case& c : cases) {
        watcher->seen.clear();
        push(c.event);
        EXPECT_EQ(watcher->seen, std::vector<Key>{c.key}) << c.what;
    }

    playSurvival();
    push(key(SDLK_AC_BACK, SDL_SCANCODE_AC_BACK));
    EXPECT_TRUE(GlobalVar::pausaOn) << "Back pauses a running game";
}

#endif
