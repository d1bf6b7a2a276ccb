/*
 * Turns a command line into one run of the game and an exit code. parseRunOptions reads the
 * arguments through the flag table, which also feeds the help, Markdown and manual texts.
 * runGreenwave then takes the stages in order: content folder, input script, save path, window or
 * headless clock, world, trace, first scene, frame loop, statistics. A stage that fails writes its
 * reason to err and hands back a non-zero code, which ends the run there. What is particular to
 * the game comes in through GameHooks, whose functions are tested before they are called because a
 * hook may be unset.
 */
#include "app/Runner.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>
#include <thread>
#include <utility>

#include "app/HeapCount.h"
#include "app/TraceWriter.h"
#include "platform/ContentDir.h"
#include "platform/Platform.h"
#include "platform/Prefs.h"
#include "platform/SaveFolder.h"
#include "platform/ScreenLayout.h"
#include "platform/World.h"
#include "platform/headless/HeadlessPlatform.h"
#ifdef GW_HAVE_SDL
#include "platform/sdl/SdlHost.h"
#include "platform/sdl/SdlServices.h"
#endif

namespace {

// Accepts the text only when strtoll consumes all of it and the number lies in lo..hi, both ends
// included: for --level (1 to 24) "24" passes, "25" and "7x" do not. out is written only on
// success.
bool parseIntValue(const std::string& s, long long lo, long long hi, long long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // strtoll reports overflow through errno and does not reset it on success, so a value left by
    // an earlier call has to be cleared first.
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || end != s.c_str() + s.size() || v < lo || v > hi) return false;
    out = v;
    return true;
}

using Kind = RunFlag::Kind;
using V = RunFlag::Value;

// clang-format off
const std::vector<RunFlag> kFlags = {
    // name                  alias  kind           value   min  max         choices  expects
    {"--help",               "-h",  Kind::Switch,  nullptr, 0, 0,          nullptr, nullptr,
     "print this list and exit", [](RunOptions& o, const V&) { o.help = true; }},
    {"--version",            nullptr, Kind::Switch, nullptr, 0, 0,         nullptr, nullptr,
     "print the game's version and exit", [](RunOptions& o, const V&) { o.version = true; }},
    {"--manpage",            nullptr, Kind::Switch, nullptr, 0, 0,         nullptr, nullptr,
     "print the manual page (troff, section 6) and exit", [](RunOptions& o, const V&) { o.manPage = true; }},
    {"--flags-markdown",     nullptr, Kind::Switch, nullptr, 0, 0,         nullptr, nullptr,
     "print this list as a Markdown table (README's \"Command line\") and exit",
     [](RunOptions& o, const V&) { o.flagsMarkdown = true; }},
    {"--content",            nullptr, Kind::Text,    "DIR", 0, 0,          nullptr, nullptr,
     "the game's content folder (default: GREENWAVE_CONTENT, then\n../share/greenwave beside the program, then the source tree)",
     [](RunOptions& o, const V& v) { o.contentDir = v.text; }},
    {"--list-scenes",        nullptr, Kind::Switch, nullptr, 0, 0,         nullptr, nullptr,
     "print the registered scene names, one a line, and exit", [](RunOptions& o, const V&) { o.listScenes = true; }},
    {"--headless",           nullptr, Kind::Switch, nullptr, 0, 0,         nullptr, nullptr,
     "run without a window (fixed time step)", [](RunOptions& o, const V&) { o.headless = true; }},
    {"--fps",                nullptr, Kind::Integer, "N",   1, 10000,      nullptr, "a whole number from 1 to 10000",
     "frame rate of the headless clock (default 60)", [](RunOptions& o, const V& v) { o.fps = static_cast<int>(v.number); }},
    {"--seed",               nullptr, Kind::Integer, "N",   0, INT64_MAX,  nullptr, "a whole number >= 0",
     "seed of the game's random numbers (default 1)", [](RunOptions& o, const V& v) { o.seed = static_cast<uint64_t>(v.number); }},
    {"--seconds",            nullptr, Kind::Seconds, "T",   0, 0,          nullptr, "a number of seconds >= 0",
     "stop after T seconds of real (unscaled) time", [](RunOptions& o, const V& v) { o.seconds = v.seconds; }},
    {"--frames",             nullptr, Kind::Integer, "N",   0, INT64_MAX,  nullptr, "a whole number >= 0",
     "stop after N frames", [](RunOptions& o, const V& v) { o.frames = v.number; }},
    {"--scene",              nullptr, Kind::Text,    "NAME", 0, 0,         nullptr, nullptr,
     "open this scene first instead of the start-up scene", [](RunOptions& o, const V& v) { o.scene = v.text; }},
    {"--city",               nullptr, Kind::Integer, "N",   1, 6,          nullptr, "a city number from 1 to 6",
     "with --scene: the current city (1-6), as the menus would set it", [](RunOptions& o, const V& v) { o.city = static_cast<int>(v.number); }},
    {"--mode",               nullptr, Kind::Text,    nullptr, 0, 0,        "survival|challenge", "'survival' or 'challenge'",
     "with --scene: the game mode, as the menus would set it", [](RunOptions& o, const V& v) { o.mode = v.text; }},
    {"--level",              nullptr, Kind::Integer, "N",   1, 24,         nullptr, "a level number from 1 to 24",
     "with --mode challenge: play level N (1-24) as its level button would", [](RunOptions& o, const V& v) { o.level = static_cast<int>(v.number); }},
    {"--input",              nullptr, Kind::Text,    "FILE", 0, 0,         nullptr, nullptr,
     "timed input, one event a line:\n  T tap NAME[#k] | T key escape | T press | T button NAME[#k]",
     [](RunOptions& o, const V& v) { o.inputFile = v.text; }},
    {"--trace",              nullptr, Kind::Text,    "FILE", 0, 0,         nullptr, nullptr,
     "write events as JSON lines", [](RunOptions& o, const V& v) { o.traceFile = v.text; }},
    {"--trace-every",        nullptr, Kind::Integer, "N",   1, 1000000000, nullptr, "a whole number >= 1",
     "write the game state into the trace every N frames (default 60)", [](RunOptions& o, const V& v) { o.traceEvery = static_cast<int>(v.number); }},
    {"--stats",              nullptr, Kind::Switch,  nullptr, 0, 0,        nullptr, nullptr,
     "print one JSON object of statistics at exit", [](RunOptions& o, const V&) { o.stats = true; }},
    {"--prefs",              nullptr, Kind::Text,    "FILE", 0, 0,         nullptr, nullptr,
     "the saved-progress file (default: the user's data folder)", [](RunOptions& o, const V& v) { o.prefsFile = v.text; }},
    {"--lang",               nullptr, Kind::Text,    "CODE", 0, 0,         nullptr, nullptr,
     "language of the texts for this run (pt, en, ...), over the system's and\n"
     "the one chosen on the settings page (that choice stays saved)", [](RunOptions& o, const V& v) { o.lang = v.text; }},
    {"--screenshot",         nullptr, Kind::Text,    "FILE", 0, 0,         nullptr, nullptr,
     "(windowed) write a PNG of the frame at --at seconds, then quit", [](RunOptions& o, const V& v) { o.screenshotFile = v.text; }},
    {"--at",                 nullptr, Kind::Seconds, "T",   0, 0,          nullptr, "a number of seconds >= 0",
     "time of the screenshot in seconds of real time (default 1)", [](RunOptions& o, const V& v) { o.screenshotAt = v.seconds; }},
    {"--gles",               nullptr, Kind::Switch,  nullptr, 0, 0,        nullptr, nullptr,
     "(windowed) draw through OpenGL ES 3.0, as on a phone", [](RunOptions& o, const V&) { o.gles = true; }},
    {"--fps-meter",          nullptr, Kind::Switch,  nullptr, 0, 0,        nullptr, nullptr,
     "show the frame-rate meter", [](RunOptions& o, const V&) { o.fpsMeter = true; }},
    {"--resolution-overlay", nullptr, Kind::Switch,  nullptr, 0, 0,        nullptr, nullptr,
     "show the resolution overlay", [](RunOptions& o, const V&) { o.resolutionOverlay = true; }},
    {"--autoplay",           nullptr, Kind::Switch,  nullptr, 0, 0,        nullptr, nullptr,
     "let the player bot play", [](RunOptions& o, const V&) { o.autoplay = true; }},
    {"--bot-trace",          nullptr, Kind::Switch,  nullptr, 0, 0,        nullptr, nullptr,
     "with --autoplay: write what the bot weighs at each junction into the\ntrace once a second",
     [](RunOptions& o, const V&) { o.botTrace = true; }},
    {"--replay",             nullptr, Kind::Text,    "FILE", 0, 0,         nullptr, nullptr,
     "play a recorded game (a file from the replays folder beside the save) and quit",
     [](RunOptions& o, const V& v) { o.replayFile = v.text; }},
    {"--daily",              nullptr, Kind::Text,    "YYYY-MM-DD", 0, 0,   nullptr, nullptr,
     "choose the daily city from this date instead of today's (UTC)",
     [](RunOptions& o, const V& v) { o.daily = v.text; }},
};
// clang-format on

