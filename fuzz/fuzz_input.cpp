// Fuzzes the timed input file parser: any text either fails on a named line with a reason, or
// gives events in time order with finite times, named targets and non-negative indices.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    InputScriptError error;
    auto events = parseInputScript(text, error);
    if (!events) {
        if (error.line < 1 || error.message.empty()) std::abort();
        return 0;
    }
    double last = 0;
    for (const TimedInput& e : *events) {
        if (!std::isfinite(e.time) || e.time < 0 || e.time < last || e.line < 1) std::abort();
        last = e.time;
        const bool named = e.event.kind == InputEvent::Kind::Tap || e.event.kind == InputEvent::Kind::Button;
        if (named && (e.event.target.empty() || e.event.targetIndex < 0)) std::abort();
    }
    return 0;
}
