#include "BenchMemory.h"

#include "zObjectPool.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <new>

#ifdef QUINTOR_MIMALLOC
#include <mimalloc.h>
#endif

// The functions below stand in for malloc and its kin, and for operator new
// and delete, in the whole process (Qt's libraries included) and count the
// usable size of every block. They hand each call on to the allocator the
// program links (mimalloc where the build uses it, as the program does, else
// the C library's under its own names), so that what is timed is what runs.
#ifdef QUINTOR_MIMALLOC
namespace {
void* HeapMalloc(size_t size) { return mi_malloc(size); }
void* HeapCalloc(size_t count, size_t size) { return mi_calloc(count, size); }
void* HeapRealloc(void* block, size_t size) { return mi_realloc(block, size); }
void* HeapMemalign(size_t alignment, size_t size) { return mi_malloc_aligned(size, alignment); }
void HeapFree(void* block) { mi_free(block); }
size_t UsableSize(void* block) { return mi_usable_size(block); }
}  // namespace
#else
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}
namespace {
void* HeapMalloc(size_t size) { return __libc_malloc(size); }
void* HeapCalloc(size_t count, size_t size) { return __libc_calloc(count, size); }
void* HeapRealloc(void* block, size_t size) { return __libc_realloc(block, size); }
void* HeapMemalign(size_t alignment, size_t size) { return __libc_memalign(alignment, size); }
void HeapFree(void* block) { __libc_free(block); }
size_t UsableSize(void* block) { return malloc_usable_size(block); }
}  // namespace
#endif

namespace {

std::atomic<qint64> g_current{0};
std::atomic<qint64> g_peak{0};

[[maybe_unused]] void Allocated(void* block) {
  if (!block) return;
  const qint64 now = g_current.fetch_add(static_cast<qint64>(UsableSize(block))) +
                     static_cast<qint64>(UsableSize(block));
  qint64 peak = g_peak.load(std::memory_order_relaxed);
  while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}

[[maybe_unused]] void Freeing(void* block) {
  if (block) g_current.fetch_sub(static_cast<qint64>(UsableSize(block)));
}

}  // namespace

// AddressSanitizer brings allocator hooks of its own: there the counts stay
// at zero.
#ifndef __SANITIZE_ADDRESS__
extern "C" {

void* malloc(size_t size) {
  void* block = HeapMalloc(size);
  Allocated(block);
  return block;
}

void* calloc(size_t count, size_t size) {
  void* block = HeapCalloc(count, size);
  Allocated(block);
  return block;
}

void* realloc(void* block, size_t size) {
  Freeing(block);
  void* moved = HeapRealloc(block, size);
  // A failed realloc leaves the old block where it was.
  Allocated(moved ? moved : (size ? block : nullptr));
  return moved;
}

void free(void* block) {
  Freeing(block);
  HeapFree(block);
}

void* memalign(size_t alignment, size_t size) {
  void* block = HeapMemalign(alignment, size);
  Allocated(block);
  return block;
}

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** result, size_t alignment, size_t size) {
  void* block = memalign(alignment, size);
  if (!block) return ENOMEM;
  *result = block;
  return 0;
}

}  // extern "C"

// operator new and delete: mimalloc brings its own, which would pass the
// counts by.
namespace {
void* NewBlock(std::size_t size) {
  void* block = malloc(size ? size : 1);
  if (!block) throw std::bad_alloc();
  return block;
}
void* NewAlignedBlock(std::size_t size, std::align_val_t alignment) {
  void* block = memalign(static_cast<size_t>(alignment), size ? size : 1);
  if (!block) throw std::bad_alloc();
  return block;
}
}  // namespace

void* operator new(std::size_t size) { return NewBlock(size); }
void* operator new[](std::size_t size) { return NewBlock(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return malloc(size ? size : 1); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return malloc(size ? size : 1); }
void* operator new(std::size_t size, std::align_val_t alignment) { return NewAlignedBlock(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return NewAlignedBlock(size, alignment); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return memalign(static_cast<size_t>(alignment), size ? size : 1);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return memalign(static_cast<size_t>(alignment), size ? size : 1);
}
void operator delete(void* block) noexcept { free(block); }
void operator delete[](void* block) noexcept { free(block); }
void operator delete(void* block, std::size_t) noexcept { free(block); }
void operator delete[](void* block, std::size_t) noexcept { free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { free(block); }
void operator delete(void* block, std::align_val_t) noexcept { free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { free(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { free(block); }
#endif

namespace BenchSupport {

void TPeakMemory::Start() {
  m_start = g_current.load();
  g_peak.store(m_start);
}

void TPeakMemory::Stop() {
  m_peak = std::max(m_peak, g_peak.load() - m_start);
  m_poolPeak = std::max(m_poolPeak, static_cast<qint64>(TKORObjectPool::Statistics().mappedBytes));
}

void TPeakMemory::Report(benchmark::State& state) const {
  state.counters["peak_MB"] = static_cast<double>(m_peak) / (1024.0 * 1024.0);
  // Regions of the pool mapped when the run ended, the objects made before it included.
  state.counters["pool_MB"] = static_cast<double>(m_poolPeak) / (1024.0 * 1024.0);
}

qint64 HeapInUse() { return g_current.load(); }

}  // namespace BenchSupport