// An argument as it goes into a one-line message: control bytes shown as \xNN.
std::string shown(const std::string& text) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (char c : text) {
        // Taken as unsigned, since a plain char may be signed: a byte of a UTF-8 letter would then
        // be negative and count as a control byte. A newline, 0x0a, comes out as \x0a, from hex[0]
        // and hex[10].
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) out += std::string("\\x") + hex[u >> 4] + hex[u & 15];
        else out += c;
    }
    return out;
}

// Compares the whole name or alias, so a shortened flag is not found. The result points into
// kFlags, which lives as long as the program, and is null for an unknown name; parseRunOptions
// turns that into its error.
const RunFlag* findFlag(const std::string& a) {
    for (const RunFlag& f : kFlags)
        if (a == f.name || (f.alias && a == f.alias)) return &f;
    return nullptr;
}

// Reads the value of flag `f` from `text`; false when it is out of the flag's kind or range.
bool readValue(const RunFlag& f, const std::string& text, RunFlag::Value& v) {
    // The text is kept for every kind; number and seconds are filled only by the kinds that parse
    // them.
    v.text = text;
    switch (f.kind) {
        case Kind::Switch: return true;
        case Kind::Integer: return parseIntValue(text, f.min, f.max, v.number);
        case Kind::Seconds: return parseSeconds(text, v.seconds);
        case Kind::Text:
            if (!f.choices) return true;
            // Cuts the choices at each bar and compares whole words. For "challenge" in
            // "survival|challenge" the first bar is at 8, "survival" does not match, and the rest
            // "challenge" has no bar and does. "surv" matches neither.
            for (std::string_view rest = f.choices; !rest.empty();) {
                const size_t bar = rest.find('|');
                if (rest.substr(0, bar) == text) return true;
                rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
            }
            return false;
    }
    // Reached only by a kind that no case above names.
    return false;
}

// "YYYY-MM-DD" of a real calendar day from the year 2000.
bool isCalendarDate(const std::string& s) {
    // Length, dashes and digits are settled first, because std::stoi below would throw on text
    // that is no number.
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (s[i] < '0' || s[i] > '9') return false;
    const int y = std::stoi(s.substr(0, 4)), m = std::stoi(s.substr(5, 2)), d = std::stoi(s.substr(8, 2));
    // ok() knows the lengths of months and the leap years: 2024-02-29 passes, 2023-02-29 and
    // 2024-13-01 do not.
    const std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(m)},
                                          std::chrono::day{static_cast<unsigned>(d)}};
    return y >= 2000 && ymd.ok();
}

