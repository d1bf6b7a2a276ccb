/*
 * play, stop, pause, unPause and setVolume change the source's own state first and then tell the
 * device, which is handed the source itself and so finds the new values there. advance moves the
 * play head by its own count, without asking the device.
 */
#include "platform/Audio.h"

#include "platform/Platform.h"
#include "platform/World.h"

void AudioSource::onAttached() { world().audioSourceAdded(this); }
void AudioSource::onDetached() { world().audioSourceRemoved(this); }

void AudioSource::play() {
    playing_ = true;
    paused_ = false;
    playHead_ = 0;
    world().platform().audio().play(*this);
    world().soundStarted(*this);
}

void AudioSource::stop() {
    if (!playing_ && !paused_) return;
    playing_ = false;
    paused_ = false;
    playHead_ = 0;
    world().platform().audio().stop(*this);
}

void AudioSource::pause() {
    if (!playing_ || paused_) return;
    paused_ = true;
    world().platform().audio().pause(*this);
}

void AudioSource::unPause() {
    if (!paused_) return;
    paused_ = false;
    world().platform().audio().resume(*this);
}

void AudioSource::setVolume(float v) {
    v = v < 0 ? 0 : (v > 1 ? 1 : v);
    if (v == volume_) return;
    volume_ = v;
    world().platform().audio().volumeChanged(*this);
}

void AudioSource::advance(float dt) {
    if (!playing_ || paused_) return;
    playHead_ += dt;
    const float len = clip ? clip->length : 0.0f;
    if (playHead_ >= len) {
        // With a 2 s clip a head at 4.5 wraps to 0.5. The length test keeps a missing clip (length
        // 0) out of the loop, which would never end.
        if (loop && len > 0) {
            while (playHead_ >= len) playHead_ -= len;
        } else {
            playing_ = false;
            playHead_ = 0;
        }
    }
}
