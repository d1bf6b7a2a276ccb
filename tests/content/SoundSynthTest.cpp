/*
 * Synthesizes every clip of the procedural catalogue and checks length, loudness and that no two
 * give the same samples, then tries an unknown name and a zero length.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "content/Procedural.h"
#include "content/SoundSynth.h"
#include "platform/Audio.h"

TEST(SoundSynth, EveryClipIsAudibleInRangeAndAsLongAsItsClip) {
    std::set<std::vector<float>> distinct;
    for (const AudioClip& c : proc::allClips()) {
        const auto s = proc::synthesizeClip(c, 22050);
        // A 0.5 s clip at 22050 Hz must give 11025 samples.
        EXPECT_EQ(s.size(), static_cast<size_t>(std::lround(c.length * 22050.0f))) << c.name;
        float peak = 0;
        for (float v : s) {
            // A NaN would slip past the peak checks, as std::max(peak, NaN) keeps peak.
            ASSERT_TRUE(std::isfinite(v)) << c.name;
            peak = std::max(peak, std::fabs(v));
        }
        EXPECT_LE(peak, 1.0f) << c.name;
        EXPECT_GT(peak, 0.05f) << c.name << " is silent";
        distinct.insert(s);
    }
    EXPECT_EQ(distinct.size(), proc::allClips().size()) << "each clip has its own sound";
}

TEST(SoundSynth, UnknownNamesGetAPlainToneAndEmptyClipsNoSamples) {
    EXPECT_EQ(proc::synthesizeClip(AudioClip{"nosuchclip", 0.5f}, 8000).size(), 4000u);
    EXPECT_TRUE(proc::synthesizeClip(AudioClip{"click", 0.0f}, 44100).empty());
}
