// Menus without a pointer: the arrows and Tab move a focus over what can be tapped (the same
// tap areas a finger hits), Enter taps the focused thing. A gamepad's pad and A button arrive
// as the same keys.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Input.h"
#include "platform/Ref.h"
#include "platform/Screen.h"

class World;
class GameObject;

// The index the key moves the focus to among `areas` (tap areas in screen pixels), from
// `current` (-1: nothing focused yet: every key then picks the first area in reading order, or
// the last for BackTab). Tab and BackTab walk the reading order (rows top to bottom, left to
// right in a row) round and round; an arrow goes to the nearest area in its direction and stays
// put when there is none. -1 when there are no areas.
int nextFocus(const std::vector<Rect>& areas, int current, Key key);

class KeyboardFocus {
public:
    // Handles a navigation key (arrows, Tab, BackTab, Enter). Enter taps the focused object, or
    // focuses the first one when none is; with nothing tappable on screen Enter is a press at the
    // screen's centre (a "tap anywhere"). Returns the focused object's name for the trace.
    std::string handle(World& w, Key key);
    // The focused object's tap area in pixels of `view`, while it is still tappable.
    std::optional<Rect> rect(World& w, Resolution view) const;
    GameObject* focused() const { return focused_.get(); }

private:
    Ref<GameObject> focused_;
};
