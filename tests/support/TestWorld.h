// A fresh engine on the headless platform for one test, with helpers to run frames.
#pragma once

#include <string>

#include "core/GameState.h"
#include "platform/World.h"
#include "platform/headless/HeadlessPlatform.h"

struct TestWorld {
    explicit TestWorld(uint64_t seed = 1, std::string prefsPath = {})
        : prefs(std::move(prefsPath)), world(platform, prefs, seed) {
        resetClassState();
    }
    ~TestWorld() { resetClassState(); }

    static constexpr float kDt = 1.0f / 60.0f;
    void frames(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) world.step(dt);
    }
    // Runs whole frames of real time until `s` seconds have passed.
    void seconds(double s, float dt = kDt) {
        const double end = world.unscaledTime() + s - 1e-9;
        while (world.unscaledTime() < end) world.step(dt);
    }
    void tap(const std::string& name, int k = 0) {
        InputEvent e;
        e.kind = InputEvent::Kind::Tap;
        e.target = name;
        e.targetIndex = k;
        world.queueInput(e);
    }
    void key(Key k = Key::Escape) {
        InputEvent e;
        e.kind = InputEvent::Kind::Key;
        e.key = k;
        world.queueInput(e);
    }
    void press() {
        InputEvent e;
        e.kind = InputEvent::Kind::Press;
        world.queueInput(e);
    }
    void button(const std::string& name) {
        InputEvent e;
        e.kind = InputEvent::Kind::Button;
        e.target = name;
        world.queueInput(e);
    }

    HeadlessPlatform platform;
    PreferenceStore prefs;
    World world;
};
