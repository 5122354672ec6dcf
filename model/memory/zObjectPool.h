#pragma once

#include <cstddef>

// Memory for model objects. A model of thousands of tables holds hundreds of
// thousands of small objects of a few dozen sizes, made while a file is read
// and freed together when it closes. The pool takes them from 2 MB regions
// that the kernel may back with huge pages, so the first touch of a fresh
// region costs one fault instead of five hundred, and it keeps the objects of
// one size side by side in runs of 64 KB with a free list each, so that freed
// objects are used again. An empty run goes back to its region; empty
// regions are kept for the next model up to kKeptEmptyRegions and any more go
// back to the system, so opening and closing models over and over does not
// grow the process.
//
// Thread-safe: objects may be made on one thread and freed on another. Each
// thread making objects takes them from runs of its own.
namespace TKORObjectPool {

// Blocks larger than this come from the global operator new.
constexpr std::size_t kLargestPooledSize = 8192;
// Empty 2 MB regions kept for reuse: 128 MB, a model of some 4,000 tables.
constexpr std::size_t kKeptEmptyRegions = 64;

// A block of at least `size` bytes, aligned to 16; throws std::bad_alloc.
void* Allocate(std::size_t size);
// Frees a block from Allocate; `size` is the size it was asked for.
void Free(void* block, std::size_t size) noexcept;

// Counts for tests and benchmarks: blocks given out and not freed, and
// regions currently mapped (including the empty ones kept for reuse).
struct TStatistics {
  std::size_t liveBlocks = 0;
  std::size_t mappedRegions = 0;
  std::size_t mappedBytes = 0;
};
TStatistics Statistics();

// Whether model objects take their memory from the pool. Builds with the
// address sanitizer use the global operator new instead, so that a freed model
// object is poisoned and a use after free is caught.
constexpr bool kModelObjectsPooled =
#if defined(__SANITIZE_ADDRESS__)
    false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    false;
#else
    true;
#endif
#else
    true;
#endif

}  // namespace TKORObjectPool
