#include "zSideBySide.h"

#include "zExceptions.h"

#include <gtest/gtest.h>

#include <QString>

#include <atomic>
#include <functional>
#include <new>
#include <thread>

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

  // Work aside that asks for more runs it in turn on its own thread.
  std::thread::id innerFirst;
  std::thread::id innerSecond;
  std::thread::id outer;
  RunSideBySide([] {}, [&] {
    outer = std::this_thread::get_id();
    RunSideBySide([&] { innerFirst = std::this_thread::get_id(); }, [&] { innerSecond = std::this_thread::get_id(); });
  });
  EXPECT_EQ(innerFirst, outer);
  EXPECT_EQ(innerSecond, outer);
  // And so does work on the calling thread.
  RunSideBySide([&] {
    RunSideBySide([&] { innerFirst = std::this_thread::get_id(); }, [&] { innerSecond = std::this_thread::get_id(); });
  }, [] {});
  EXPECT_EQ(innerFirst, caller);
  EXPECT_EQ(innerSecond, caller);
}
