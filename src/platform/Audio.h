// Sound sources. A source keeps its own logical state (playing, paused, play head) so that the
// game behaves the same with or without a sound card; a backend device mirrors it to speakers.
#pragma once

#include <memory>
#include <string>

#include "platform/GameObject.h"

// A named clip; the backend synthesises its samples from the name at start-up.
struct AudioClip {
    std::string name;
    float length = 1.0f;     // seconds
    bool citySound = false;  // the city's (traffic, sirens, the train), else an interface effect
};
using AudioClipRef = std::shared_ptr<const AudioClip>;

class AudioSource : public Component {
public:
    AudioClipRef clip;
    bool loop = false;
    bool playOnAwake = false;

    void play();  // from the beginning
    void stop();
    void pause();    // only a playing source
    void unPause();  // only a paused source
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    float volume() const { return volume_; }
    void setVolume(float v);
    float time() const { return playHead_; }

    // Advances the play head by real time; the World calls it every frame.
    void advance(float unscaledDt);
    uint64_t id() const { return reinterpret_cast<uintptr_t>(this); }

protected:
    void onAttached() override;
    void onDetached() override;

private:
    bool playing_ = false;
    bool paused_ = false;
    float playHead_ = 0;
    float volume_ = 1.0f;
};

// What a sound backend does with the sources' state changes.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual void play(const AudioSource&) {}
    virtual void stop(const AudioSource&) {}
    virtual void pause(const AudioSource&) {}
    virtual void resume(const AudioSource&) {}
    virtual void volumeChanged(const AudioSource&) {}
    virtual void sourceGone(const AudioSource&) {}
    // The player's volumes (0..1) of interface effects and of the city's sounds; they scale every
    // source's own volume.
    virtual void setGains(float /*effects*/, float /*city*/) {}
};
