/*
 * Replaces the program's global allocation operators to record the largest size requested between
 * Arm and Disarm. The figure stays readable after Disarm, until the next Arm clears it.
 */
#include "alloc_probe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> g_armed{false};
std::atomic<size_t> g_largest{0};

void* allocate(size_t n)
{
    if (g_armed.load(std::memory_order_relaxed)) {
        size_t cur = g_largest.load(std::memory_order_relaxed);
        // A failed exchange reloads cur, so the loop ends once n is stored or another thread has
        // stored a size at least as large.
        while (n > cur && !g_largest.compare_exchange_weak(cur, n)) {
        }
    }
    // malloc(0) may return null, which would pass for exhausted memory; operator new must return a
    // real pointer.
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(size_t n) { return allocate(n); }
void* operator new[](size_t n) { return allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace probe {
void Arm()
{
    g_largest = 0;
    g_armed = true;
}
void Disarm() { g_armed = false; }
size_t Largest() { return g_largest; }
} // namespace probe