// The checks between flags, once every flag has been read.
bool checkCombinations(const RunOptions& o, std::string& error) {
    // The rules are tried from top to bottom and the first one broken supplies the message, so
    // their order decides what the player reads.
    if (o.level && o.mode != "challenge") {
        error = "--level needs --mode challenge";
        return false;
    }
    // --mode challenge alone breaks the next rule as well; tested here first, it gets the message
    // that fits challenge.
    if (o.mode == "challenge" && !o.level && o.scene.empty()) {
        error = "--mode challenge needs --level N or --scene NAME";
        return false;
    }
    // A level brings its own city, so --level lifts the need for a scene. --city together with
    // --level passes here and is refused later by the enterDirect hook.
    if ((o.city || !o.mode.empty()) && o.scene.empty() && !o.level) {
        error = "--city and --mode need --scene NAME (or --level N for challenge)";
        return false;
    }
    // languageNameFromCode answers "Unknown" for a code it does not know. runGreenwave relies on
    // this check when it hands the name to setRunLanguage.
    if (!o.lang.empty() && languageNameFromCode(o.lang) == "Unknown") {
        error = "--lang: '" + shown(o.lang) + "' is not a language code (pt, en, es, fr, de, ...)";
        return false;
    }
    if (o.botTrace && !o.autoplay) {
        error = "--bot-trace needs --autoplay";
        return false;
    }
    // A recording names its own scene and brings its own player, so flags that choose either would
    // contradict it. Others, such as --seed, --frames and --trace, stay allowed.
    if (!o.replayFile.empty() && (!o.scene.empty() || o.city || !o.mode.empty() || o.level || o.autoplay)) {
        error = "--replay plays the recorded game: drop --scene, --city, --mode, --level and --autoplay";
        return false;
    }
    if (!o.daily.empty() && !isCalendarDate(o.daily)) {
        error = "--daily: '" + shown(o.daily) + "' is not a date written YYYY-MM-DD (from 2000-01-01)";
        return false;
    }
    // screenshotAt is optional, so --at 0 counts as given and is held to this rule too.
    if (o.screenshotAt && o.screenshotFile.empty()) {
        error = "--at needs --screenshot FILE";
        return false;
    }
    if (!o.screenshotFile.empty() && o.headless) {
        error = "--screenshot needs the window (drop --headless)";
        return false;
    }
    return true;
}

// ---- the stages of a run ----

// Reads the --input file; a file that cannot be read or parsed is a usage error (2).
int readInputFile(const RunOptions& opt, std::vector<TimedInput>& inputs, std::ostream& err) {
    if (opt.inputFile.empty()) return 0;
    // A folder or a FIFO would read as an empty script (or hang): only a regular file will do.
    std::error_code ec;
    const auto status = std::filesystem::status(opt.inputFile, ec);
    // A path that does not exist passes this test and fails at the open below, which has the
    // message for it.
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        err << "greenwave: --input: '" << shown(opt.inputFile) << "' is not a regular file\n";
        return 2;
    }
    std::ifstream f(opt.inputFile);
    if (!f) {
        err << "greenwave: --input: cannot read '" << shown(opt.inputFile) << "'\n";
        return 2;
    }
    std::stringstream ss;
    // For an empty file this insertion sets failbit on ss, but ss.str() still gives the empty
    // text, and parseInputScript decides what that means.
    ss << f.rdbuf();
    InputScriptError ie;
    auto parsed = parseInputScript(ss.str(), ie);
    if (!parsed) {
        err << "greenwave: --input " << shown(opt.inputFile) << ":" << ie.line << ": " << shown(ie.message) << "\n";
        return 2;
    }
    // The caller's list is replaced only now, so a failed read leaves it as it was.
    inputs = std::move(*parsed);
    return 0;
}

// The content folder, before anything reads a city or the font.
std::optional<ContentChoice> locateContent(const RunOptions& opt, std::ostream& err) {
    // The candidates are only gathered here; findContentDir picks one of them or explains in error
    // why none will do.
    ContentSearch search;
    search.flagDir = opt.contentDir;
    // getenv returns null for an unset variable; envDir then keeps its default.
    if (const char* env = std::getenv("GREENWAVE_CONTENT")) search.envDir = env;
    search.executableDir = executableDir();
    search.sourceDir = GW_CONTENT_DIR;
#ifdef __ANDROID__
    search.package = true;  // SDL reads relative names from the package's assets
#endif
    std::string error;
    auto content = findContentDir(search, error);
    if (!content) {
        err << "greenwave: " << error << "\n";
        return std::nullopt;
    }
    setContentDir(content->dir);
    return content;
}

// The saved-progress file: --prefs, else the player's data folder (SDL's, which on Linux is
// $XDG_DATA_HOME/greenwave or ~/.local/share/greenwave). An odd environment gets the folder the
// game could find, and a line saying where that is.
std::string savePath(const RunOptions& opt, std::ostream& err) {
    if (!opt.prefsFile.empty()) return opt.prefsFile;
    const SaveFolder folder = resolveSaveFolder(currentSaveEnvironment());
    std::string dir = folder.dir;
#ifdef GW_HAVE_SDL
    // SDL's folder replaces the resolved one only in a usual environment and only when SDL names
    // one. Otherwise the resolved folder stands.
    if (folder.usual)
        if (std::string sdl = sdlPrefFolder(); !sdl.empty()) dir = sdl;
#endif
    if (!folder.usual) err << "greenwave: " << folder.note << "\n";
    // With no folder at all the path stays empty, and the caller gets it that way instead of a
    // "/prefs.txt" at the root of the disk.
    return dir.empty() ? std::string() : dir + "/prefs.txt";
}

// The platform the world runs on: the headless clock, or the window when one is asked for.
struct Host {
    // Built in every run, also when a window opens later, so that platform has a target from the
    // start.
    HeadlessPlatform headless;
#ifdef GW_HAVE_SDL
    std::unique_ptr<SdlHost> sdl;
#endif
    // Points into this same object, so a Host must stay where it was built; the stages take it by
    // reference. openWindow redirects the pointer to the window's platform, and windowed() tells
    // the two apart by address.
    Platform* platform = &headless;

    explicit Host(const std::string& language) : headless(language) {}
    bool windowed() const { return platform != &headless; }
};

// Returns 0 both when the window has opened and when none is wanted (--headless, --list-scenes);
// in the second case host.platform stays the headless one. A window that fails to open gives 1, a
// build without SDL gives 2.
int openWindow(const RunOptions& opt, const GameHooks& hooks, const std::string& language,
               const std::string& contentDir, Host& host, std::ostream& err) {
    if (opt.headless || opt.listScenes) return 0;
#ifdef GW_HAVE_SDL
    SdlConfig cfg;
    cfg.language = language;
    cfg.fontPath = contentPath(contentDir, "fonts/DejaVuSans.ttf");
    cfg.screenshotFile = opt.screenshotFile;
    cfg.gles = opt.gles;
    // -1 goes in when no screenshot is asked for; with --screenshot but no --at the time is 1
    // second.
    cfg.screenshotAt = opt.screenshotFile.empty() ? -1 : opt.screenshotAt.value_or(1.0);
    cfg.clips = hooks.soundClips;
    cfg.synthesize = hooks.synthesizeClip;
    // Without a cache folder programCacheDir keeps its default, so no path is built from an empty
    // name.
    if (const std::string cache = resolveCacheFolder(currentSaveEnvironment()); !cache.empty())
        cfg.programCacheDir = cache + "/programs";
    std::string error;
    host.sdl = SdlHost::create(cfg, error);
    if (!host.sdl) {
        // The advice to use --headless is added only when the message does not contain it already.
        if (error.find("--headless") != std::string::npos) err << "greenwave: " << error << "\n";
        else err << "greenwave: cannot open the window: " << error << " (use --headless to run without one)\n";
        return 1;
    }
    // Has to happen before runGreenwave builds the World, which is given *host.platform once, in
    // its constructor.
    host.platform = &host.sdl->platform();
    return 0;
#else
    (void)hooks;
    (void)language;
    (void)contentDir;
    (void)host;
    err << "greenwave: this build has no window; run with --headless\n";
    return 2;
#endif
}

