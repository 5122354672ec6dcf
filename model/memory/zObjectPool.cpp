#include "zObjectPool.h"

#include <sys/mman.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>

namespace TKORObjectPool {

namespace {

constexpr std::size_t kRegionSize = std::size_t(2) << 20;
constexpr std::size_t kRunSize = std::size_t(64) << 10;
constexpr std::size_t kRunsPerRegion = kRegionSize / kRunSize;
constexpr std::uint32_t kAllRunsFree = 0xFFFFFFFFu;
static_assert(kRunsPerRegion == 32, "a region's free runs are one 32-bit mask");
constexpr std::size_t kGranule = 16;
constexpr std::size_t kClassCount = kLargestPooledSize / kGranule + 1;

struct TRegion;
struct TSizeClass;

// The head of a run: blocks of one size follow it up to the end of the run.
// A block finds its run by rounding its address down to the run size.
struct TRun {
  TSizeClass* sizeClass;
  TRegion* region;
  void* freeList;
  char* bump;
  char* end;
  TRun* prev;
  TRun* next;
  std::uint32_t live;
  bool available;
};
constexpr std::size_t kRunHeaderSize = (sizeof(TRun) + kGranule - 1) / kGranule * kGranule;

// Runs of one block size that still have room, newest first.
struct TSizeClass {
  std::mutex mutex;
  TRun* available = nullptr;
  std::size_t live = 0;
};

struct TRegion {
  char* base;
  std::uint32_t freeRuns;
  TRegion* prev;
  TRegion* next;
};

// Lock order: a size class, then the regions.
struct TRegions {
  std::mutex mutex;
  // Regions with a free run.
  TRegion* withRoom = nullptr;
  std::size_t mapped = 0;
  std::size_t empty = 0;
};

// Each thread that makes objects takes them from size classes of its own
// (threads beyond kArenas share them in turn): objects made at the same time
// on two threads never take turns in one run, where the two cores would pass
// its lock and the cache lines of neighbouring objects back and forth, and
// the objects of one table made on one thread stay side by side. A block
// goes back to the size class of its run, from whichever thread frees it.
constexpr std::size_t kArenas = 4;
using TSizeClasses = std::array<TSizeClass, kClassCount>;

// Never destroyed: a model object held in static data may be freed after
// the pool's own static data would be.
std::array<TSizeClasses, kArenas>& Arenas() {
  static auto* arenas = new std::array<TSizeClasses, kArenas>();
  return *arenas;
}

TSizeClasses& SizeClasses() {
  static std::atomic<std::size_t> threads{0};
  thread_local TSizeClasses& own = Arenas()[threads.fetch_add(1, std::memory_order_relaxed) % kArenas];
  return own;
}

TRegions& Regions() {
  static auto* regions = new TRegions();
  return *regions;
}

template <class T>
void Unlink(T*& head, T* item) {
  if (item->prev) item->prev->next = item->next;
  else head = item->next;
  if (item->next) item->next->prev = item->prev;
  item->prev = item->next = nullptr;
}

template <class T>
void PushFront(T*& head, T* item) {
  item->prev = nullptr;
  item->next = head;
  if (head) head->prev = item;
  head = item;
}

// A fresh region aligned to its size, so that the kernel can back it with
// huge pages; the parts of a larger mapping before and after it are returned.
char* MapRegion() {
  const std::size_t span = kRegionSize * 2;
  void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  char* start = static_cast<char*>(mapped);
  const auto address = reinterpret_cast<std::uintptr_t>(start);
  char* base = start + ((kRegionSize - address % kRegionSize) % kRegionSize);
  if (base > start) munmap(start, static_cast<std::size_t>(base - start));
  char* tail = base + kRegionSize;
  if (tail < start + span) munmap(tail, static_cast<std::size_t>(start + span - tail));
#ifdef MADV_HUGEPAGE
  madvise(base, kRegionSize, MADV_HUGEPAGE);
#endif
  return base;
}

TRun* TakeRun(TSizeClass& sizeClass, std::size_t blockSize) {
  TRegions& regions = Regions();
  TRun* run = nullptr;
  {
    std::lock_guard lock(regions.mutex);
    TRegion* region = regions.withRoom;
    if (!region) {
      region = new TRegion{MapRegion(), kAllRunsFree, nullptr, nullptr};
      PushFront(regions.withRoom, region);
      ++regions.mapped;
      ++regions.empty;
    }
    if (region->freeRuns == kAllRunsFree) --regions.empty;
    const int index = __builtin_ctz(region->freeRuns);
    region->freeRuns &= ~(std::uint32_t(1) << index);
    if (region->freeRuns == 0) Unlink(regions.withRoom, region);
    run = reinterpret_cast<TRun*>(region->base + static_cast<std::size_t>(index) * kRunSize);
    run->region = region;
  }
  char* start = reinterpret_cast<char*>(run);
  run->sizeClass = &sizeClass;
  run->freeList = nullptr;
  run->bump = start + kRunHeaderSize;
  run->end = start + kRunHeaderSize + (kRunSize - kRunHeaderSize) / blockSize * blockSize;
  run->prev = run->next = nullptr;
  run->live = 0;
  run->available = false;
  return run;
}

// Gives an empty run back to its region. Empty regions are kept for the next
// model up to kKeptEmptyRegions; any other is returned to the system. Memory
// used again costs nothing, where fresh memory is cleared by the kernel on
// its first touch, the larger part of the cost of making a model.
void ReleaseRun(TRun* run) {
  TRegions& regions = Regions();
  std::lock_guard lock(regions.mutex);
  TRegion* region = run->region;
  const std::uint32_t index =
      static_cast<std::uint32_t>((reinterpret_cast<char*>(run) - region->base) / static_cast<std::ptrdiff_t>(kRunSize));
  if (region->freeRuns == 0) PushFront(regions.withRoom, region);
  region->freeRuns |= std::uint32_t(1) << index;
  if (region->freeRuns != kAllRunsFree) return;
  if (regions.empty < kKeptEmptyRegions) {
    ++regions.empty;
    return;
  }
  Unlink(regions.withRoom, region);
  munmap(region->base, kRegionSize);
  delete region;
  --regions.mapped;
}

}  // namespace

void* Allocate(std::size_t size) {
  if (size > kLargestPooledSize) return ::operator new(size);
  const std::size_t blockSize = size == 0 ? kGranule : (size + kGranule - 1) / kGranule * kGranule;
  TSizeClass& sizeClass = SizeClasses()[blockSize / kGranule];
  std::lock_guard lock(sizeClass.mutex);
  TRun* run = sizeClass.available;
  if (!run) {
    run = TakeRun(sizeClass, blockSize);
    run->available = true;
    PushFront(sizeClass.available, run);
  }
  void* block;
  if (run->freeList) {
    block = run->freeList;
    run->freeList = *static_cast<void**>(block);
  } else {
    block = run->bump;
    run->bump += blockSize;
  }
  ++run->live;
  ++sizeClass.live;
  if (!run->freeList && run->bump == run->end) {
    Unlink(sizeClass.available, run);
    run->available = false;
  }
  return block;
}

void Free(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (size > kLargestPooledSize) {
    ::operator delete(block);
    return;
  }
  auto* run = reinterpret_cast<TRun*>(reinterpret_cast<std::uintptr_t>(block) & ~(kRunSize - 1));
  TSizeClass& sizeClass = *run->sizeClass;
  std::lock_guard lock(sizeClass.mutex);
  *static_cast<void**>(block) = run->freeList;
  run->freeList = block;
  --run->live;
  --sizeClass.live;
  if (run->live == 0) {
    if (run->available) Unlink(sizeClass.available, run);
    ReleaseRun(run);
  } else if (!run->available) {
    run->available = true;
    PushFront(sizeClass.available, run);
  }
}

TStatistics Statistics() {
  TStatistics statistics;
  for (TSizeClasses& arena : Arenas())
    for (TSizeClass& sizeClass : arena) {
      std::lock_guard lock(sizeClass.mutex);
      statistics.liveBlocks += sizeClass.live;
    }
  TRegions& regions = Regions();
  std::lock_guard lock(regions.mutex);
  statistics.mappedRegions = regions.mapped;
  statistics.mappedBytes = regions.mapped * kRegionSize;
  return statistics;
}

}  // namespace TKORObjectPool
