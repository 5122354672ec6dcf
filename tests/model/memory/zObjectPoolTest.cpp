#include "zAttribute.h"
#include "zObjectPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace {

struct TBlock {
  void* address;
  std::size_t size;
};

// Fills each block with a pattern of its own and checks that no other block
// wrote over it.
void FillBlocks(const std::vector<TBlock>& blocks) {
  for (std::size_t i = 0; i < blocks.size(); ++i) std::memset(blocks[i].address, int(i % 251), blocks[i].size);
}

bool BlocksIntact(const std::vector<TBlock>& blocks) {
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const auto* bytes = static_cast<const unsigned char*>(blocks[i].address);
    for (std::size_t b = 0; b < blocks[i].size; ++b)
      if (bytes[b] != i % 251) return false;
  }
  return true;
}

TEST(ObjectPoolTest, BlocksOfMixedSizesAreAlignedApartAndAllReturned) {
  const TKORObjectPool::TStatistics before = TKORObjectPool::Statistics();
  const std::size_t sizes[] = {1, 8, 16, 17, 128, 200, 1400, 4096, TKORObjectPool::kLargestPooledSize,
                               TKORObjectPool::kLargestPooledSize + 1, 100000};
  std::vector<TBlock> blocks;
  // Enough blocks to fill many runs and more than one region.
  for (int round = 0; round < 600; ++round)
    for (std::size_t size : sizes) blocks.push_back({TKORObjectPool::Allocate(size), size});
  for (const TBlock& block : blocks)
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.address) % 16, 0u) << block.size;
  FillBlocks(blocks);
  EXPECT_TRUE(BlocksIntact(blocks));
  // Regions are 2 MB, aligned to their size; some may have been mapped
  // before (kept empty, or partly used by another thread's runs).
  std::set<std::uintptr_t> regions;
  for (const TBlock& block : blocks)
    if (block.size <= TKORObjectPool::kLargestPooledSize)
      regions.insert(reinterpret_cast<std::uintptr_t>(block.address) >> 21);
  EXPECT_GT(regions.size(), 1u);
  EXPECT_GE(TKORObjectPool::Statistics().mappedRegions, regions.size());

  // Freeing every other block and taking as many again reuses the freed ones.
  std::set<void*> freed;
  for (std::size_t i = 0; i < blocks.size(); i += 2) {
    if (blocks[i].size <= TKORObjectPool::kLargestPooledSize) freed.insert(blocks[i].address);
    TKORObjectPool::Free(blocks[i].address, blocks[i].size);
    blocks[i].address = TKORObjectPool::Allocate(blocks[i].size);
  }
  std::size_t reused = 0;
  for (std::size_t i = 0; i < blocks.size(); i += 2) reused += freed.count(blocks[i].address);
  EXPECT_EQ(reused, freed.size());
  FillBlocks(blocks);
  EXPECT_TRUE(BlocksIntact(blocks));

  for (const TBlock& block : blocks) TKORObjectPool::Free(block.address, block.size);
  const TKORObjectPool::TStatistics after = TKORObjectPool::Statistics();
  EXPECT_EQ(after.liveBlocks, before.liveBlocks);
  // Empty regions beyond those kept for the next model go back to the system.
  EXPECT_LE(after.mappedRegions, std::max(before.mappedRegions, TKORObjectPool::kKeptEmptyRegions));
}

TEST(ObjectPoolTest, RepeatedFillingAndEmptyingDoesNotGrow) {
  std::size_t mapped = 0;
  for (int cycle = 0; cycle < 5; ++cycle) {
    std::vector<void*> blocks;
    for (int i = 0; i < 20000; ++i) blocks.push_back(TKORObjectPool::Allocate(256));
    for (void* block : blocks) TKORObjectPool::Free(block, 256);
    // The regions of the first cycle serve every later one.
    if (cycle == 0)
      mapped = TKORObjectPool::Statistics().mappedRegions;
    else
      EXPECT_EQ(TKORObjectPool::Statistics().mappedRegions, mapped) << cycle;
  }
}

TEST(ObjectPoolTest, ThreadsMakeAndFreeAtTheSameTime) {
  const std::size_t live = TKORObjectPool::Statistics().liveBlocks;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      std::vector<TBlock> blocks;
      for (int i = 0; i < 20000; ++i) {
        const std::size_t size = 48 + std::size_t((i + t) % 5) * 112;
        blocks.push_back({TKORObjectPool::Allocate(size), size});
        // Freed on the way, so that threads also free into runs others use.
        if (i % 3 == 2) {
          TKORObjectPool::Free(blocks[blocks.size() - 2].address, blocks[blocks.size() - 2].size);
          blocks.erase(blocks.end() - 2);
        }
      }
      FillBlocks(blocks);
      EXPECT_TRUE(BlocksIntact(blocks));
      for (const TBlock& block : blocks) TKORObjectPool::Free(block.address, block.size);
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(TKORObjectPool::Statistics().liveBlocks, live);
}

TEST(ObjectPoolTest, ModelObjectsComeFromThePool) {
  if (!TKORObjectPool::kModelObjectsPooled) GTEST_SKIP() << "sanitizer builds use the global operator new";
  const std::size_t live = TKORObjectPool::Statistics().liveBlocks;
  {
    std::unique_ptr<TKORNamedObject> attribute = std::make_unique<TKORAttribute>(nullptr);
    auto constraint = std::make_unique<TKORConstraint>(nullptr);
    EXPECT_EQ(TKORObjectPool::Statistics().liveBlocks, live + 2);
  }
  EXPECT_EQ(TKORObjectPool::Statistics().liveBlocks, live);
}

}  // namespace
