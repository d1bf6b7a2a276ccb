// The game's one random generator: xoshiro128** with our own mapping from bits to numbers, so a
// seed gives the same game with every compiler and standard library.
#pragma once

#include <cstdint>

class Random {
public:
    explicit Random(uint64_t seed = 1) { reseed(seed); }
    void reseed(uint64_t seed);

    // The generator's whole state: a copy restored later continues the same sequence.
    struct State {
        uint32_t s[4];
        bool operator==(const State&) const = default;
    };
    State state() const { return {{s_[0], s_[1], s_[2], s_[3]}}; }
    // An all-zero state would only ever give zeros; it is taken as the state of seed 0.
    void setState(const State& st);

    uint32_t nextU32();
    // Uniform float in [0, 1], both ends included.
    float value();
    // Uniform float in [lo, hi], both ends included.
    float range(float lo, float hi);
    // Uniform integer in [lo, hi): every value the same chance. lo when hi <= lo.
    int range(int lo, int hi);

private:
    uint32_t s_[4];
};
