#include "app/Runner.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/ContentDir.h"
#include "platform/ScreenLayout.h"
#include "platform/World.h"
#include "platform/headless/HeadlessPlatform.h"
#include "settings/Diagnostics.h"
#ifdef GW_HAVE_SDL
#include "platform/sdl/SdlHost.h"
#endif

namespace {

bool parseIntValue(const std::string& s, long long lo, long long hi, long long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || end != s.c_str() + s.size() || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool parseSeconds(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(v) || v < 0) return false;
    out = v;
    return true;
}

class JsonLinesTrace : public TraceSink {
public:
    JsonLinesTrace(std::ostream& out, const World*& world) : out_(out), world_(world) {}
    void event(const char* ev, const nlohmann::json& fields) override {
        nlohmann::ordered_json line;
        line["f"] = world_ ? world_->frameCount() : 0;
        line["t"] = world_ ? std::round(world_->time() * 1e6) / 1e6 : 0.0;
        line["rt"] = world_ ? std::round(world_->unscaledTime() * 1e6) / 1e6 : 0.0;
        line["ev"] = ev;
        if (fields.is_object())
            for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
        out_ << line.dump() << '\n';
    }

private:
    std::ostream& out_;
    const World*& world_;
};

}  // namespace

std::string gameVersion() { return GW_VERSION; }

std::string runnerUsage() {
    return R"(Usage: greenwave [options]
Plays Green Wave. With no options it opens a window and starts on the start-up screen.

  --help                 print this list and exit
  --version              print the game's version and exit
  --content DIR          the game's content folder (default: GREENWAVE_CONTENT, then
                         ../share/greenwave beside the program, then the source tree)
  --list-scenes          print the registered scene names, one a line, and exit
  --headless             run without a window (fixed time step)
  --fps N                frame rate of the headless clock (default 60)
  --seed N               seed of the game's random numbers (default 1)
  --seconds T            stop after T seconds of real (unscaled) time
  --frames N             stop after N frames
  --scene NAME           open this scene first instead of the start-up scene
  --city N               with --scene: the current city (1-6), as the menus would set it
  --mode survival|challenge
                         with --scene: the game mode, as the menus would set it
  --level N              with --mode challenge: play level N (1-24) as its level button would
  --input FILE           timed input, one event a line:
                           T tap NAME[#k] | T key escape | T press | T button NAME[#k]
  --trace FILE           write events as JSON lines
  --trace-every N        write the game state into the trace every N frames (default 60)
  --stats                print one JSON object of statistics at exit
  --prefs FILE           the saved-progress file (default: the user's data folder)
  --lang CODE            language code instead of the system's (pt, en, ...)
  --screenshot FILE      (windowed) write a PNG of the frame at --at seconds, then quit
  --at T                 time of the screenshot in seconds of real time (default 1)
  --fps-meter            show the frame-rate meter
  --resolution-overlay   show the resolution overlay
  --autoplay             let the player bot play
)";
}

