// Sound through SDL_mixer: mirrors the sources' play, stop, pause, resume and volume onto mixer
// channels, with every clip synthesised once at start-up. Without a sound device it stays silent.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Audio.h"

struct Mix_Chunk;

using ClipSynthesizer = std::function<std::vector<float>(const AudioClip&, int sampleRate)>;

class SdlAudio : public AudioDevice {
public:
    SdlAudio() = default;
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Opens the device and makes the clips; false (and a reason) when there is no device.
    bool open(const std::vector<AudioClip>& clips, ClipSynthesizer synth, std::string& error);
    bool isOpen() const { return open_; }

    void play(const AudioSource& s) override;
    void stop(const AudioSource& s) override;
    void pause(const AudioSource& s) override;
    void resume(const AudioSource& s) override;
    void volumeChanged(const AudioSource& s) override;
    void sourceGone(const AudioSource& s) override;
    void setGains(float effects, float city) override;

    // Mixer channel playing the source, or -1.
    int channelOf(const AudioSource& s) const;

private:
    struct Clip {
        std::vector<int16_t> samples;  // interleaved stereo
        Mix_Chunk* chunk = nullptr;
    };
    Mix_Chunk* chunkFor(const AudioClip& c);
    // Sets the channel's mixer volume: the source's own volume times its kind's gain.
    void applyVolume(int channel);

    bool open_ = false;
    int rate_ = 44100;
    ClipSynthesizer synth_;
    std::map<std::string, Clip> clips_;
    std::unordered_map<uint64_t, int> channelOfSource_;
    std::vector<uint64_t> ownerOfChannel_;
    std::vector<float> volumeOfChannel_;  // the source's own volume
    std::vector<bool> cityChannel_;       // the source plays a city sound
    float effectsGain_ = 1.0f, cityGain_ = 1.0f;
};
