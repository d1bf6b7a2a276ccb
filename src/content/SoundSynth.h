// How the game's sound clips sound: each named clip is synthesised in code (no sound files ship
// with the game). Samples are mono, -1..1, exactly the clip's length long.
#pragma once

#include <vector>

struct AudioClip;

namespace proc {

std::vector<float> synthesizeClip(const AudioClip& clip, int sampleRate);

}  // namespace proc
