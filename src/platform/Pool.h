// Kept memory for what a scene makes and unmakes all game long (every vehicle: its objects, their
// components, component and child lists, its renderers' materials). Blocks come in steps of 16
// bytes up to 1 KiB; a block given back goes on its size's free list and the next request of that
// size takes it, so that a steady game takes nothing new from the heap once its busiest moment has
// been seen. A list that runs dry takes a chunk of blocks at once. Larger requests go to the heap.
//
// Under the sanitizers every request goes to the heap: they then still see each object's use
// after it is gone.
#pragma once

#include <cstddef>
#include <new>

namespace blockpool {

// `bytes` must be the same in give() as it was in take().
void* take(std::size_t bytes);
void give(void* p, std::size_t bytes) noexcept;

// Blocks taken and not given back, and chunks taken from the heap, since the program began
// (tests and benchmarks read them).
struct Counts {
    std::size_t blocksInUse = 0;
    std::size_t chunks = 0;
};
Counts counts();

}  // namespace blockpool

// A standard allocator over the pool, for the lists objects carry.
template <class T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() noexcept = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(blockpool::take(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { blockpool::give(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;
    }
};

// Class-level new and delete over the pool (a class and everything derived from it). Over-aligned
// classes go to the heap's aligned new.
#define GW_POOLED_NEW                                                                             \
    static void* operator new(std::size_t n) { return blockpool::take(n); }                       \
    static void operator delete(void* p, std::size_t n) noexcept { blockpool::give(p, n); }       \
    static void* operator new(std::size_t n, std::align_val_t a) { return ::operator new(n, a); } \
    static void operator delete(void* p, std::size_t, std::align_val_t a) noexcept { ::operator delete(p, a); }
