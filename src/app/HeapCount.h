// Counts the program's heap allocations (every operator new), for --stats and the benchmarks.
// Builds with a sanitizer keep the sanitizer's allocator and count nothing.
#pragma once

#include <cstdint>
#include <optional>

// Allocations made so far, or nothing where this build does not count them.
std::optional<uint64_t> heapAllocationsSoFar();
