/*
 * The train alternates between waiting and running: TremDelay counts the wait down, and the frame
 * it returns true already starts the sounds and takes the first step in MoveTrem. During a run the
 * shared sc_CancelaCtrl::tremOn is set again every frame, and passing the end position clears it
 * and puts the train back at the start.
 */
#include "devices/sc_TremCtrl.h"

#include <algorithm>

#include "core/GlobalVar.h"
#include "core/sc_GameCtrl.h"
#include "devices/sc_CancelaCtrl.h"
#include "platform/Audio.h"
#include "platform/World.h"

void sc_TremCtrl::Awake() {
    startPosition = Vec3(17.53f, 1.89f, 55.0f);
    endPosition = Vec3(17.53f, 1.89f, -36.0f);
    maxDelay = 35;
    minDelay = 25;
    timeNewDelay = 40;
    tremDelay = world().random().range(25.0f, 35.0f);
    tremSpeed = 6;
    tremOn = false;
    transform().setPosition(startPosition);
}

void sc_TremCtrl::Update() {
    if (!tremOn) tremOn = TremDelay();
    if (tremOn) {
        sc_CancelaCtrl::tremOn = true;
        // A paused rolling sound is continued below, not started over (that would sound the
        // horn again after every pause).
        if (audioTrem && !audioTrem->isPlaying() && !audioTrem->isPaused()) {
            if (buzinaTrem) buzinaTrem->play();
            audioTrem->play();
        }
        MoveTrem();
    }
    if (GlobalVar::pausaOn) {
        if (audioTrem && audioTrem->isPlaying()) {
            audioTrem->pause();
            if (buzinaTrem) buzinaTrem->pause();
        }
    } else if (audioTrem && !audioTrem->isPlaying()) {
        audioTrem->unPause();
        if (buzinaTrem) buzinaTrem->unPause();
    }
}

bool sc_TremCtrl::TremDelay() {
    if (sc_GameCtrl::gameOver) return false;
    const float dt = deltaTime();
    tremDelay -= dt;
    // Runs down only while the train waits, since Update does not call this during a run.
    timeNewDelay -= dt;
    if (timeNewDelay <= 0) {
        // Each 40 s of waiting takes 1 s off both bounds, from 25-35 to 24-34 and on to the floors
        // 5 and 10, so the lower bound stays below the upper.
        maxDelay = std::max(10.0f, maxDelay - 1);
        minDelay = std::max(5.0f, minDelay - 1);
        timeNewDelay = 40;
    }
    if (tremDelay > 0) return false;
    tremDelay = world().random().range(minDelay, maxDelay);
    return true;
}

void sc_TremCtrl::MoveTrem() {
    const float dt = deltaTime();
    if (sc_GameCtrl::gameOver) {
        // The speed falls by 1 per second, so from 6 the train needs about 6 s and 18 units to
        // stop.
        tremSpeed = std::max(0.0f, tremSpeed - dt);
        if (tremSpeed == 0) {
            tremOn = false;
            if (audioTrem) audioTrem->stop();
        }
    }
    transform().translate(Vec3(0, -tremSpeed * dt, 0));
    // The step is along the train's own -y but the end is tested on z, so the object must be
    // turned so that the one lowers the other. The 91 units take about 15 s at speed 6.
    if (transform().position().z < endPosition.z) {
        sc_CancelaCtrl::tremOn = false;
        tremOn = false;
        if (audioTrem) audioTrem->stop();
        transform().setPosition(startPosition);
    }
}
