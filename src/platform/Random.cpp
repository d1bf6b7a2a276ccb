/*
 * Spreads a 64-bit seed over four words of state and derives floats and integers from the 32 bits
 * that each step gives. value() and the float range() use one draw, while the integer range() uses
 * none when hi <= lo and otherwise one or more. Adding or reordering calls therefore changes
 * everything a seed produces afterwards.
 */
#include "platform/Random.h"

namespace {
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint32_t rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void Random::reseed(uint64_t seed) {
    uint64_t x = seed;
    const uint64_t a = splitmix(x), b = splitmix(x);
    s_[0] = static_cast<uint32_t>(a);
    s_[1] = static_cast<uint32_t>(a >> 32);
    s_[2] = static_cast<uint32_t>(b);
    s_[3] = static_cast<uint32_t>(b >> 32);
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

void Random::setState(const State& st) {
    if ((st.s[0] | st.s[1] | st.s[2] | st.s[3]) == 0) {
        reseed(0);
        return;
    }
    for (int i = 0; i < 4; ++i) s_[i] = st.s[i];
}

uint32_t Random::nextU32() {
    const uint32_t result = rotl(s_[1] * 5, 7) * 9;
    const uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 11);
    return result;
}

float Random::value() {
    // 24 bits give every float step of [0, 1] with both ends reachable.
    constexpr float kScale = 1.0f / 16777215.0f;
    return static_cast<float>(nextU32() >> 8) * kScale;
}

float Random::range(float lo, float hi) { return lo + (hi - lo) * value(); }

int Random::range(int lo, int hi) {
    if (hi <= lo) return lo;
    const uint32_t n = static_cast<uint32_t>(static_cast<int64_t>(hi) - lo);
    // Rejection keeps every value equally likely.
    const uint32_t limit = UINT32_MAX - (UINT32_MAX % n);
    uint32_t x;
    // limit is a multiple of n, so x % n favours no remainder. For n = 6 it is 4294967292, and the
    // four draws from there up are thrown away.
    do {
        x = nextU32();
    } while (x >= limit);
    return lo + static_cast<int>(x % n);
}
