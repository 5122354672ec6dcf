#include "zSideBySide.h"

#include "zExceptions.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <vector>

// Both pieces run, the one aside on a thread of its own; the exception that
// stands is the one running them in turn would have thrown first.
TEST(SideBySide, BothRunAndTheFirstFailureStands) {
  const bool apart = std::thread::hardware_concurrency() > 1;
  const std::thread::id caller = std::this_thread::get_id();
  const auto fail = [](const char* what) { return [what] { throw EKORError(QString::fromLatin1(what)); }; };
  std::atomic<int> ran{0};
  const auto succeed = [&ran] { ++ran; };
  struct TCase {
    std::function<void()> first;
    std::function<void()> second;
    QString thrown;
  };
  const TCase cases[] = {
      {fail("first"), fail("second"), QStringLiteral("first")},
      {succeed, fail("second"), QStringLiteral("second")},
      {fail("first"), succeed, QStringLiteral("first")},
  };
  for (const TSideBySide aside : {TSideBySide::SecondAside, TSideBySide::FirstAside}) {
    SCOPED_TRACE(static_cast<int>(aside));
    std::thread::id firstOn;
    std::thread::id secondOn;
    RunSideBySide([&] { firstOn = std::this_thread::get_id(); }, [&] { secondOn = std::this_thread::get_id(); },
                  aside);
    const bool firstAside = aside == TSideBySide::FirstAside;
    EXPECT_EQ(firstOn == caller, !apart || !firstAside);
    EXPECT_EQ(secondOn == caller, !apart || firstAside);

    for (const TCase& c : cases) {
      SCOPED_TRACE(c.thrown.toStdString());
      try {
        RunSideBySide(c.first, c.second, aside);
        ADD_FAILURE() << "nothing thrown";
      } catch (const EKORError& e) {
        EXPECT_EQ(e.Message(), c.thrown);
      }
    }
    // Other exceptions keep their type.
    EXPECT_THROW(RunSideBySide(succeed, [] { throw std::bad_alloc(); }, aside), std::bad_alloc);
  }
  EXPECT_GE(ran.load(), 2);

  // Work that asks for more takes another kept thread while one is free:
  // six levels deep, the three kept threads serve the outer three and the
  // inner ones run in turn. Each level runs once.
  std::mutex mutex;
  std::set<std::thread::id> threads;
  int levels = 0;
  const auto note = [&] {
    const std::lock_guard lock(mutex);
    threads.insert(std::this_thread::get_id());
  };
  std::function<void(int)> nest = [&](int depth) {
    note();
    if (depth == 0) return;
    RunSideBySide([&] { nest(depth - 1); }, [&] {
      note();
      const std::lock_guard lock(mutex);
      ++levels;
    });
  };
  nest(6);
  EXPECT_EQ(levels, 6);
  const std::size_t cores = std::max(std::thread::hardware_concurrency(), 1u);
  EXPECT_EQ(threads.size(), std::min<std::size_t>(cores, 4));
  // Once done, the threads are free again: the piece aside runs apart.
  std::thread::id aside;
  RunSideBySide([] {}, [&] { aside = std::this_thread::get_id(); });
  EXPECT_EQ(aside == caller, !apart);
}

// Every item is worked on once, each lane keeping to one thread and lane 0 to
// the caller's; the error that stands is the earliest chunk's, even when a
// later chunk threw first.
TEST(SideBySide, ChunksRunOnceAndTheEarliestFailureStands) {
  const std::thread::id caller = std::this_thread::get_id();
  constexpr std::size_t kItems = 1000;
  std::vector<std::atomic<int>> runs(kItems);
  std::mutex mutex;
  std::map<int, std::set<std::thread::id>> laneThreads;
  RunInChunks(kItems, 7, [&](int lane, std::size_t first, std::size_t last) {
    ASSERT_LE(last, kItems);
    ASSERT_LE(last - first, 7u);
    for (std::size_t i = first; i < last; ++i) ++runs[i];
    const std::lock_guard lock(mutex);
    laneThreads[lane].insert(std::this_thread::get_id());
  });
  EXPECT_TRUE(std::all_of(runs.begin(), runs.end(), [](const std::atomic<int>& count) { return count == 1; }));
  // Lane 0 may find every chunk taken when the others are quick.
  if (laneThreads.contains(0)) EXPECT_EQ(laneThreads[0], std::set<std::thread::id>{caller});
  for (const auto& [lane, threads] : laneThreads) {
    EXPECT_LT(lane, kChunkLanes);
    EXPECT_EQ(threads.size(), 1u) << "lane " << lane;
  }

  // Chunk 2 throws only once chunk 5 has thrown, where another thread takes
  // chunk 5 meanwhile (in turn, chunk 5 is never taken).
  std::atomic<bool> laterThrew{false};
  try {
    RunInChunks(8, 1, [&](int, std::size_t first, std::size_t) {
      if (first == 5) {
        laterThrew = true;
        throw EKORError(QStringLiteral("chunk 5"));
      }
      if (first != 2) return;
      const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (!laterThrew && std::thread::hardware_concurrency() > 1 && std::chrono::steady_clock::now() < bound)
        std::this_thread::yield();
      throw EKORError(QStringLiteral("chunk 2"));
    });
    ADD_FAILURE() << "nothing thrown";
  } catch (const EKORError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("chunk 2"));
  }
  // Nothing to do: no call.
  RunInChunks(0, 4, [](int, std::size_t, std::size_t) { ADD_FAILURE() << "called"; });
}
