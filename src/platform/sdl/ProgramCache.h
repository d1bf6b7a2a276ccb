// Linked GL programs kept between runs (the driver's own binary of each, from
// glGetProgramBinary), so that a start skips the GLSL compiler: on Mesa that is a few
// milliseconds and about 7 MB the compiler would keep for the whole run. Each entry is one file
// in the cache folder, named by a hash of the driver's identity and the program's source. A
// file that is short, foreign or of another program is not used; the renderer then compiles
// the program and writes the entry again. No GL here: the renderer makes and uses the binaries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ProgramCache {
public:
    // `dir` empty: no cache (nothing is read or written).
    explicit ProgramCache(std::string dir = {}) : dir_(std::move(dir)) {}

    bool on() const { return !dir_.empty(); }
    const std::string& dir() const { return dir_; }

    // The key of a program: its driver (vendor, renderer, version strings) and its whole source.
    static uint64_t keyOf(std::string_view driver, std::string_view source);

    // The stored binary and its format for this key; false when there is no usable entry.
    bool load(uint64_t key, uint32_t& format, std::vector<unsigned char>& binary) const;
    // Writes the entry whole or not at all (a temporary file renamed into place), making the
    // folder if needed. False with a one-line reason when it cannot be written.
    bool store(uint64_t key, uint32_t format, const std::vector<unsigned char>& binary, std::string& why) const;

    // The entry's file (for tests and messages).
    std::string pathOf(uint64_t key) const;

private:
    std::string dir_;
};