// The --trace file, with the saved-progress writes traced as "save" events.
struct TraceOutput {
    // Declared before sink and so destroyed after it: the sink is built on this stream.
    std::ofstream file;
    std::unique_ptr<JsonLinesTrace> sink;
    const World* world = nullptr;
};

// True when the two paths name one file: the same text once made absolute, or one file on disk
// (links, hard links, "./x" and "x").
bool sameFile(const std::string& a, const std::string& b) {
    // weakly_canonical also takes a path whose last part does not exist yet, such as a new trace
    // file, and resolves symbolic links and "./" in the part that does.
    std::error_code ea, eb;
    const auto ca = std::filesystem::weakly_canonical(a, ea), cb = std::filesystem::weakly_canonical(b, eb);
    if (!ea && !eb && ca == cb) return true;
    std::error_code ec;
    // Two hard links keep different canonical names, so the file system itself is asked. If
    // neither file exists, equivalent reports an error, which counts as not the same.
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

// Opening the trace empties its file: never the save's or the input's.
int checkTracePath(const RunOptions& opt, const std::string& prefsPath, std::ostream& err) {
    if (opt.traceFile.empty()) return 0;
    if (sameFile(opt.traceFile, prefsPath)) {
        err << "greenwave: --trace: '" << shown(opt.traceFile)
            << "' is the saved-progress file; write the trace elsewhere\n";
        return 2;
    }
    if (!opt.inputFile.empty() && sameFile(opt.traceFile, opt.inputFile)) {
        err << "greenwave: --trace: '" << shown(opt.traceFile) << "' is the --input file; write the trace elsewhere\n";
        return 2;
    }
    return 0;
}

// Opening truncates the file, so checkTracePath must have passed first. trace owns the sink and
// the world only borrows it; onSaved keeps a reference to the world, so no save may come after the
// world is gone. Without --trace nothing is set up and sink stays null, which is how runGreenwave
// knows whether the run is traced.
int openTrace(const RunOptions& opt, World& world, PreferenceStore& prefs, TraceOutput& trace, std::ostream& err) {
    if (opt.traceFile.empty()) return 0;
    // Set before the sink is built, as the sink's constructor is given this pointer.
    trace.world = &world;
    trace.file.open(opt.traceFile, std::ios::trunc);
    if (!trace.file) {
        err << "greenwave: --trace: cannot write '" << shown(opt.traceFile) << "'\n";
        return 2;
    }
    trace.sink = std::make_unique<JsonLinesTrace>(trace.file, trace.world);
    world.setTrace(trace.sink.get());
    prefs.onSaved = [&world](const PreferenceStore& p) {
        world.trace("save", {{"prefs", nlohmann::json(p.values())}});
    };
    return 0;
}

// What the game needs but the content lacks stops the run, in the window too: someone who
// started the game from a menu sees no terminal.
int checkContent(const RunOptions& opt, const GameHooks& hooks, World& world, Host& host, std::ostream& err) {
    // An unset hook means there is nothing to check; an empty answer from it means nothing is
    // missing.
    if (!hooks.missingContent) return 0;
    const std::string missing = hooks.missingContent(world);
    if (missing.empty()) return 0;
    err << "greenwave: " << missing << "\n";
#ifdef GW_HAVE_SDL
    // A screenshot run gets the message on err alone.
    if (host.sdl && opt.screenshotFile.empty()) host.sdl->showError("Green Wave cannot start: " + missing);
#else
    (void)opt;
    (void)host;
#endif
    return 1;
}

// Opens the first scene: the start-up scene, --scene, or the game the city, mode and level flags
// enter; then the diagnostics and the bot join it.
int enterFirstScene(const RunOptions& opt, const GameHooks& hooks, World& world, bool windowed, bool& firstLoad,
                    int& fps, std::ostream& err) {
    // This is only the first choice: the blocks below may replace it with the scene of the city or
    // level, or with that of the recording.
    std::string firstScene = opt.scene.empty() ? hooks.startScene : opt.scene;
    // Tested before enterDirect, which hands the --scene name back without looking it up.
    if (!opt.scene.empty() && !world.hasScene(opt.scene)) {
        err << "greenwave: --scene: no scene named '" << shown(opt.scene) << "' (see --list-scenes)\n";
        return 2;
    }
    // A run that skips the start-up scene still gets what start-up sets (language, saved
    // progress), then the city, mode or level the flags ask for.
    if (!opt.scene.empty() || opt.city || !opt.mode.empty() || opt.level) {
        if (!hooks.enterDirect) {
            err << "greenwave: --city/--mode/--level are not available in this build\n";
            return 2;
        }
        std::string error;
        const std::string scene = hooks.enterDirect(world, opt, error);
        if (scene.empty()) {
            err << "greenwave: " << error << "\n";
            return 2;
        }
        // With --scene the hook still runs for the state it sets up, but the named scene is kept.
        if (opt.scene.empty()) firstScene = scene;
    }
    // Has to be set before loadReplay, which overwrites it with the rate the game was recorded at.
    // runFrames derives its fixed step from this number.
    fps = opt.fps;
    if (!opt.replayFile.empty()) {
        if (!hooks.loadReplay) {
            err << "greenwave: --replay is not available in this build\n";
            return 2;
        }
        std::string error;
        firstScene = hooks.loadReplay(world, opt.replayFile, fps, error);
        if (firstScene.empty()) {
            err << "greenwave: --replay: " << error << "\n";
            return 2;
        }
    }
    // Catches an empty start scene as well as a name that the content did not register.
    if (firstScene.empty() || !world.hasScene(firstScene)) {
        err << "greenwave: no scene to start with\n";
        return 1;
    }
    // The window's first scene fixes the video settings; the diagnostics go into every scene.
    world.setSceneLoadedHook([&firstLoad, windowed, &opt, &hooks](World& w) {
        // The second argument is true for one load at most: the first, and only with a window.
        if (hooks.addDiagnostics) hooks.addDiagnostics(w, firstLoad && windowed, opt);
        firstLoad = false;
    });
    // The hook above has to be in place by now, or the first scene would go without its
    // diagnostics.
    world.loadSceneNow(firstScene);
    if (opt.autoplay && hooks.startAutoplay) hooks.startAutoplay(world, opt);
    return 0;
}

// What runFrames hands back to writeStats and runGreenwave. exitCode becomes 1 only when the
// screenshot reports an error; the other ways out of the loop leave it 0.
struct LoopEnd {
    // Counts world steps, not pictures: the steps a window does not draw are included.
    long long frames = 0;
    double wallSeconds = 0;
    int exitCode = 0;
    double vehicleFrames = 0;                 // vehicles alive, summed over the frames (with --stats)
    std::optional<uint64_t> heapAllocations;  // during the frames, where the build counts them
};

// The frame loop: until --frames, --seconds, a quit, the window closing or the screenshot. The
// input file's events go in on the frame whose end reaches their time.
//
// Every step is one fixed frame, in the window too: a seed and the inputs then give the same game
// wherever it runs. The window steps as often as real time asks and draws the last step; a replay
// may ask for fewer steps (a moment shown slowly) or as many as fit (running unseen).
LoopEnd runFrames(const RunOptions& opt, const GameHooks& hooks, World& world, Host& host,
                  const std::vector<TimedInput>& inputs, int fps, bool tracing, std::ostream& err) {
    LoopEnd end;
    const bool counting = opt.stats;
    // Switched on for --stats alone, since reading the clock in each phase costs time.
    if (counting) world.setProfiling(true);
    // The counter runs from the program's start, so the loop's share is the difference between two
    // readings.
    const std::optional<uint64_t> heapAtStart = heapAllocationsSoFar();
    const auto wallStart = std::chrono::steady_clock::now();
    const float fixedDt = 1.0f / static_cast<float>(fps);
    constexpr int kMostStepsPerDraw = 4;      // a slow machine sees a slower game, never a jumpy one
    constexpr int kUnseenStepsPerDraw = 600;  // a replay running ahead still answers the window
    size_t nextInput = 0;
    double runClock = 0;  // real seconds of the run (headless: one frame's length a pass)
    double owed = 0;      // game seconds real time has asked for that no step has run yet
    auto writeState = [&] {
        if (!tracing) return;
        if (hooks.stateJson) world.trace("state", hooks.stateJson());
        world.trace("ui", uiSnapshot(world));
    };
    // Asked afresh each time, as a replay's speed can change within a pass; without the hook the
    // game runs at 1.
    auto speedNow = [&] { return hooks.playSpeed ? hooks.playSpeed(world) : 1.0; };
    bool done = false;
    while (!done) {
        // Tested ahead of the step, so --frames 0 ends the run without one.
        if (opt.frames && end.frames >= *opt.frames) break;
        // The margin lets a sum that falls a hair short still count as reached. Headless at 60 fps
        // and normal speed, --seconds 2 ends after 120 passes of one step each.
        if (opt.seconds && runClock + 1e-9 >= *opt.seconds) break;
        if (world.quitRequested()) break;
        // Stays one frame's length unless a window measures real time below, so the clock of a
        // headless run does not depend on the speed of the machine.
        float realDt = fixedDt;
#ifdef GW_HAVE_SDL
        if (host.sdl) {
            if (!host.sdl->pollEvents(world)) break;
            // A screenshot keeps the fixed step: the same seed gives the same picture.
            if (opt.screenshotFile.empty()) realDt = host.sdl->frameSeconds();
        }
#endif
        const double speed = speedNow();
        int steps = 1;
        // Zero or less is the speed of a replay running unseen: it takes as many steps as a pass
        // allows, and owed is left as it is.
        if (speed <= 0) {
            steps = kUnseenStepsPerDraw;
        } else if (speed != 1.0 || host.windowed()) {
            // Time is saved up in owed and paid out in whole steps. At 60 fps and speed 1, a pass
            // of 0.06 s gives 3 steps and leaves 0.01 s for the next pass; at speed 0.5, passes of
            // one frame's length give no step and one step in turn. Headless at speed 1 skips this
            // and takes one step a pass.
            owed += static_cast<double>(realDt) * speed;
            steps = std::clamp(static_cast<int>(std::floor((owed + 1e-9) / fixedDt)), 0, kMostStepsPerDraw);
            // Time beyond one frame is dropped, so a stall is not made up later: 0.2 s at 60 fps
            // asks for 12 steps, 4 run, and the 0.133 s left is cut to 1/60 s. The lower bound
            // removes the tiny negative rest that the 1e-9 above can leave.
            owed = std::clamp(owed - steps * static_cast<double>(fixedDt), 0.0, static_cast<double>(fixedDt));
        }
#ifdef GW_HAVE_SDL
        // With no step due there is nothing to draw, and the short sleep keeps the loop from
        // spinning.
        if (host.sdl && steps == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
#endif
        // Input files are timed in real time: a replay running ahead or slowly does not move them.
        const double frameEnd = runClock + realDt;
        // The list is walked once, front to back, and stops at the first event that is not due, so
        // an event listed behind a later one waits for it. What is due goes in before the steps of
        // this pass.
        while (nextInput < inputs.size() && inputs[nextInput].time <= frameEnd + 1e-9)
            world.queueInput(inputs[nextInput++].event);
        runClock = frameEnd;
#ifdef GW_HAVE_SDL
        if (host.sdl) host.sdl->setRunSeconds(runClock);
#endif
        for (int i = 0; i < steps; ++i) {
            // Tested again inside the pass, which may hold up to 600 steps and would otherwise run
            // past --frames.
            if (opt.frames && end.frames >= *opt.frames) break;
            if (hooks.beforeStep) hooks.beforeStep(world);
#ifdef GW_HAVE_SDL
            // Only the last step of the pass gets the renderer; the ones before it have none, so
            // catching up costs no drawing.
            if (host.sdl) world.setRenderer(i + 1 == steps ? host.sdl.get() : nullptr);
#endif
            world.step(fixedDt);
            ++end.frames;
            // Both statistics hooks see the world right after the step, before afterStep has a
            // chance to change it. Dividing the sum by wall time later gives vehicle updates per
            // second.
            if (counting && hooks.vehiclesAlive) end.vehicleFrames += hooks.vehiclesAlive();
            if (counting && hooks.statsStep) hooks.statsStep(world);
            if (hooks.afterStep) hooks.afterStep(world);
            if (tracing && opt.traceEvery > 0 && end.frames % opt.traceEvery == 0) writeState();
#ifdef GW_HAVE_SDL
            if (host.sdl && host.sdl->screenshotDone()) {
                if (!host.sdl->screenshotError().empty()) {
                    err << "greenwave: --screenshot: " << host.sdl->screenshotError() << "\n";
                    end.exitCode = 1;
                }
                // The break leaves only the loop over the steps; done ends the outer loop.
                done = true;
                break;
            }
#endif
            // The remaining steps are skipped, and the test at the top of the outer loop then ends
            // the run.
            if (world.quitRequested()) break;
            // Running unseen ends as soon as there is something to show.
            if (speed <= 0 && speedNow() > 0) break;
        }
    }
    (void)host;
    (void)err;
    // Writes the closing state unless the last step has just done so: with N = 60, a run of 150
    // frames writes at 60, 120 and 150, a run of 120 frames only at 60 and 120.
    if (tracing && (opt.traceEvery <= 0 || end.frames % opt.traceEvery != 0)) writeState();
    end.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (const auto heapNow = heapAllocationsSoFar(); heapNow && heapAtStart)
        end.heapAllocations = *heapNow - *heapAtStart;
    return end;
}

// The --stats line: the runner's own figures, then the game's.
void writeStats(const GameHooks& hooks, World& world, const ContentChoice& content, const LoopEnd& loop,
                std::ostream& out) {
    // ordered_json keeps keys in the order they are set, so the runner's figures come out as
    // listed here.
    nlohmann::ordered_json s;
    s["version"] = gameVersion();
    s["content"] = content.from;
    s["frames"] = loop.frames;
    // Rounded to a millionth of a second: 0.016666668 becomes 0.016667.
    s["gameTime"] = std::round(world.time() * 1e6) / 1e6;
    s["wallSeconds"] = loop.wallSeconds;
    // A wall time of zero gives 0 and not a division by zero, whose infinity JSON cannot express.
    s["framesPerWallSecond"] = loop.wallSeconds > 0 ? static_cast<double>(loop.frames) / loop.wallSeconds : 0.0;
    s["objectsAlive"] = world.objectCount();
    s["scene"] = world.sceneName();
    s["vehicleUpdatesPerSecond"] = loop.wallSeconds > 0 ? loop.vehicleFrames / loop.wallSeconds : 0.0;
    // null in a build that does not count (the sanitizers bring their own allocator)
    s["heapAllocationsPerFrame"] =
        loop.heapAllocations && loop.frames > 0
            ? nlohmann::json(static_cast<double>(*loop.heapAllocations) / static_cast<double>(loop.frames))
            : nlohmann::json();
    // Microseconds of wall time per frame in each phase of the frame (the clock reads add a little).
    const FrameProfile& prof = world.profile();
    // Seconds * 1e6 / frames gives microseconds; multiplying by 1000, rounding and dividing again
    // keeps three decimals. 0.5 s over 300 frames becomes 1666.667. With no profiled frame each
    // phase reads 0.
    nlohmann::ordered_json phases;
    for (int p = 0; p < FrameProfile::kPhases; ++p)
        phases[FrameProfile::name(static_cast<FrameProfile::Phase>(p))] =
            prof.frames > 0 ? std::round(prof.seconds[p] * 1e6 / static_cast<double>(prof.frames) * 1000) / 1000 : 0.0;
    s["microsecondsPerFrame"] = phases;
    if (hooks.addStats) {
        // The hook fills an object of its own, which is then copied key by key behind the runner's
        // figures. A key that the runner has already set would be overwritten, so the game's names
        // have to differ. A plain json object sorts its keys, so these appear in alphabetical
        // order.
        nlohmann::json extra = nlohmann::json::object();
        hooks.addStats(world, extra);
        for (auto it = extra.begin(); it != extra.end(); ++it) s[it.key()] = it.value();
    }
    out << s.dump() << "\n";
}

}  // namespace

// Hands out the table itself, not a copy, so the caller sees the same rows that the parser and the
// three texts use.
const std::vector<RunFlag>& runFlags() { return kFlags; }

// The macro is turned into a string in this one place; --version, the manual's header and the
// stats line take it from here.
std::string gameVersion() { return GW_VERSION; }

// Built from kFlags, so a new row there needs no change here. The value is shown by its valueName
// or, failing that, by the list of choices.
std::string runnerUsage() {
    std::string u =
        "Usage: greenwave [options]\n"
        "Plays Green Wave. With no options it opens a window and starts on the start-up screen.\n"
        "A value follows its flag as '--flag value' or '--flag=value'.\n\n";
    // The column where the meanings start. A left part of up to 23 characters is padded to it,
    // which leaves a gap of at least two: "  --fps N" has 9 and gets 16 spaces. "  --mode
    // survival|challenge" has 27, so its meaning starts on the next line.
    constexpr size_t kHelpColumn = 25;
    const std::string indent(kHelpColumn, ' ');
    for (const RunFlag& f : kFlags) {
        std::string left = std::string("  ") + f.name;
        if (f.valueName) left += std::string(" ") + f.valueName;
        else if (f.choices) left += std::string(" ") + f.choices;
        if (left.size() + 2 <= kHelpColumn) u += left + std::string(kHelpColumn - left.size(), ' ');
        else u += left + "\n" + indent;
        // Line breaks inside a help text are kept, and the line after each is pushed in to the
        // same column.
        for (const char* h = f.help; *h; ++h) {
            u += *h;
            if (*h == '\n') u += indent;
        }
        u += '\n';
    }
    return u;
}

// Makes one table row for each flag. An alias stands in the same cell as the name, so --help and
// -h share a row.
std::string runnerFlagsMarkdown() {
    // A cell's text: '|' would end the cell (even inside backticks), so it is escaped.
    const auto cell = [](const std::string& text) {
        std::string c;
        for (char ch : text) {
            if (ch == '|') c += "\\|";
            else if (ch == '\n') c += ' ';
            else c += ch;
        }
        return c;
    };
    std::string t = "| flag | meaning |\n|---|---|\n";
    for (const RunFlag& f : kFlags) {
        std::string left = f.name;
        if (f.valueName) left += std::string(" ") + f.valueName;
        else if (f.choices) left += std::string(" ") + f.choices;
        std::string flag = "`" + left + "`";
        if (f.alias) flag += std::string(", `") + f.alias + "`";
        std::string help = f.help;
        // The continuation lines of --help are indented; one space is enough in a cell.
        for (size_t at; (at = help.find("\n ")) != std::string::npos;) help.erase(at + 1, 1);
        // cell has to come last: it turns line breaks into spaces, and the loop above needs those
        // breaks to find the indents.
        t += "| " + cell(flag) + " | " + cell(help) + " |\n";
    }
    return t;
}

namespace {
// Text for troff: a leading dot or quote would be read as a request, a backslash as an escape.
std::string roff(const std::string& text) {
    std::string r;
    // Starts true because the text may be put at the beginning of a line.
    bool lineStart = true;
    for (char c : text) {
        // The \& prints nothing, but the dot or quote is then no longer the first character of its
        // line.
        if (lineStart && (c == '.' || c == '\'')) r += "\\&";
        if (c == '\\') r += "\\e";
        else if (c == '-') r += "\\-";
        else r += c;
        lineStart = c == '\n';
    }
    return r;
}
}  // namespace

// The fixed parts are written in troff with their own escapes, whereas names, aliases, choices and
// help texts from kFlags go through roff first. A request such as .TP counts only at the start of
// a line, so each piece has to end with a newline before the next begins.
std::string runnerManPage() {
    std::string m = ".TH GREENWAVE 6 \"\" \"greenwave " + gameVersion() + "\" \"Games\"\n";
    m += ".SH NAME\ngreenwave \\- a traffic-control game: open and close the lights, keep the city moving\n";
    m += ".SH SYNOPSIS\n.B greenwave\n[\\fIoptions\\fR]\n";
    m += ".SH DESCRIPTION\n"
         "You look down on a small city: cars and, now and then, emergency vehicles drive through its\n"
         "junctions and over a railway crossing. Tap the traffic lights to close and open them and lower\n"
         "the barrier while a train comes; two vehicles of different streets that meet in a junction\n"
         "crash, and the game is over. With no options the game opens a window on its start-up screen.\n"
         ".PP\nA click or a touch is a tap; Escape is the back key; the arrows or Tab move a focus over\n"
         "what can be tapped and Enter taps it (a gamepad's pad, A and B do the same); F11 toggles full\n"
         "screen.\n";
    m += ".SH OPTIONS\n";
    for (const RunFlag& f : kFlags) {
        m += ".TP\n.B " + roff(f.name);
        if (f.alias) m += std::string(", ") + roff(f.alias);
        if (f.valueName) m += std::string(" \\fI") + f.valueName + "\\fR";
        else if (f.choices) m += std::string(" ") + roff(f.choices);
        m += "\n";
        std::string help = f.help;
        // troff breaks the paragraph at a line that begins with a space, as continuation lines in
        // some help texts do, so the text is made one line first.
        for (char& c : help)
            if (c == '\n') c = ' ';
        m += roff(help) + "\n";
    }
    m += ".SH ENVIRONMENT\n"
         ".TP\n.B GREENWAVE_CONTENT\nthe content folder, when \\fB\\-\\-content\\fR is not given.\n"
         ".TP\n.B XDG_DATA_HOME\nthe saved progress goes to \\fI$XDG_DATA_HOME/greenwave/prefs.txt\\fR "
         "(an absolute path only).\n"
         ".TP\n.B XDG_CACHE_HOME\ncompiled shaders are kept in \\fI$XDG_CACHE_HOME/greenwave/programs/\\fR "
         "(an absolute path only), else in \\fI~/.cache/greenwave/programs/\\fR.\n"
         ".TP\n.B LANGUAGE, LC_ALL, LC_MESSAGES, LANG\nthe language of the texts (Portuguese or English), "
         "unless \\fB\\-\\-lang\\fR or the settings page says otherwise.\n";
    m += ".SH FILES\n"
         ".TP\n.I ~/.local/share/greenwave/prefs.txt\nthe saved progress and settings.\n"
         ".TP\n.I ~/.cache/greenwave/\nwhat the game can make again (compiled shaders); safe to delete.\n"
         ".TP\n.I /usr/share/greenwave/\nthe cities and the font.\n";
    m += ".SH EXIT STATUS\n0 when the game ends normally, 1 when it cannot start (no display, missing "
         "content), 2 for a bad option or input file.\n";
    return m;
}

// Goes through the arguments once, left to right, and stops at the first bad one. When a flag with
// a value is repeated, the later value overwrites the earlier. Options are never returned
// half-filled: on failure they are dropped and error holds the message.
std::optional<RunOptions> parseRunOptions(const std::vector<std::string>& args, std::string& error) {
    RunOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        // "--flag=value" is the same as "--flag value".
        std::optional<std::string> inlineValue;
        // Split at the first '=', so --input=a=b.txt gives the value a=b.txt. Only arguments that
        // begin with two dashes are split; "-h=1" is looked up whole and is unknown.
        if (const size_t eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = a.substr(eq + 1);
            a.resize(eq);
        }
        const RunFlag* f = findFlag(a);
        if (!f) {
            error = "unknown flag '" + shown(a) + "' (see --help)";
            return std::nullopt;
        }
        RunFlag::Value v;
        // An empty value counts as one too, so --stats= is refused like --stats=1.
        if (f->kind == Kind::Switch && inlineValue) {
            error = "flag " + a + " takes no value";
            return std::nullopt;
        }
        if (f->kind != Kind::Switch) {
            // A following word that begins with two dashes is taken for the next flag; a text like
            // that can still be given as --input=--name. One dash does not stop it: in --seed -1
            // the -1 is read as the value and then fails the range.
            if (!inlineValue && (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0)) {
                error = "flag " + a + " needs a value";
                return std::nullopt;
            }
            // ++i steps over the value, so that the loop does not read it as a flag.
            const std::string text = inlineValue ? *inlineValue : args[++i];
            if (text.empty()) {
                error = std::string(f->name) + ": the value is empty";
                return std::nullopt;
            }
            if (!readValue(*f, text, v)) {
                error =
                    std::string(f->name) + ": '" + shown(text) + "' is not " + (f->expects ? f->expects : "accepted");
                return std::nullopt;
            }
        }
        // The row's own function stores the value. Some of them narrow the number to int, which
        // holds because readValue has already kept it within the row's min and max.
        f->apply(o, v);
    }
    // Done after the loop, so that the flags may come in any order.
    if (!checkCombinations(o, error)) return std::nullopt;
    return o;
}

