// A replay: how one city game began (mode, city or level, the random generator and the clock)
// and every input that took effect in it, by frame. Fed back through the same frames it plays the
// same game again, crash for crash. The file is text: one header line, then one event a line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Input.h"
#include "platform/Random.h"
#include "platform/World.h"

struct ReplayEvent {
    enum class Kind { Tap, Button, Key, Press, Pause };
    uint64_t frame = 1;  // 1 = the game's first frame
    Kind kind = Kind::Press;
    std::string target;  // Tap, Button: the object's name
    int index = 0;       // Tap, Button: 0-based among active objects of that name
};

struct Replay {
    std::string version;              // the game version that recorded it
    std::string scene;                // the city scene it was played in
    int gameMode = 1;                 // 0 Challenge, 1 Survival (GlobalVar::gameMode)
    int city = 1;                     // 1..6
    int level = 0;                    // Challenge: 1..24; Survival: 0
    bool timerOn = true;              // the emergency countdown switch
    bool lessonSeen = true;           // the first level's lesson was already behind the player
    int fps = 60;                     // frames per second of game time at time scale 1
    Random::State rng{};              // the generator when the scene began to build
    World::ClockState clock;          // the clock at the same moment
    uint64_t frames = 0;              // frames the game ran, first to last
    int score = -1;                   // its final score, -1 when it had none yet
    std::vector<ReplayEvent> events;  // in frame order
};

// The game version a replay is recorded with and must be played with.
std::string replayVersionAtual();

std::string formatReplay(const Replay& r);
// Reads a replay file's text. On a bad text: nothing, and `error` says which line and why.
// A file from another version is refused with a message naming both versions.
std::optional<Replay> parseReplay(const std::string& text, std::string& error);

// The replay's events of one frame as input events (Pause is not an input: see wantsPause).
std::vector<InputEvent> replayInputsOfFrame(const Replay& r, uint64_t frame, size_t& cursor, bool& wantsPause);