std::optional<RunOptions> parseRunOptions(const std::vector<std::string>& args, std::string& error) {
    RunOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                error = "flag " + a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        long long n = 0;
        double d = 0;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--content") {
            if (!value(o.contentDir)) return std::nullopt;
        } else if (a == "--list-scenes") {
            o.listScenes = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--stats") {
            o.stats = true;
        } else if (a == "--fps-meter") {
            o.fpsMeter = true;
        } else if (a == "--resolution-overlay") {
            o.resolutionOverlay = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--fps") {
            if (!value(v)) return std::nullopt;
            if (!parseIntValue(v, 1, 10000, n)) {
                error = "--fps: '" + v + "' is not a whole number from 1 to 10000";
                return std::nullopt;
            }
            o.fps = static_cast<int>(n);
        } else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            if (!parseIntValue(v, 0, INT64_MAX, n)) {
                error = "--seed: '" + v + "' is not a whole number >= 0";
                return std::nullopt;
            }
            o.seed = static_cast<uint64_t>(n);
        } else if (a == "--seconds") {
            if (!value(v)) return std::nullopt;
            if (!parseSeconds(v, d)) {
                error = "--seconds: '" + v + "' is not a number of seconds >= 0";
                return std::nullopt;
            }
            o.seconds = d;
        } else if (a == "--frames") {
            if (!value(v)) return std::nullopt;
            if (!parseIntValue(v, 0, INT64_MAX, n)) {
                error = "--frames: '" + v + "' is not a whole number >= 0";
                return std::nullopt;
            }
            o.frames = n;
        } else if (a == "--trace-every") {
            if (!value(v)) return std::nullopt;
            if (!parseIntValue(v, 1, 1000000000, n)) {
                error = "--trace-every: '" + v + "' is not a whole number >= 1";
                return std::nullopt;
            }
            o.traceEvery = static_cast<int>(n);
        } else if (a == "--city") {
            if (!value(v)) return std::nullopt;
            if (!parseIntValue(v, 1, 6, n)) {
                error = "--city: '" + v + "' is not a city number from 1 to 6";
                return std::nullopt;
            }
            o.city = static_cast<int>(n);
        } else if (a == "--level") {
            if (!value(v)) return std::nullopt;
            if (!parseIntValue(v, 1, 24, n)) {
                error = "--level: '" + v + "' is not a level number from 1 to 24";
                return std::nullopt;
            }
            o.level = static_cast<int>(n);
        } else if (a == "--mode") {
            if (!value(v)) return std::nullopt;
            if (v != "survival" && v != "challenge") {
                error = "--mode: '" + v + "' is not 'survival' or 'challenge'";
                return std::nullopt;
            }
            o.mode = v;
        } else if (a == "--at") {
            if (!value(v)) return std::nullopt;
            if (!parseSeconds(v, d)) {
                error = "--at: '" + v + "' is not a number of seconds >= 0";
                return std::nullopt;
            }
            o.screenshotAt = d;
        } else if (a == "--scene") {
            if (!value(o.scene)) return std::nullopt;
        } else if (a == "--input") {
            if (!value(o.inputFile)) return std::nullopt;
        } else if (a == "--trace") {
            if (!value(o.traceFile)) return std::nullopt;
        } else if (a == "--prefs") {
            if (!value(o.prefsFile)) return std::nullopt;
        } else if (a == "--lang") {
            if (!value(o.lang)) return std::nullopt;
        } else if (a == "--screenshot") {
            if (!value(o.screenshotFile)) return std::nullopt;
        } else {
            error = "unknown flag '" + a + "' (see --help)";
            return std::nullopt;
        }
    }
    if (o.level && o.mode != "challenge") {
        error = "--level needs --mode challenge";
        return std::nullopt;
    }
    if (o.mode == "challenge" && !o.level && o.scene.empty()) {
        error = "--mode challenge needs --level N or --scene NAME";
        return std::nullopt;
    }
    if ((o.city || !o.mode.empty()) && o.scene.empty() && !o.level) {
        error = "--city and --mode need --scene NAME (or --level N for challenge)";
        return std::nullopt;
    }
    if (o.screenshotAt && o.screenshotFile.empty()) {
        error = "--at needs --screenshot FILE";
        return std::nullopt;
    }
    if (!o.screenshotFile.empty() && o.headless) {
        error = "--screenshot needs the window (drop --headless)";
        return std::nullopt;
    }
    return o;
}

