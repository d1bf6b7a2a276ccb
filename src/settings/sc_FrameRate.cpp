#include "settings/sc_FrameRate.h"

#include <cmath>
#include <cstdio>
#include <iostream>

#include "platform/Render.h"
#include "platform/World.h"

void sc_FrameRate::Awake() {
    fRate = getComponent<UiText>();
    if (!fRate) {
        std::cerr << "UtilityFramesPerSecond needs a GUIText component!\n";
        setEnabled(false);
        return;
    }
    timeleft = updateInterval;
}

void sc_FrameRate::Update() {
    const float dt = deltaTime();
    // A paused frame has no rate of its own; the interval waits for the game to run again.
    if (dt <= 0) return;
    timeleft -= dt;
    accum += world().timeScale() / dt;
    ++frames;
    if (timeleft <= 0) {
        // The colour follows the rate as shown, to two decimals: a steady 30 frames a second sums
        // to 29.99998 in floats and would read "30.00" in yellow.
        const double rate = std::round(static_cast<double>(accum) / frames * 100.0) / 100.0;
        if (UiText* t = fRate.get()) {
            char buf[48];
            std::snprintf(buf, sizeof buf, "%.2f FPS", rate);
            t->text = buf;
            t->material.color = rate < 10 ? Color::red() : (rate < 30 ? Color::yellow() : Color::green());
        }
        timeleft = updateInterval;
        accum = 0;
        frames = 0;
    }
}
