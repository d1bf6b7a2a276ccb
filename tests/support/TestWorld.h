// A fresh engine on the headless platform for one test, with helpers to run frames.
#pragma once

#include <string>

#include "core/GameState.h"
#include "platform/Prefs.h"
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
    void tap(const std::string& name, int k = 0) { world.queueInput(InputEvent::tapOn(name, k)); }
    void key(Key k = Key::Escape) { world.queueInput(InputEvent::keyDown(k)); }
    void press() { world.queueInput(InputEvent::pressAt()); }
    void button(const std::string& name) { world.queueInput(InputEvent::buttonOn(name)); }

    // Keyboard menus: a key pressed and its frame run, the name of the focused object, and Tab
    // pressed until `name` has the focus (false when `tries` presses never reach it).
    void pressKey(Key k) {
        key(k);
        frames(1);
    }
    std::string focused() const {
        const GameObject* o = world.focusedObject();
        return o ? o->name() : "";
    }
    bool tabTo(const std::string& name, int tries) {
        for (int i = 0; i < tries; ++i) {
            if (focused() == name) return true;
            pressKey(Key::Tab);
        }
        return false;
    }

    HeadlessPlatform platform;
    PreferenceStore prefs;
    World world;
};