#ifdef GW_HAVE_SDL
// Both handlers keep references to world and hooks, so these must live for as long as the window
// may call them; an unset hook makes the call do nothing. The renderer set here is only the
// starting value, as runFrames sets it anew for each step.
void connectWindowToGame(SdlHost& host, World& world, const GameHooks& hooks) {
    world.setRenderer(&host);
    host.setFocusLostHandler([&world, &hooks] {
        if (hooks.onFocusLost) hooks.onFocusLost(world);
    });
    host.setBackgroundHandler([&world, &hooks] {
        if (hooks.onBackground) hooks.onBackground(world);
    });
}
#endif

// Returns 0 for a normal end, 1 when something could not be started or written, and 2 for a usage
// error. The order of the local objects matters: the world is given the platform and the
// preferences, and the trace is given the world, so each is declared after what it uses and
// destroyed before it.
int runGreenwave(const std::vector<std::string>& args, const GameHooks& hooks, std::ostream& out, std::ostream& err) {
    std::string error;
    auto parsed = parseRunOptions(args, error);
    if (!parsed) {
        err << "greenwave: " << error << "\n";
        return 2;
    }
    const RunOptions opt = *parsed;
    // The four text flags are answered before anything is looked up or opened. If several are
    // given, the first in this order wins: --version --help prints the help.
    if (opt.help) {
        out << runnerUsage();
        return 0;
    }
    if (opt.version) {
        out << "greenwave " << gameVersion() << "\n";
        return 0;
    }
    if (opt.manPage) {
        out << runnerManPage();
        return 0;
    }
    if (opt.flagsMarkdown) {
        out << runnerFlagsMarkdown();
        return 0;
    }
    const auto content = locateContent(opt, err);
    if (!content) return 1;
    // The input file first: a bad file is a usage error before anything starts.
    std::vector<TimedInput> inputs;
    if (int rc = readInputFile(opt, inputs, err)) return rc;

#ifdef GW_HAVE_SDL
    const std::string systemLanguage = sdlSystemLanguage();
#else
    const std::string systemLanguage = systemLanguageFromEnvironment();
#endif
    // The platform keeps the system's language (the settings page's "the system's" choice);
    // --lang is this run's language over any saved choice.
    if (hooks.setRunLanguage) hooks.setRunLanguage(opt.lang.empty() ? std::string() : languageNameFromCode(opt.lang));
    // A destructor does this because many returns follow, and the name kept by the language hook
    // would otherwise carry over into a later run in the same process.
    struct RunLanguageEnds {  // with the run, on every way out
        const GameHooks& hooks;
        ~RunLanguageEnds() {
            if (hooks.setRunLanguage) hooks.setRunLanguage("");
        }
    } runLanguageEnds{hooks};
    // Without --daily the date is empty and is passed on all the same, which clears whatever was
    // set before.
    if (hooks.setRunDate) hooks.setRunDate(opt.daily);
    struct RunDateEnds {
        const GameHooks& hooks;
        ~RunDateEnds() {
            if (hooks.setRunDate) hooks.setRunDate("");
        }
    } runDateEnds{hooks};
    const std::string prefsPath = savePath(opt, err);
    // Done before the window opens, and above all before openTrace, which would already have
    // emptied the file.
    if (int rc = checkTracePath(opt, prefsPath, err)) return rc;
    Host host(systemLanguage);
    if (int rc = openWindow(opt, hooks, systemLanguage, content->dir, host, err)) return rc;

    // Loaded before the world is given the store, and before openTrace sets onSaved.
    PreferenceStore prefs(prefsPath);
    prefs.load();
    World world(*host.platform, prefs, opt.seed);
    TraceOutput trace;
    if (int rc = openTrace(opt, world, prefs, trace, err)) return rc;
    if (hooks.registerContent) hooks.registerContent(world);

    // Needs the registered scenes but comes ahead of the content check, so the names can be listed
    // even when that check would stop the game.
    if (opt.listScenes) {
        for (const auto& n : world.sceneNames()) out << n << "\n";
        return 0;
    }
    if (int rc = checkContent(opt, hooks, world, host, err)) return rc;

    // Lives here and not in enterFirstScene, because the scene hook installed there keeps a
    // reference to it and goes on being called during the frame loop.
    bool firstLoad = true;
    int fps = opt.fps;
    if (int rc = enterFirstScene(opt, hooks, world, host.windowed(), firstLoad, fps, err)) return rc;
#ifdef GW_HAVE_SDL
    if (host.sdl) connectWindowToGame(*host.sdl, world, hooks);
#endif

    const LoopEnd loop = runFrames(opt, hooks, world, host, inputs, fps, trace.sink != nullptr, err);
    // Written while the world still holds its last scene, from which the game's figures are read.
    if (opt.stats) writeStats(hooks, world, *content, loop, out);
    // Detached before finish() closes the account, so nothing more reaches the sink. The scene
    // hook goes too, as it refers to variables of this function.
    world.setTrace(nullptr);
    world.setSceneLoadedHook(nullptr);
    // A trace that could not be written in full turns a normal end into 1, but does not replace a
    // code the loop has already set. The system's reason is added only when an error number was
    // kept.
    if (trace.sink && !trace.sink->finish()) {
        const int e = trace.sink->failedErrno();
        err << "greenwave: --trace: writing '" << shown(opt.traceFile) << "' failed"
            << (e ? std::string(" (") + std::strerror(e) + ")" : std::string()) << "; the trace is incomplete\n";
        return loop.exitCode ? loop.exitCode : 1;
    }
    return loop.exitCode;
}
