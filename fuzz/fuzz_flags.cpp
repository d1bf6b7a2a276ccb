// Fuzzes the command-line parser: any arguments (split at NUL bytes) either fail with one line
// naming the problem, or give options within every flag's range; "--flag=value" reads as
// "--flag value".
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Runner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) args.emplace_back();
        else args.back() += static_cast<char>(data[i]);
    }
    std::string error;
    const auto o = parseRunOptions(args, error);
    if (!o) {
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();
    } else {
        if (o->fps < 1 || o->fps > 10000 || o->traceEvery < 1) std::abort();
        if (o->city && (*o->city < 1 || *o->city > 6)) std::abort();
        if (o->level && (*o->level < 1 || *o->level > 24)) std::abort();
        if (o->seconds && (!std::isfinite(*o->seconds) || *o->seconds < 0)) std::abort();
        if (o->frames && *o->frames < 0) std::abort();
        if (!o->mode.empty() && o->mode != "survival" && o->mode != "challenge") std::abort();
    }
    // The joined form of every "--flag value" pair that was read as such parses alike.
    std::vector<std::string> joined;
    for (size_t i = 0; i < args.size(); ++i) {
        const bool pair = args[i].rfind("--", 0) == 0 && args[i].find('=') == std::string::npos &&
                          i + 1 < args.size() && !args[i + 1].empty() && args[i + 1].rfind("--", 0) != 0;
        const std::string name = args[i];
        bool takesValue = false;
        for (const RunFlag& f : runFlags())
            if (name == f.name && f.kind != RunFlag::Kind::Switch) takesValue = true;
        if (pair && takesValue) {
            joined.push_back(name + "=" + args[i + 1]);
            ++i;
        } else {
            joined.push_back(args[i]);
        }
    }
    std::string error2;
    const auto o2 = parseRunOptions(joined, error2);
    if (o.has_value() != o2.has_value()) std::abort();
    if (o && (o->seed != o2->seed || o->scene != o2->scene || o->traceFile != o2->traceFile ||
              o->prefsFile != o2->prefsFile || o->inputFile != o2->inputFile))
        std::abort();
    return 0;
}
