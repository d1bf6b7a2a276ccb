/*
 * Stamps events from the current world, or with zeros without one, and drops them once a write has
 * failed.
 */
#include "app/TraceWriter.h"

#include <cerrno>
#include <cmath>
#include <nlohmann/json.hpp>
#include <ostream>

void JsonLinesTrace::event(const char* ev, const nlohmann::json& fields) {
    if (failed_) return;
    nlohmann::ordered_json line;
    line["f"] = world_ ? world_->frameCount() : 0;
    line["t"] = world_ ? std::round(world_->time() * 1e6) / 1e6 : 0.0;
    line["rt"] = world_ ? std::round(world_->unscaledTime() * 1e6) / 1e6 : 0.0;
    line["ev"] = ev ? ev : "";
    // A field named like a stamp, such as "t", replaces its value in place.
    if (fields.is_object())
        for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    // Cleared so that check() stores no errno left by an earlier call.
    errno = 0;
    out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    check();
}

void JsonLinesTrace::check() {
    if (out_ || failed_) return;
    failed_ = true;
    failedErrno_ = errno;
}

bool JsonLinesTrace::finish() {
    if (!failed_) {
        errno = 0;
        // Buffered lines may fail only here.
        out_.flush();
        check();
    }
    return !failed_;
}
