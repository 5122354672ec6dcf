#include "zSideBySide.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace {

// The thread the second pieces of work run on. It is made once and kept: the
// memory it took for one piece is at hand for the next, where a fresh thread
// would take fresh memory from the system, page by page, each time.
class TSideThread {
public:
  TSideThread() : m_thread([this] { Serve(); }) {}

  // Set while a caller's work runs on the thread; another caller (or work
  // of either side asking for one more) runs its pieces in turn.
  std::atomic<bool> busy{false};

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

// Never ended: the thread waits for work as long as the program runs. None
// on a single core, or when no thread can be started.
TSideThread* SideThread() {
  static TSideThread* const side = []() -> TSideThread* {
    if (std::thread::hardware_concurrency() < 2) return nullptr;
    try {
      return new TSideThread();
    } catch (const std::system_error&) {
      return nullptr;
    }
  }();
  return side;
}

}  // namespace

void RunSideBySide(const std::function<void()>& first, const std::function<void()>& second, TSideBySide aside) {
  TSideThread* side = SideThread();
  if (!side || side->busy.exchange(true)) {
    first();
    second();
    return;
  }
  struct TRelease {
    std::atomic<bool>& busy;
    ~TRelease() { busy.store(false); }
  } release{side->busy};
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
