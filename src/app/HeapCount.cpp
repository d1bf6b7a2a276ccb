/*
 * Replaces the global operator new and delete so that a request adds one to a shared atomic
 * counter before malloc or aligned_alloc serves it. The new forms go through two helpers, the
 * delete forms through free, and heapAllocationsSoFar reads the counter. When GW_COUNT_HEAP is 0
 * none of these operators is compiled and the reader returns nothing.
 */
#include "app/HeapCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define GW_COUNT_HEAP 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define GW_COUNT_HEAP 0
#endif
#endif
#ifndef GW_COUNT_HEAP
#define GW_COUNT_HEAP 1
#endif

#if GW_COUNT_HEAP

namespace {
std::atomic<uint64_t> g_allocations{0};

void* allocate(std::size_t n) {
    // Relaxed order is enough: the number is a bare tally and publishes no other data.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which the loop below would take for exhausted memory.
    if (n == 0) n = 1;
    while (true) {
        if (void* p = std::malloc(n)) return p;
        // A new-handler may free memory and return, so the loop tries again; with none installed
        // the request fails.
        std::new_handler h = std::get_new_handler();
        if (!h) throw std::bad_alloc();
        h();
    }
}

void* allocateAligned(std::size_t n, std::align_val_t al) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t a = static_cast<std::size_t>(al);
    if (n == 0) n = 1;
    // For n = 20 and a = 16: 35 / 16 * 16 = 32.
    n = (n + a - 1) / a * a;  // aligned_alloc wants a multiple of the alignment
    while (true) {
        if (void* p = std::aligned_alloc(a, n)) return p;
        std::new_handler h = std::get_new_handler();
        if (!h) throw std::bad_alloc();
        h();
    }
}
}  // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
// An exception must not leave a noexcept function, so it becomes null here.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t n, std::align_val_t a) { return allocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return allocateAligned(n, a); }
// malloc and aligned_alloc memory both go back through free, so size and alignment are ignored.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

std::optional<uint64_t> heapAllocationsSoFar() { return g_allocations.load(std::memory_order_relaxed); }

#else

std::optional<uint64_t> heapAllocationsSoFar() { return std::nullopt; }

#endif
