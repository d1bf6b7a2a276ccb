#include "platform/Pool.h"

#include <algorithm>
#include <mutex>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define GW_POOL_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define GW_POOL_BLOCKS 0
#endif
#endif
#ifndef GW_POOL_BLOCKS
#define GW_POOL_BLOCKS 1
#endif

namespace blockpool {

#if GW_POOL_BLOCKS

namespace {

constexpr std::size_t kStep = 16;  // the heap's own alignment: every block keeps it
constexpr std::size_t kLargest = 1024;
constexpr std::size_t kClasses = kLargest / kStep;
constexpr std::size_t kChunkBytes = 16 * 1024;       // a size's first chunk
constexpr std::size_t kMostChunkBytes = 256 * 1024;  // each next one twice the last, up to this

struct FreeBlock {
    FreeBlock* next;
};

struct State {
    std::mutex lock;
    FreeBlock* free[kClasses] = {};
    std::size_t chunkBytes[kClasses] = {};  // the size of the last chunk taken for each size
    // Every chunk ever taken, so that the memory stays reachable (leak checkers see it in use).
    std::vector<void*> chunks;
    std::size_t inUse = 0;
};

State& state() {
    static State* s = new State;  // never destroyed: objects of static lifetime may give back late
    return *s;
}

std::size_t classOf(std::size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / kStep; }

}  // namespace

void* take(std::size_t bytes) {
    if (bytes > kLargest) return ::operator new(bytes);
    const std::size_t k = classOf(bytes);
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    if (!s.free[k]) {
        // A chunk of blocks of this size, chained onto the free list in address order. A size
        // that runs out again gets a chunk twice as large: a city busier than ever before takes
        // a new chunk ever more rarely.
        const std::size_t size = (k + 1) * kStep;
        std::size_t& chunkBytes = s.chunkBytes[k];
        chunkBytes = chunkBytes == 0 ? kChunkBytes : std::min(2 * chunkBytes, kMostChunkBytes);
        const std::size_t count = chunkBytes / size < 8 ? 8 : chunkBytes / size;
        char* chunk = static_cast<char*>(::operator new(size* count));
        s.chunks.push_back(chunk);
        for (std::size_t i = count; i-- > 0;) {
            auto* b = reinterpret_cast<FreeBlock*>(chunk + i * size);
            b->next = s.free[k];
            s.free[k] = b;
        }
    }
    FreeBlock* b = s.free[k];
    s.free[k] = b->next;
    ++s.inUse;
    return b;
}

void give(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    if (bytes > kLargest) {
        ::operator delete(p);
        return;
    }
    const std::size_t k = classOf(bytes);
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    auto* b = static_cast<FreeBlock*>(p);
    b->next = s.free[k];
    s.free[k] = b;
    --s.inUse;
}

Counts counts() {
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    return {s.inUse, s.chunks.size()};
}

#else

void* take(std::size_t bytes) { return ::operator new(bytes == 0 ? 1 : bytes); }
void give(void* p, std::size_t) noexcept { ::operator delete(p); }
Counts counts() { return {}; }

#endif

}  // namespace blockpool
