#include "BenchMemory.h"

#include "zObjectPool.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

// The C library's allocator under its own names: the functions below stand in
// for malloc and its kin in the whole process (Qt's libraries included) and
// count the usable size of every block.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace {

std::atomic<qint64> g_current{0};
std::atomic<qint64> g_peak{0};

[[maybe_unused]] void Allocated(void* block) {
  if (!block) return;
  const qint64 now = g_current.fetch_add(static_cast<qint64>(malloc_usable_size(block))) +
                     static_cast<qint64>(malloc_usable_size(block));
  qint64 peak = g_peak.load(std::memory_order_relaxed);
  while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}

[[maybe_unused]] void Freeing(void* block) {
  if (block) g_current.fetch_sub(static_cast<qint64>(malloc_usable_size(block)));
}

}  // namespace

// AddressSanitizer brings allocator hooks of its own: there the counts stay
// at zero.
#ifndef __SANITIZE_ADDRESS__
extern "C" {

void* malloc(size_t size) {
  void* block = __libc_malloc(size);
  Allocated(block);
  return block;
}

void* calloc(size_t count, size_t size) {
  void* block = __libc_calloc(count, size);
  Allocated(block);
  return block;
}

void* realloc(void* block, size_t size) {
  Freeing(block);
  void* moved = __libc_realloc(block, size);
  // A failed realloc leaves the old block where it was.
  Allocated(moved ? moved : (size ? block : nullptr));
  return moved;
}

void free(void* block) {
  Freeing(block);
  __libc_free(block);
}

void* memalign(size_t alignment, size_t size) {
  void* block = __libc_memalign(alignment, size);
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
