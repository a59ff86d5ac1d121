#pragma once
// Counts every call of global operator new in a benchmark program, so a figure shows any heap
// allocation on a path that must not allocate. Include it in exactly one source of the program.

#include <atomic>
#include <cstdlib>
#include <new>

namespace vossa::bench {
inline std::atomic<long> allocations{0};
}  // namespace vossa::bench

// Not inlined, so the compiler never pairs an inlined malloc() with a free() elsewhere.
[[gnu::noinline]] void* operator new(std::size_t size) {
  vossa::bench::allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// The standard library's temporary buffers ask for memory without exceptions; counted too, and
// from the same malloc() that operator delete frees into.
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  vossa::bench::allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
