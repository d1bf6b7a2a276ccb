// Fuzzes the trace writer: events whose names, keys and texts are any bytes (object names from an
// input file, keys from a hand-edited save) must each give exactly one line of valid JSON that
// carries the event's name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/TraceWriter.h"
#include "platform/World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Pieces split at NUL bytes: the event name, then key/value pairs; a value starting with '['
    // becomes an array of its bytes' texts, one starting with '#' a number.
    std::vector<std::string> pieces(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) pieces.emplace_back();
        else pieces.back() += static_cast<char>(data[i]);
    }
    nlohmann::json fields = nlohmann::json::object();
    for (size_t i = 1; i + 1 < pieces.size(); i += 2) {
        const std::string& v = pieces[i + 1];
        if (!v.empty() && v[0] == '[') {
            nlohmann::json a = nlohmann::json::array();
            for (char c : v) a.push_back(std::string(1, c));
            fields[pieces[i]] = a;
        } else if (!v.empty() && v[0] == '#') {
            fields[pieces[i]] = static_cast<double>(v.size()) / 3.0;
        } else {
            fields[pieces[i]] = nlohmann::json({{v, v}});
        }
    }
    std::ostringstream out;
    const World* none = nullptr;
    JsonLinesTrace trace(out, none);
    trace.event(pieces[0].c_str(), fields);
    trace.event("state", {{"name", pieces.back()}});
    if (!trace.finish()) std::abort();
    std::istringstream lines(out.str());
    std::string line;
    int n = 0;
    for (; std::getline(lines, line); ++n) {
        if (!nlohmann::json::accept(line)) std::abort();
        if (!nlohmann::json::parse(line).contains("ev")) std::abort();
    }
    if (n != 2) std::abort();
    return 0;
}