int runGreenwave(const std::vector<std::string>& args, const GameHooks& hooks, std::ostream& out, std::ostream& err) {
    std::string error;
    auto parsed = parseRunOptions(args, error);
    if (!parsed) {
        err << "greenwave: " << error << "\n";
        return 2;
    }
    RunOptions opt = *parsed;
    if (opt.help) {
        out << runnerUsage();
        return 0;
    }
    if (opt.version) {
        out << "greenwave " << gameVersion() << "\n";
        return 0;
    }

    // The content folder before anything reads a city or the font.
    ContentSearch search;
    search.flagDir = opt.contentDir;
    if (const char* env = std::getenv("GREENWAVE_CONTENT")) search.envDir = env;
    search.executableDir = executableDir();
    search.sourceDir = GW_CONTENT_DIR;
    const auto content = findContentDir(search, error);
    if (!content) {
        err << "greenwave: " << error << "\n";
        return 1;
    }
    setContentDir(content->dir);

    // Input script first: a bad file is a usage error before anything starts.
    std::vector<TimedInput> inputs;
    if (!opt.inputFile.empty()) {
        std::ifstream f(opt.inputFile);
        if (!f) {
            err << "greenwave: --input: cannot read '" << opt.inputFile << "'\n";
            return 2;
        }
        std::stringstream ss;
        ss << f.rdbuf();
        InputScriptError ie;
        auto parsedInput = parseInputScript(ss.str(), ie);
        if (!parsedInput) {
            err << "greenwave: --input " << opt.inputFile << ":" << ie.line << ": " << ie.message << "\n";
            return 2;
        }
        inputs = std::move(*parsedInput);
    }

    const std::string language = opt.lang.empty() ? systemLanguageFromEnvironment() : languageNameFromCode(opt.lang);
    HeadlessPlatform headless(language);
    Platform* platform = &headless;
#ifdef GW_HAVE_SDL
    std::unique_ptr<SdlHost> sdl;
#endif
    if (!opt.headless && !opt.listScenes) {
#ifdef GW_HAVE_SDL
        SdlConfig cfg;
        cfg.language = language;
        cfg.fontPath = content->dir + "/fonts/DejaVuSans.ttf";
        cfg.screenshotFile = opt.screenshotFile;
        cfg.screenshotAt = opt.screenshotFile.empty() ? -1 : opt.screenshotAt.value_or(1.0);
        cfg.clips = hooks.soundClips;
        cfg.synthesize = hooks.synthesizeClip;
        sdl = SdlHost::create(cfg, error);
        if (!sdl) {
            err << "greenwave: cannot open the window: " << error << " (use --headless to run without one)\n";
            return 1;
        }
        platform = &sdl->platform();
#else
        err << "greenwave: this build has no window; run with --headless\n";
        return 2;
#endif
    }

    PreferenceStore prefs(opt.prefsFile.empty() ? PreferenceStore::defaultPath() : opt.prefsFile);
    prefs.load();
    World world(*platform, prefs, opt.seed);
    const World* tracedWorld = &world;
    std::ofstream traceFile;
    std::unique_ptr<JsonLinesTrace> trace;
    if (!opt.traceFile.empty()) {
        traceFile.open(opt.traceFile, std::ios::trunc);
        if (!traceFile) {
            err << "greenwave: --trace: cannot write '" << opt.traceFile << "'\n";
            return 2;
        }
        trace = std::make_unique<JsonLinesTrace>(traceFile, tracedWorld);
        world.setTrace(trace.get());
        prefs.onSaved = [&world](const PreferenceStore& p) {
            world.trace("save", {{"prefs", nlohmann::json(p.values())}});
        };
    }
    if (hooks.registerContent) hooks.registerContent(world);
    if (opt.listScenes) {
        for (const auto& n : world.sceneNames()) out << n << "\n";
        return 0;
    }

    if (hooks.missingContent) {
        const std::string missing = hooks.missingContent(world);
        if (!missing.empty()) {
            err << "greenwave: " << missing << "\n";
#ifdef GW_HAVE_SDL
            // Someone who started the game from a menu sees no terminal: the window says it too.
            if (sdl && opt.screenshotFile.empty()) sdl->showError("Green Wave cannot start: " + missing);
#endif
            return 1;
        }
    }

    std::string firstScene = opt.scene.empty() ? hooks.startScene : opt.scene;
    if (!opt.scene.empty() && !world.hasScene(opt.scene)) {
        err << "greenwave: --scene: no scene named '" << opt.scene << "' (see --list-scenes)\n";
        return 2;
    }
    // A run that skips the start-up scene still gets what start-up sets (language, saved
    // progress), then the city, mode or level the flags ask for.
    if (!opt.scene.empty() || opt.city || !opt.mode.empty() || opt.level) {
        if (!hooks.enterDirect) {
            err << "greenwave: --city/--mode/--level are not available in this build\n";
            return 2;
        }
        const std::string scene = hooks.enterDirect(world, opt, error);
        if (scene.empty()) {
            err << "greenwave: " << error << "\n";
            return 2;
        }
        if (opt.scene.empty()) firstScene = scene;
    }
    if (firstScene.empty() || !world.hasScene(firstScene)) {
        err << "greenwave: no scene to start with\n";
        return 1;
    }
    // The window's first scene fixes the video settings; the diagnostics go into every scene.
    bool firstLoad = true;
    const bool windowed = platform != &headless;
    world.setSceneLoadedHook([&firstLoad, windowed, &opt](World& w) {
        if (firstLoad && windowed) addVideoSetup(w);
        firstLoad = false;
        if (opt.fpsMeter) addFrameRateMeter(w);
        if (opt.resolutionOverlay) addResolutionOverlay(w);
    });
    world.loadSceneNow(firstScene);
    if (opt.autoplay && hooks.startAutoplay) hooks.startAutoplay(world);
#ifdef GW_HAVE_SDL
    if (sdl) {
        world.setRenderer(sdl.get());
        sdl->setFocusLostHandler([&world, &hooks] {
            if (hooks.onFocusLost) hooks.onFocusLost(world);
        });
    }
#endif

    const auto wallStart = std::chrono::steady_clock::now();
    const float fixedDt = 1.0f / static_cast<float>(opt.fps);
    size_t nextInput = 0;
    long long frames = 0;
    int exitCode = 0;
    auto writeState = [&] {
        if (!trace) return;
        if (hooks.stateJson) world.trace("state", hooks.stateJson());
        world.trace("ui", uiSnapshot(world));
    };
    while (true) {
        if (opt.frames && frames >= *opt.frames) break;
        if (opt.seconds && world.unscaledTime() + 1e-9 >= *opt.seconds) break;
        if (world.quitRequested()) break;
        float dt = fixedDt;
#ifdef GW_HAVE_SDL
        if (sdl) {
            if (!sdl->pollEvents(world)) break;
            dt = sdl->frameSeconds();
        }
#endif
        const double frameEnd = world.unscaledTime() + dt;
        while (nextInput < inputs.size() && inputs[nextInput].time <= frameEnd + 1e-9)
            world.queueInput(inputs[nextInput++].event);
        world.step(dt);
        ++frames;
        if (trace && opt.traceEvery > 0 && frames % opt.traceEvery == 0) writeState();
#ifdef GW_HAVE_SDL
        if (sdl && sdl->screenshotDone()) {
            if (!sdl->screenshotError().empty()) {
                err << "greenwave: --screenshot: " << sdl->screenshotError() << "\n";
                exitCode = 1;
            }
            break;
        }
#endif
    }
    if (trace && (opt.traceEvery <= 0 || frames % opt.traceEvery != 0)) writeState();

    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (opt.stats) {
        nlohmann::ordered_json s;
        s["version"] = gameVersion();
        s["content"] = content->from;
        s["frames"] = frames;
        s["gameTime"] = std::round(world.time() * 1e6) / 1e6;
        s["wallSeconds"] = wall;
        s["framesPerWallSecond"] = wall > 0 ? static_cast<double>(frames) / wall : 0.0;
        s["objectsAlive"] = world.objectCount();
        s["scene"] = world.sceneName();
        if (hooks.addStats) {
            nlohmann::json extra = nlohmann::json::object();
            hooks.addStats(world, extra);
            for (auto it = extra.begin(); it != extra.end(); ++it) s[it.key()] = it.value();
        }
        out << s.dump() << "\n";
    }
    world.setTrace(nullptr);
    world.setSceneLoadedHook(nullptr);
    return exitCode;
}
