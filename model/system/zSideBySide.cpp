#include "zSideBySide.h"

#include <exception>
#include <optional>
#include <system_error>
#include <thread>

void RunSideBySide(const std::function<void()>& first, const std::function<void()>& second) {
  std::exception_ptr secondFailure;
  std::optional<std::thread> worker;
  if (std::thread::hardware_concurrency() > 1) {
    try {
      worker.emplace([&second, &secondFailure] {
        try {
          second();
        } catch (...) {
          secondFailure = std::current_exception();
        }
      });
    } catch (const std::system_error&) {
      // No thread to be had: in turn below.
    }
  }
  if (!worker) {
    first();
    second();
    return;
  }
  std::exception_ptr firstFailure;
  try {
    first();
  } catch (...) {
    firstFailure = std::current_exception();
  }
  // The worker uses what this frame holds: it ends before anything is thrown.
  worker->join();
  if (firstFailure) std::rethrow_exception(firstFailure);
  if (secondFailure) std::rethrow_exception(secondFailure);
}
