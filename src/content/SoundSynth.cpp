/*
 * Turns a clip's name and length into samples between -1 and 1. synthesizeClip allocates a silent
 * buffer, wraps it in a Ctx with the sample rate, looks the name up in a table of voices and lets
 * the chosen one fill the buffer. Voices share a few pieces: sweep adds a tone, Noise feeds
 * low-pass filters whose state is kept in lp and lp2, and edges fades the ends.
 */
#include "content/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/Audio.h"

namespace proc {

namespace {

constexpr float kTau = 6.28318530717958647692f;

// Small deterministic noise source so every run sounds the same.
struct Noise {
    uint32_t s = 0x1234567u;
    float next() {
        // The generator relies on unsigned arithmetic wrapping round. The top 24 bits divided by
        // 2^23 give 0 to just under 2, and subtracting 1 centres that on zero.
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / 8388608.0f - 1.0f;
    }
};

struct Ctx {
    std::vector<float>& out;
    float rate;
    size_t n() const { return out.size(); }
    float t(size_t i) const { return static_cast<float>(i) / rate; }
    float length() const { return static_cast<float>(out.size()) / rate; }
};

// The phase of these three waves is in cycles, not radians, and must not be negative because fmod
// keeps the sign. tri gives -1 at 0, 0 at 0.25 and 1 at 0.5.
float square(float phase) { return std::fmod(phase, 1.0f) < 0.5f ? 1.0f : -1.0f; }
float saw(float phase) { return 2.0f * std::fmod(phase, 1.0f) - 1.0f; }
float tri(float phase) { return 1.0f - 4.0f * std::fabs(std::fmod(phase, 1.0f) - 0.5f); }

// Short fades at both ends keep clicks out of one-shot sounds.
void edges(Ctx& c, float fadeIn, float fadeOut) {
    // The min stops a fade from running past the end of a very short clip. At 44100 Hz a 0.01 s
    // fade covers 441 samples, the outermost of them set to zero.
    const size_t in = std::min(c.n(), static_cast<size_t>(fadeIn * c.rate));
    const size_t out = std::min(c.n(), static_cast<size_t>(fadeOut * c.rate));
    for (size_t i = 0; i < in; ++i) c.out[i] *= static_cast<float>(i) / static_cast<float>(in);
    for (size_t i = 0; i < out; ++i) c.out[c.n() - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
}

// A tone whose frequency follows f(t), with the phase carried over so sweeps stay smooth.
template <class Freq, class Wave, class Env>
void sweep(Ctx& c, Freq f, Wave wave, Env env, float gain = 1.0f) {
    float phase = 0;
    for (size_t i = 0; i < c.n(); ++i) {
        const float t = c.t(i);
        // Adds to the buffer instead of overwriting it, so sweeps can be layered, as horn and
        // siren do.
        c.out[i] += gain * env(t) * wave(phase);
        phase += f(t) / c.rate;
        // Dropping 1000 whole cycles leaves the wave unchanged and keeps the float small enough
        // for fine phase steps.
        if (phase > 1000.0f) phase -= 1000.0f;
    }
}

void click(Ctx& c) {
    Noise nz;
    for (size_t i = 0; i < c.n(); ++i) {
        const float t = c.t(i);
        c.out[i] = std::exp(-t * 90.0f) * (0.6f * std::sin(kTau * 1800.0f * t) + 0.4f * nz.next());
    }
    edges(c, 0.001f, 0.01f);
}

void key(Ctx& c) {
    for (size_t i = 0; i < c.n(); ++i) {
        const float t = c.t(i);
        c.out[i] = std::exp(-t * 50.0f) * std::sin(kTau * 1200.0f * t);
    }
    edges(c, 0.001f, 0.01f);
}

void pullaway(Ctx& c) {
    Noise nz;
    const float L = c.length();
    float lp = 0;
    // The pitch climbs from 55 to 150 Hz, swinging 6 Hz either way; the level rises over the first
    // sixth of a second and sinks towards half by the end.
    sweep(
        c, [&](float t) { return 55.0f + 95.0f * (t / L) * (t / L) + 6.0f * std::sin(kTau * 7.0f * t); }, saw,
        [&](float t) { return std::min(1.0f, t * 6.0f) * (1.0f - 0.5f * t / L); }, 0.55f);
    for (size_t i = 0; i < c.n(); ++i) {
        // A one-pole low-pass: each sample moves 8% of the way to the new noise value, which
        // leaves a dull rumble.
        lp += 0.08f * (nz.next() - lp);
        c.out[i] += 0.5f * lp;
    }
    edges(c, 0.02f, 0.15f);
}

void crash(Ctx& c) {
    Noise nz;
    float lp = 0;
    for (size_t i = 0; i < c.n(); ++i) {
        const float t = c.t(i);
        lp += 0.25f * (nz.next() - lp);
        float metal = 0;
        static const float partials[] = {317.0f, 523.0f, 781.0f, 1213.0f, 1637.0f};
        // Higher partials die away sooner, at rates 4, 6, 8, 10 and 12.
        for (size_t k = 0; k < 5; ++k)
            metal += std::sin(kTau * partials[k] * t) * std::exp(-t * (4.0f + 2.0f * static_cast<float>(k)));
        c.out[i] = std::exp(-t * 5.0f) * (0.9f * lp + 0.25f * nz.next()) + 0.15f * metal;
    }
    edges(c, 0.001f, 0.1f);
}

void gameover(Ctx& c) {
    static const float notes[] = {392.0f, 329.6f, 261.6f, 196.0f};
    const float step = c.length() / 4.0f;
    for (size_t i = 0; i < c.n(); ++i) {
        const float t = c.t(i);
        // A two-second clip gives four notes of 0.5 s. The min keeps rounding at the very end from
        // indexing a fifth note.
        const size_t k = std::min<size_t>(3, static_cast<size_t>(t / step));
        const float lt = t - step * static_cast<float>(k);
        const float decay = k == 3 ? std::exp(-lt * 1.5f) : std::exp(-lt * 3.0f);
        c.out[i] = 0.45f * decay * (square(notes[k] * t) * 0.5f + std::sin(kTau * notes[k] * t));
    }
    edges(c, 0.005f, 0.2f);
}

void bell(Ctx& c) {
    for (size_t i = 0; i < c.n(); ++i) {
        const float t = c.t(i);
        const float e = std::exp(-t * 6.0f);
        c.out[i] = e * (0.6f * std::sin(kTau * 1180.0f * t) + 0.3f * std::sin(kTau * 2950.0f * t) +
                        0.15f * std::sin(kTau * 4310.0f * t));
    }
    edges(c, 0.001f, 0.05f);
}

void horn(Ctx& c) {
    for (float f : {311.1f, 370.0f, 466.2f})
        sweep(
            c, [f](float) { return f; }, saw, [](float) { return 1.0f; }, 0.22f);
    // soften the buzz a little
    float lp = 0;
    for (float& s : c.out) lp = s = lp + 0.35f * (s - lp);
    edges(c, 0.06f, 0.2f);
}

// There are no edge fades here, since a dip at the ends would be heard on each pass of the loop.
void train(Ctx& c) {
    Noise nz;
    float lp = 0, lp2 = 0;
    const float period = c.length() / 8.0f;  // the clip loops: clacks fit it exactly
    for (size_t i = 0; i < c.n(); ++i) {
        const float t = c.t(i);
        lp += 0.02f * (nz.next() - lp);
        lp2 += 0.2f * (nz.next() - lp2);
        const float ph = std::fmod(t, period);
        float clack = 0;
        for (float at : {0.0f, 0.12f})
            if (ph >= at) clack += std::exp(-(ph - at) * 60.0f) * lp2 * 2.0f;
        c.out[i] = 2.5f * lp + 0.6f * clack;
    }
}

// A main tone plus its octave at a quarter of the strength; together they stay within 0.75.
void siren(Ctx& c, const std::function<float(float)>& f) {
    sweep(
        c, f, tri, [](float) { return 1.0f; }, 0.6f);
    sweep(
        c, [&](float t) { return 2.0f * f(t); }, tri, [](float) { return 1.0f; }, 0.15f);
}

void page(Ctx& c) {
    Noise nz;
    float lp = 0;
    const float L = c.length();
    for (size_t i = 0; i < c.n(); ++i) {
        const float t = c.t(i);
        // The filter opens from 0.05 to 0.55 along the clip, so the rustle brightens under its
        // half-sine swell.
        const float a = 0.05f + 0.5f * (t / L);
        lp += a * (nz.next() - lp);
        c.out[i] = std::sin(kTau * 0.5f * t / L) * lp;
    }
    edges(c, 0.01f, 0.03f);
}

void star(Ctx& c) {
    static const float notes[] = {1046.5f, 1318.5f, 1568.0f, 2093.0f};
    for (size_t i = 0; i < c.n(); ++i) {
        const float t = c.t(i);
        float s = 0;
        for (size_t k = 0; k < 4; ++k) {
            const float at = 0.07f * static_cast<float>(k);
            // Notes start 0.07 s apart and ring on over one another; the test holds back those not
            // yet due.
            if (t >= at) s += std::exp(-(t - at) * 8.0f) * std::sin(kTau * notes[k] * (t - at));
        }
        c.out[i] = 0.35f * s;
    }
    edges(c, 0.001f, 0.05f);
}

void barwarn(Ctx& c) {
    for (size_t i = 0; i < c.n(); ++i) {
        const float t = c.t(i);
        const float ph = std::fmod(t, c.length() / 2.0f);
        c.out[i] = ph < 0.12f ? 0.45f * square(880.0f * t) * std::min(1.0f, (0.12f - ph) * 200.0f) : 0.0f;
    }
    edges(c, 0.002f, 0.005f);
}

void city(Ctx& c) {
    Noise nz;
    float lp = 0, lp2 = 0;
    for (size_t i = 0; i < c.n(); ++i) {
        lp += 0.01f * (nz.next() - lp);
        lp2 += 0.08f * (nz.next() - lp2);
        c.out[i] = 3.0f * lp + 0.2f * lp2;
    }
    // two distant horns, well inside the loop so that its seam stays quiet
    for (float at : {2.1f, 5.3f}) {
        const float f = at < 3 ? 415.0f : 349.0f;
        const size_t from = static_cast<size_t>(at * c.rate);
        const size_t len = static_cast<size_t>(0.35f * c.rate);
        for (size_t i = 0; i < len && from + i < c.n(); ++i) {
            const float t = static_cast<float>(i) / c.rate;
            // Half a sine over the 0.35 s, zero at both ends, so each horn swells in and out
            // without a click.
            const float env = std::sin(kTau * 0.5f * t / 0.35f);
            c.out[from + i] += 0.12f * env * saw(f * t);
        }
    }
}

void accept(Ctx& c) {
    const float half = c.length() / 2.0f;
    // The fmod restarts the envelope at the half, so the second note is struck afresh while the
    // phase runs on.
    sweep(
        c, [half](float t) { return t < half ? 660.0f : 990.0f; }, [](float p) { return std::sin(kTau * p); },
        [half](float t) { return std::exp(-std::fmod(t, half) * 12.0f); }, 0.6f);
    edges(c, 0.002f, 0.02f);
}

void refuse(Ctx& c) {
    // The pitch slides down 120 Hz a second, from 220 to 184 over a 0.3 s clip. It would reach
    // zero after about 1.8 s, so the clip has to stay shorter than that.
    sweep(
        c, [](float t) { return 220.0f - 120.0f * t; }, square, [](float t) { return std::exp(-t * 5.0f); }, 0.35f);
    edges(c, 0.002f, 0.03f);
}

// The crash warning: two short high pips, sharp enough to cut through the traffic.
void aviso(Ctx& c) {
    for (size_t i = 0; i < c.n(); ++i) {
        const float t = c.t(i);
        // The 0.15 s period is fixed, so a 0.3 s clip holds two pips and a longer one would hold
        // more.
        const float ph = std::fmod(t, 0.15f);
        c.out[i] = ph < 0.08f ? 0.5f * std::sin(kTau * 1320.0f * t) * std::min(1.0f, (0.08f - ph) * 300.0f) : 0.0f;
    }
    edges(c, 0.002f, 0.01f);
}

void beep(Ctx& c) {
    sweep(
        c, [](float) { return 440.0f; }, [](float p) { return std::sin(kTau * p); }, [](float) { return 0.5f; });
    edges(c, 0.01f, 0.05f);
}

}  // namespace

std::vector<float> synthesizeClip(const AudioClip& clip, int sampleRate) {
    const float rate = static_cast<float>(sampleRate > 0 ? sampleRate : 44100);
    const float len = clip.length > 0 ? clip.length : 0.0f;
    std::vector<float> out(static_cast<size_t>(std::lround(len * rate)), 0.0f);
    // Returns before a voice runs, because several of them divide by the clip length.
    if (out.empty()) return out;
    Ctx c{out, rate};
    static const std::map<std::string, std::function<void(Ctx&)>> voices = {
        {"click", click},
        {"key", key},
        {"pullaway", pullaway},
        {"crash", crash},
        {"gameover", gameover},
        {"bell", bell},
        {"horn", horn},
        {"train", train},
        {"siren_ambulance",
         [](Ctx& x) {
             // Four equal parts, high and low in turn: a 1.6 s clip changes every 0.4 s and ends
             // on a whole cycle, ready to repeat.
             const float half = x.length() / 4.0f;
             siren(x, [half](float t) { return std::fmod(t, 2.0f * half) < half ? 960.0f : 770.0f; });
         }},
        {"siren_fire",
         [](Ctx& x) {
             const float L = x.length();
             // Starts and ends at 550 Hz, with the peak of 1250 Hz in the middle.
             siren(x, [L](float t) { return 900.0f - 350.0f * std::cos(kTau * t / L); });
         }},
        {"siren_police",
         [](Ctx& x) {
             const float p = x.length() / 4.0f;
             siren(x, [p](float t) { return 700.0f + 900.0f * std::fmod(t, p) / p; });
         }},
        {"page", page},
        {"star", star},
        {"barwarn", barwarn},
        {"city", city},
        {"accept", accept},
        {"refuse", refuse},
        {"aviso", aviso},
    };
    auto it = voices.find(clip.name);
    (it != voices.end() ? it->second : std::function<void(Ctx&)>(beep))(c);
    // Layers can add up past full scale, so the result is cut to the range once the voice is done.
    for (float& s : out) s = std::clamp(s, -1.0f, 1.0f);
    return out;
}

}  // namespace proc
