// What a player sees and can touch, in pixels of a given view (origin top left): every visible
// text and every tappable object with its tap area. The press test and the trace's "ui" event
// read the same list, so what the trace reports is what a finger hits.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/Platform.h"
#include "platform/Render.h"

class World;
class GameObject;
class Camera;

// The smallest side of a tap area, in pixels of the 1280 x 720 reference screen (scaled with the
// screen like the interface). A tappable's picture may be smaller; its tap area never is.
inline constexpr float kMinTapSize = 56.0f;

// The reference view of the trace and of the layout checks.
inline constexpr Resolution kReferenceView{1280, 720};

struct ScreenText {
    std::string text;
    Rect rect;
};

struct ScreenTappable {
    GameObject* object = nullptr;
    bool onScreenButton = false;  // a UiButton (pressed before anything in the 3D scene)
    Rect rect;                    // the tap area
    float depth = 0;              // distance from the camera (0 for on-screen buttons)
};

// A world point in pixels of `view` as the camera sees it (origin top left; z is the depth along
// the camera's view direction, at or below 0 behind it).
Vec3 projectToView(const Camera& cam, const Vec3& worldPoint, Resolution view);

// Grows a rectangle about its centre so that neither side is below `minSide`.
Rect growToMinimum(const Rect& r, float minSide);

std::vector<ScreenText> visibleTexts(World& w, Resolution view);
// On-screen buttons first (in creation order; those under a later panel that blocks taps are left
// out), then the 3D objects with a tap handler whose colliders the main camera sees and no
// blocking panel covers: the standing ones, then those riding over the board whose areas are
// free of every area listed before them (so a rider never takes a press from a standing one).
std::vector<ScreenTappable> tappables(World& w, Resolution view);
// The same into `out` (cleared first): no allocation once `out` has grown to the count.
void tappables(World& w, Resolution view, std::vector<ScreenTappable>& out);

// One object's own tap area as the main camera sees it, whatever stands around it: empty when it
// takes no taps, is out of view, behind the camera or shrunk to nothing.
std::optional<Rect> tapAreaOf(World& w, GameObject& o, Resolution view);

// {"texts":[{"text":..,"rect":[x,y,w,h]}],"tappable":[{"name":..,"rect":[x,y,w,h]}]} at 1280 x 720.
nlohmann::json uiSnapshot(World& w);
