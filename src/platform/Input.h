// Input of one frame, and the timed input files that drive headless runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Math.h"

// Escape is the back key; the arrows, Tab and Enter move and use the keyboard focus.
enum class Key { Escape, F11, Up, Down, Left, Right, Tab, BackTab, Enter, Unknown };

// "escape", "up", ..., "enter" (the input files' names); "other" for Unknown.
const char* keyName(Key k);
Key keyFromName(const std::string& name);

// One input event, as a backend or an input file produces it.
struct InputEvent {
    enum class Kind { Key, Press, Tap, Button };
    Kind kind = Kind::Press;
    Key key = Key::Unknown;
    std::string target;               // Tap: object name; Button: on-screen button's object name
    int targetIndex = 0;              // Tap/Button: the k-th active object of that name (0-based)
    std::optional<Vec2> screenPoint;  // Press from a real pointer: pixels, origin top left

    // The events a player makes: a tap on the k-th object of a name, a press of an on-screen
    // button, a key, a press on the screen (anywhere, or at a point of the view).
    static InputEvent tapOn(std::string name, int index = 0) { return aimed(Kind::Tap, std::move(name), index); }
    static InputEvent buttonOn(std::string name, int index = 0) { return aimed(Kind::Button, std::move(name), index); }
    static InputEvent keyDown(Key k) {
        InputEvent e;
        e.kind = Kind::Key;
        e.key = k;
        return e;
    }
    static InputEvent pressAt(std::optional<Vec2> point = std::nullopt) {
        InputEvent e;
        e.kind = Kind::Press;
        e.screenPoint = point;
        return e;
    }

private:
    static InputEvent aimed(Kind kind, std::string name, int index) {
        InputEvent e;
        e.kind = kind;
        e.target = std::move(name);
        e.targetIndex = index;
        return e;
    }
};

class Input {
public:
    bool getKeyDown(Key k) const;
    bool pointerDown() const { return pointerDown_; }
    Vec2 pointerPosition() const { return pointerPos_; }

    // The World fills these at the start of each frame.
    void beginFrame() {
        keysDown_.clear();
        pointerDown_ = false;
    }
    void keyDown(Key k) { keysDown_.push_back(k); }
    void press(Vec2 pos) {
        pointerDown_ = true;
        pointerPos_ = pos;
    }

private:
    std::vector<Key> keysDown_;
    bool pointerDown_ = false;
    Vec2 pointerPos_{0.0f};
};

// Reads a number of seconds >= 0 (finite, the whole text): the times of an input script and of
// the runner's --seconds and --at.
bool parseSeconds(const std::string& text, double& out);

// A timed input script: one event a line, "T tap NAME", "T tap NAME#k", "T key escape",
// "T press", "T button NAME"; T is seconds of real time; blank lines and # comments are allowed.
struct TimedInput {
    double time = 0;
    InputEvent event;
    int line = 0;
};

struct InputScriptError {
    int line = 0;
    std::string message;
};

// Parses an input script. On error returns nothing and fills `error` with the line and reason.
std::optional<std::vector<TimedInput>> parseInputScript(const std::string& text, InputScriptError& error);
