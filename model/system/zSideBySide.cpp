#include "zSideBySide.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The thread the second pieces of work run on. It is made once and kept: the
// memory it took for one piece is at hand for the next, where a fresh thread
// would take fresh memory from the system, page by page, each time.
class TSideThread {
public:
  TSideThread() : m_thread([this] { Serve(); }) {}

  // Set while a caller's work runs on the thread (under the threads' lock).
  bool busy = false;

  void Start(const std::function<void()>& work) {
    const std::lock_guard lock(m_mutex);
    m_work = &work;
    m_finished = false;
    m_wake.notify_one();
  }

  // Waits for the work started; what it threw, if anything.
  std::exception_ptr Wait() {
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_finished; });
    return std::exchange(m_failure, nullptr);
  }

private:
  void Serve() {
    std::unique_lock lock(m_mutex);
    for (;;) {
      m_wake.wait(lock, [this] { return m_work != nullptr; });
      const std::function<void()>& work = *m_work;
      lock.unlock();
      std::exception_ptr failure;
      try {
        work();
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      m_work = nullptr;
      m_failure = failure;
      m_finished = true;
      m_done.notify_all();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_done;
  const std::function<void()>* m_work = nullptr;
  bool m_finished = false;
  std::exception_ptr m_failure;
  std::thread m_thread;
};

// The kept threads, made as they are first needed, at most one fewer than
// the cores and never more than three: one load of a version and one read
// inside each of two. Never ended: they wait for work as long as the program
// runs.
class TSideThreads {
public:
  static constexpr unsigned kMostThreads = 3;

  // A thread free for work, marked busy; none when all are busy or no more
  // can be started.
  TSideThread* Take() {
    const std::lock_guard lock(m_mutex);
    for (TSideThread* side : m_threads)
      if (!side->busy) {
        side->busy = true;
        return side;
      }
    if (m_threads.size() >= m_limit) return nullptr;
    try {
      m_threads.push_back(new TSideThread());
    } catch (const std::system_error&) {
      m_limit = m_threads.size();
      return nullptr;
    }
    m_threads.back()->busy = true;
    return m_threads.back();
  }

  void Give(TSideThread* side) {
    const std::lock_guard lock(m_mutex);
    side->busy = false;
  }

private:
  std::mutex m_mutex;
  std::vector<TSideThread*> m_threads;
  std::size_t m_limit = std::min(kMostThreads, std::max(std::thread::hardware_concurrency(), 1u) - 1);
};

std::atomic<bool> keptThreadsInUse{true};

TSideThreads& SideThreads() {
  static TSideThreads* const threads = new TSideThreads();
  return *threads;
}

}  // namespace

void SetKeptThreadsInUse(bool inUse) { keptThreadsInUse = inUse; }

void RunSideBySide(const std::function<void()>& first, const std::function<void()>& second, TSideBySide aside) {
  TSideThread* side = keptThreadsInUse ? SideThreads().Take() : nullptr;
  if (!side) {
    first();
    second();
    return;
  }
  struct TRelease {
    TSideThread* side;
    ~TRelease() { SideThreads().Give(side); }
  } release{side};
  const bool firstAside = aside == TSideBySide::FirstAside;
  side->Start(firstAside ? first : second);
  std::exception_ptr hereFailure;
  try {
    (firstAside ? second : first)();
  } catch (...) {
    hereFailure = std::current_exception();
  }
  // The thread uses what the caller holds: it is done before anything is thrown.
  const std::exception_ptr asideFailure = side->Wait();
  const std::exception_ptr firstFailure = firstAside ? asideFailure : hereFailure;
  const std::exception_ptr secondFailure = firstAside ? hereFailure : asideFailure;
  if (firstFailure) std::rethrow_exception(firstFailure);
  if (secondFailure) std::rethrow_exception(secondFailure);
}

void RunInChunks(std::size_t count, std::size_t chunk,
                 const std::function<void(int lane, std::size_t first, std::size_t last)>& work) {
  chunk = std::max<std::size_t>(chunk, 1);
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  struct TFailure {
    std::size_t at = std::numeric_limits<std::size_t>::max();
    std::exception_ptr error;
  };
  TFailure failures[kChunkLanes];
  const auto lane = [&](int number) {
    while (!failed.load(std::memory_order_relaxed)) {
      const std::size_t first = next.fetch_add(chunk, std::memory_order_relaxed);
      if (first >= count) return;
      try {
        work(number, first, std::min(first + chunk, count));
      } catch (...) {
        failures[number] = {first, std::current_exception()};
        failed = true;
        return;
      }
    }
  };
  // Each level keeps its lane on the thread it runs on and hands the rest to
  // another kept thread, while one is free.
  std::function<void(int)> from = [&](int number) {
    if (number + 1 == kChunkLanes || count <= (std::size_t(number) + 1) * chunk)
      lane(number);
    else
      RunSideBySide([&] { lane(number); }, [&] { from(number + 1); });
  };
  from(0);
  const TFailure& earliest = *std::min_element(std::begin(failures), std::end(failures),
                                               [](const TFailure& a, const TFailure& b) { return a.at < b.at; });
  if (earliest.error) std::rethrow_exception(earliest.error);
}
