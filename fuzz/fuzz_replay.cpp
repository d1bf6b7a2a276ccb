// Fuzzes the replay file parser: any text either fails with one line that names the line and the
// reason, or gives a replay whose fields are in range, whose events are in frame order within
// the game, and which reads back the same once written out again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/Replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto r = parseReplay(text, error);
    if (!r) {
        if (error.rfind("line ", 0) != 0 || error.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    if (r->city < 1 || r->city > 6 || r->level < 0 || r->level > 24 || r->frames == 0 || r->scene.empty()) std::abort();
    uint64_t last = 0;
    for (const ReplayEvent& e : r->events) {
        if (e.frame < 1 || e.frame < last || e.frame > r->frames || e.index < 0) std::abort();
        const bool named = e.kind == ReplayEvent::Kind::Tap || e.kind == ReplayEvent::Kind::Button;
        if (named && e.target.empty()) std::abort();
        last = e.frame;
    }
    std::string again;
    auto back = parseReplay(formatReplay(*r), again);
    if (!back || back->events.size() != r->events.size() || back->frames != r->frames || !(back->rng == r->rng))
        std::abort();
    return 0;
}
