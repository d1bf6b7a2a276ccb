// Sound through SDL_mixer: mirrors the sources' play, stop, pause, resume and volume onto mixer
// channels. Every clip is synthesised once, on a worker thread from start-up on, so that the
// first frame does not wait for them. Without a sound device it stays silent.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/Audio.h"

struct Mix_Chunk;

// Called from the worker thread as well as the game's: it must not share state between calls.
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
    // The clip's interleaved stereo samples: made by the worker, or here when the worker has not
    // started on it yet.
    std::vector<int16_t> samplesFor(const AudioClip& c);
    std::vector<int16_t> synthesize(const AudioClip& c) const;
    // Sets the channel's mixer volume: the source's own volume times its kind's gain.
    void applyVolume(int channel);

    bool open_ = false;
    int rate_ = 44100;
    ClipSynthesizer synth_;
    std::map<std::string, Clip> clips_;
    // Clips handed to the worker at open: each one is made once, by whichever thread claims it.
    struct Pending {
        enum State { ToMake, Making, Made };
        std::vector<AudioClip> clips;
        std::unique_ptr<std::atomic<int>[]> state;
        std::vector<std::vector<int16_t>> samples;
        std::map<std::string, size_t> index;
        std::mutex mutex;
        std::condition_variable made;
    };
    std::unique_ptr<Pending> pending_;
    std::thread worker_;
    std::unordered_map<uint64_t, int> channelOfSource_;
    std::vector<uint64_t> ownerOfChannel_;
    std::vector<float> volumeOfChannel_;  // the source's own volume
    std::vector<bool> cityChannel_;       // the source plays a city sound
    float effectsGain_ = 1.0f, cityGain_ = 1.0f;
};
