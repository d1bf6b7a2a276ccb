// The screen as scripts see it: its size, the quality settings, rectangles in pixels and the
// immediate-mode GUI's text fields. Small on purpose: World.h holds these by value.
#pragma once

#include <string>
#include <vector>

#include "platform/Math.h"

struct Resolution {
    int width = 1280;
    int height = 720;
    bool operator==(const Resolution&) const = default;
};

struct QualitySettings {
    int vSyncCount = 0;
    int antiAliasing = 0;
    int shadowCascades = 0;
    float shadowDistance = 50;
    bool anisotropicFiltering = false;
    bool realtimeReflectionProbes = false;
    bool shadows = true;
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // pixels, origin top left
    bool contains(const Vec2& p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
};

// Immediate-mode GUI: scripts draw text fields from OnGUI; the backend draws the last frame's list.
struct GuiStyle {
    int fontSize = 14;
    Color textColor = Color::white();
};

class Gui {
public:
    // Draws a text field and hands back its text (no typing reaches it in this game).
    std::string textField(const Rect& r, const std::string& text, const GuiStyle& style);

    struct Field {
        Rect rect;
        std::string text;
        GuiStyle style;
    };
    const std::vector<Field>& fields() const { return fields_; }
    void beginFrame() { fields_.clear(); }

private:
    std::vector<Field> fields_;
};
