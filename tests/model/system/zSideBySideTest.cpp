#include "zSideBySide.h"

#include "zExceptions.h"

#include <gtest/gtest.h>

#include <QString>

#include <atomic>
#include <functional>
#include <new>
#include <thread>

// Both pieces run, the second on a thread of its own; the exception that
// stands is the one running them in turn would have thrown first.
TEST(SideBySide, BothRunAndTheFirstFailureStands) {
  const std::thread::id caller = std::this_thread::get_id();
  std::thread::id firstOn;
  std::thread::id secondOn;
  RunSideBySide([&] { firstOn = std::this_thread::get_id(); }, [&] { secondOn = std::this_thread::get_id(); });
  EXPECT_EQ(firstOn, caller);
  if (std::thread::hardware_concurrency() > 1) EXPECT_NE(secondOn, caller);
  else EXPECT_EQ(secondOn, caller);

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
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.thrown.toStdString());
    try {
      RunSideBySide(c.first, c.second);
      ADD_FAILURE() << "nothing thrown";
    } catch (const EKORError& e) {
      EXPECT_EQ(e.Message(), c.thrown);
    }
  }
  EXPECT_GE(ran.load(), 1);

  // Other exceptions keep their type.
  EXPECT_THROW(RunSideBySide(succeed, [] { throw std::bad_alloc(); }), std::bad_alloc);
}
