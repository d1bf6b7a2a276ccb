// The command-line runner: parses the flags, builds a World on the headless or windowed backend,
// runs the frame loop and writes the trace and the statistics.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/Audio.h"

class World;

struct RunOptions {
    bool help = false;
    bool version = false;
    bool manPage = false;
    bool flagsMarkdown = false;
    bool gles = false;
    bool listScenes = false;
    bool headless = false;
    int fps = 60;
    uint64_t seed = 1;
    std::optional<double> seconds;
    std::optional<long long> frames;
    std::string scene;
    std::string inputFile;
    std::string traceFile;
    int traceEvery = 60;
    bool stats = false;
    std::string prefsFile;
    std::string lang;
    std::optional<int> city;
    std::string mode;  // "survival" or "challenge"
    std::optional<int> level;
    std::string screenshotFile;
    std::optional<double> screenshotAt;
    bool fpsMeter = false;
    bool resolutionOverlay = false;
    bool autoplay = false;
    bool botTrace = false;  // --bot-trace
    std::string replayFile;
    std::string daily;       // --daily YYYY-MM-DD
    std::string contentDir;  // --content DIR
};

// One command-line flag: its name, what its value is, the range a number must lie in, its
// --help text and where it goes in RunOptions. The runner's flags are one table (runFlags()):
// parsing, --help and the manual page all read it, so a new flag is one row.
struct RunFlag {
    enum class Kind {
        Switch,   // no value
        Integer,  // a whole number from `min` to `max`
        Seconds,  // a number of seconds >= 0 (the same reading as the input file's times)
        Text,     // any text; `choices` ("a|b") limits it to those words when set
    };
    // The value read from the command line: `number` for an Integer, `seconds`, `text` else.
    struct Value {
        long long number = 0;
        double seconds = 0;
        std::string text;
    };

    const char* name;   // "--fps"
    const char* alias;  // another spelling ("-h"), or nullptr
    Kind kind;
    const char* valueName;  // "N", "T", "FILE" in --help; nullptr for a switch
    long long min = 0;
    long long max = 0;
    const char* choices;  // Text only: the allowed words, "survival|challenge"; nullptr for any
    const char* expects;  // what a bad value "is not": "a whole number from 1 to 10000"
    const char* help;     // the --help text; '\n' starts another line of it
    void (*apply)(RunOptions&, const Value&);
};

// Every flag of the runner, in --help order.
const std::vector<RunFlag>& runFlags();

// Parses argv[1..]. On a bad flag returns nothing and sets `error` to a one-line message.
std::optional<RunOptions> parseRunOptions(const std::vector<std::string>& args, std::string& error);
// The --help text, made from runFlags().
std::string runnerUsage();
// The manual page (troff, section 6), from the same flag table as --help.
std::string runnerManPage();
// The flag table as Markdown, one row a flag: README's "Command line" section holds it.
std::string runnerFlagsMarkdown();
// The game's version, from the build ("0.1").
std::string gameVersion();

// What the game layer gives the runner.
struct GameHooks {
    std::function<void(World&)> registerContent;
    // After registerContent: what the game needs but the content lacks, as one line (empty when
    // everything is there). A run with missing content stops before it starts.
    std::function<std::string(const World&)> missingContent;
    std::string startScene;                                 // the scene a player's launch opens
    std::function<nlohmann::json()> stateJson;              // the "state" trace event
    std::function<void(World&, nlohmann::json&)> addStats;  // extra --stats fields, read at exit
    std::function<int()> vehiclesAlive;                     // vehicles on the streets now, for --stats
    std::function<void(World&)> statsStep;                  // with --stats, after every step
    // Enters a game directly as the menus would (--city/--mode/--level), after the start-up
    // state has been set. Returns the scene to load, or an empty string and an error message.
    std::function<std::string(World&, const RunOptions&, std::string& error)> enterDirect;
    // Starts the player bot (--autoplay) on the world.
    std::function<void(World&, const RunOptions&)> startAutoplay;
    // --lang: the language of this run's texts (an English language name; empty without the
    // flag), over the one saved in the settings, which stays saved.
    std::function<void(const std::string& language)> setRunLanguage;
    // --daily: the date (YYYY-MM-DD) the daily city is chosen from in this run; empty: today.
    std::function<void(const std::string& date)> setRunDate;
    // The window lost focus: a city game pauses, as a phone app does in the background.
    std::function<void(World&)> onFocusLost;
    // The app goes to the background (a phone's home key): pause and save.
    std::function<void(World&)> onBackground;
    // Adds the diagnostics the flags ask for to a scene that has just loaded: the video set-up
    // into the window's first scene, the frame-rate meter and the resolution overlay.
    std::function<void(World&, bool firstWindowedScene, const RunOptions&)> addDiagnostics;
    // Replays drive the frames through these: before and after every step, and how many game
    // seconds go by per real second (1; less to show a moment slowly; 0 to run unseen at full pace).
    std::function<void(World&)> beforeStep;
    std::function<void(World&)> afterStep;
    std::function<double(World&)> playSpeed;
    // --replay FILE: readies the world to play the file's game; returns its scene and sets the
    // frame rate it was recorded at, or returns "" with a one-line error.
    std::function<std::string(World&, const std::string& path, int& fps, std::string& error)> loadReplay;
    // The game's sound clips and how each one sounds (mono samples in -1..1 at the given rate).
    std::vector<AudioClip> soundClips;
    std::function<std::vector<float>(const AudioClip&, int sampleRate)> synthesizeClip;
};

#ifdef GW_HAVE_SDL
class SdlHost;
// The window drives the world: it draws it, and its focus loss and the app's move to the
// background reach the game's hooks.
void connectWindowToGame(SdlHost& host, World& world, const GameHooks& hooks);
#endif

// Runs the game; returns the process exit status (0, or 2 for a usage error, 1 for a failure).
int runGreenwave(const std::vector<std::string>& args, const GameHooks& hooks, std::ostream& out, std::ostream& err);
