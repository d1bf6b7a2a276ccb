/*
 * Plays the game's sounds through SDL_mixer from samples synthesised at run time. Opening the
 * device starts a worker thread that makes the given clips in order, while a first play either
 * takes a finished clip, waits for one in progress or makes it on the spot. Each clip's chunk is
 * then kept by name. Playing ties a source id to a mixer channel in two tables, which later calls
 * check against each other before touching the channel.
 */
#include "platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "platform/Audio.h"

namespace {
constexpr int kChannels = 48;

// The sound libraries below SDL print their own lines while they look for a device; the game
// reports a missing device in one line of its own instead.
class QuietStderr {
public:
    // When stderr cannot be duplicated nothing is redirected, since it could not be put back. The
    // redirection holds for the whole process while the object lives.
    QuietStderr() : saved_(dup(2)) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) dup2(null, 2);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        if (saved_ >= 0) {
            dup2(saved_, 2);
            close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_;
};
}  // namespace

SdlAudio::~SdlAudio() {
    // The worker uses members of this object, so it must end first; this waits until it has gone
    // through all its clips.
    if (worker_.joinable()) worker_.join();
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (auto& [name, c] : clips_)
        if (c.chunk) Mix_FreeChunk(c.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::open(const std::vector<AudioClip>& clips, ClipSynthesizer synth, std::string& error) {
    // 0: SDL audio failed, -1: only the mixer failed, 2: both are up. Each failure undoes just
    // what had been started.
    int opened = 0;
    {
        QuietStderr quiet;
        opened = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 ? 1 : 0;
        if (opened) opened = Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0 ? 2 : -1;
    }
    if (opened == 0) {
        error = SDL_GetError();
        return false;
    }
    if (opened < 0) {
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    int freq = 44100, channels = 2;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    // Chunks are handed over raw, without conversion, so the format must match exactly; a
    // different rate is fine because clips are synthesised at it.
    if (format != AUDIO_S16SYS || channels != 2) {
        error = "the sound device does not take 16-bit stereo";
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    rate_ = freq;
    open_ = true;
    synth_ = std::move(synth);
    Mix_AllocateChannels(kChannels);
    ownerOfChannel_.assign(kChannels, 0);
    volumeOfChannel_.assign(kChannels, 1.0f);
    cityChannel_.assign(kChannels, false);
    if (!clips.empty()) {
        pending_ = std::make_unique<Pending>();
        Pending& p = *pending_;
        p.clips = clips;
        p.state = std::make_unique<std::atomic<int>[]>(clips.size());
        p.samples.resize(clips.size());
        for (size_t i = 0; i < clips.size(); ++i) {
            p.state[i] = Pending::ToMake;
            // With duplicate names, the first clip's index stays.
            p.index.emplace(clips[i].name, i);
        }
        worker_ = std::thread([this] {
            Pending& q = *pending_;
            for (size_t i = 0; i < q.clips.size(); ++i) {
                int expected = Pending::ToMake;
                // The exchange lets exactly one thread claim a clip; one already claimed by a play
                // is passed over.
                if (!q.state[i].compare_exchange_strong(expected, Pending::Making)) continue;
                std::vector<int16_t> made = synthesize(q.clips[i]);
                {
                    std::lock_guard<std::mutex> lock(q.mutex);
                    q.samples[i] = std::move(made);
                    // Set under the mutex, so that a waiter cannot miss the notification between
                    // its check and its sleep.
                    q.state[i] = Pending::Made;
                }
                q.made.notify_all();
            }
        });
    }
    return true;
}

// Runs on the worker and on the playing thread, possibly at once, so the synthesiser must allow
// that. No samples gives silence of the clip's length, at least one frame: 0.5 s at 44100 Hz is
// 22050 frames. A sample of 0.5 becomes 16000 on both sides.
std::vector<int16_t> SdlAudio::synthesize(const AudioClip& c) const {
    std::vector<float> mono;
    if (synth_) mono = synth_(c, rate_);
    if (mono.empty())
        mono.assign(static_cast<size_t>(std::max(1L, std::lround(c.length * static_cast<float>(rate_)))), 0.0f);
    std::vector<int16_t> stereo(mono.size() * 2);
    for (size_t i = 0; i < mono.size(); ++i) {
        const auto v = static_cast<int16_t>(std::lround(std::clamp(mono[i], -1.0f, 1.0f) * 32000.0f));
        stereo[2 * i] = stereo[2 * i + 1] = v;
    }
    return stereo;
}

// Good for one call per prepared name: the samples are moved out, or never stored when made here.
// chunkFor's cache keeps to that.
std::vector<int16_t> SdlAudio::samplesFor(const AudioClip& c) {
    if (pending_) {
        Pending& p = *pending_;
        if (auto it = p.index.find(c.name); it != p.index.end()) {
            const size_t i = it->second;
            int expected = Pending::ToMake;
            if (p.state[i].compare_exchange_strong(expected, Pending::Making)) return synthesize(p.clips[i]);
            std::unique_lock<std::mutex> lock(p.mutex);
            p.made.wait(lock, [&] { return p.state[i] == Pending::Made; });
            return std::move(p.samples[i]);
        }
    }
    return synthesize(c);
}

Mix_Chunk* SdlAudio::chunkFor(const AudioClip& c) {
    auto it = clips_.find(c.name);
    if (it != clips_.end()) return it->second.chunk;
    Clip& clip = clips_[c.name];
    clip.samples = samplesFor(c);
    // The chunk points into clip.samples without copying, so the vector must stay unchanged as
    // long as the chunk. A null result is cached too.
    clip.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(clip.samples.data()),
                                   static_cast<Uint32>(clip.samples.size() * sizeof(int16_t)));
    return clip.chunk;
}

// If source 7 played on channel 3 and source 9 has it now, 7 gets -1.
int SdlAudio::channelOf(const AudioSource& s) const {
    auto it = channelOfSource_.find(s.id());
    if (it == channelOfSource_.end()) return -1;
    const int ch = it->second;
    // A channel that finished may since have been handed to another source.
    if (ch < 0 || ch >= static_cast<int>(ownerOfChannel_.size()) || ownerOfChannel_[static_cast<size_t>(ch)] != s.id())
        return -1;
    return ch;
}

void SdlAudio::play(const AudioSource& s) {
    if (!open_ || !s.clip) return;
    if (int ch = channelOf(s); ch >= 0) Mix_HaltChannel(ch);
    Mix_Chunk* chunk = chunkFor(*s.clip);
    if (!chunk) return;
    const int ch = Mix_PlayChannel(-1, chunk, s.loop ? -1 : 0);
    if (ch < 0) return;  // every channel busy: this sound is skipped
    ownerOfChannel_[static_cast<size_t>(ch)] = s.id();
    channelOfSource_[s.id()] = ch;
    volumeOfChannel_[static_cast<size_t>(ch)] = s.volume();
    cityChannel_[static_cast<size_t>(ch)] = s.clip->citySound;
    applyVolume(ch);
}

void SdlAudio::applyVolume(int ch) {
    const float gain = cityChannel_[static_cast<size_t>(ch)] ? cityGain_ : effectsGain_;
    // Volume 0.5 with gain 0.8 gives 51 of 128.
    Mix_Volume(ch, static_cast<int>(std::lround(volumeOfChannel_[static_cast<size_t>(ch)] * gain * MIX_MAX_VOLUME)));
}

// Gains set before opening are kept for later plays.
void SdlAudio::setGains(float effects, float city) {
    effectsGain_ = std::clamp(effects, 0.0f, 1.0f);
    cityGain_ = std::clamp(city, 0.0f, 1.0f);
    if (!open_) return;
    for (int ch = 0; ch < static_cast<int>(ownerOfChannel_.size()); ++ch)
        if (ownerOfChannel_[static_cast<size_t>(ch)] != 0) applyVolume(ch);
}

void SdlAudio::stop(const AudioSource& s) {
    if (int ch = channelOf(s); ch >= 0) {
        Mix_HaltChannel(ch);
        // Owner 0 marks the channel as free, so setGains passes over it.
        ownerOfChannel_[static_cast<size_t>(ch)] = 0;
    }
    channelOfSource_.erase(s.id());
}

void SdlAudio::pause(const AudioSource& s) {
    if (int ch = channelOf(s); ch >= 0) Mix_Pause(ch);
}

void SdlAudio::resume(const AudioSource& s) {
    if (int ch = channelOf(s); ch >= 0) Mix_Resume(ch);
}

void SdlAudio::volumeChanged(const AudioSource& s) {
    if (int ch = channelOf(s); ch >= 0) {
        // Stored without the gain, so that setGains can apply a new one later.
        volumeOfChannel_[static_cast<size_t>(ch)] = s.volume();
        applyVolume(ch);
    }
}

void SdlAudio::sourceGone(const AudioSource& s) { stop(s); }
