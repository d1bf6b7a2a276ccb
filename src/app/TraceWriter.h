// The --trace sink: one JSON object a line, frame and times first. Text that is not UTF-8 (an
// object name from an input file, a key from a hand-edited save) is written with U+FFFD in place
// of the bad bytes rather than stopping the run. A failed write is remembered for the runner.
#pragma once

#include <iosfwd>

#include "platform/World.h"

class JsonLinesTrace : public TraceSink {
public:
    JsonLinesTrace(std::ostream& out, const World*& world) : out_(out), world_(world) {}
    void event(const char* ev, const nlohmann::json& fields) override;

    // True once a write has failed; `failedErrno` is what the system said then (0 if nothing).
    bool failed() const { return failed_; }
    int failedErrno() const { return failedErrno_; }
    // Flushes the stream and reports whether everything reached it.
    bool finish();

private:
    void check();

    std::ostream& out_;
    const World*& world_;
    bool failed_ = false;
    int failedErrno_ = 0;
};
