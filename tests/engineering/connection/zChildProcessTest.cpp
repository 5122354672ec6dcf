// The bounded child process that the file readers run in: its answer, its
// failures, its time limit, the caller's cancel, and its printing caught,
// summarised and kept from the program's own output.

#include "zChildProcess.h"
#include "zExceptions.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// A job of the tests' child program.
TChildCall Job(const char* name, const QByteArray& request = {}) {
  return {ProgramBesideThisOne(QStringLiteral("quintor-testjobs")), QString::fromLatin1(name), request};
}

QString Failure(const TChildCall& call, const TChildRunLimits& limits) {
  try {
    RunInChildProcess(QStringLiteral("the file \"x.db\""), call, limits);
  } catch (const EDatabaseError& error) {
    return error.Message();
  }
  return QStringLiteral("no error");
}

TEST(ChildProcess, ItsAnswerComesBackWhole) {
  QByteArray big(3 << 20, 'a');
  big[12345] = '\0';
  EXPECT_EQ(RunInChildProcess(QStringLiteral("x"), Job("echo", DataStreamBytes(big)), {5000, {}}), big);
  EXPECT_EQ(RunInChildProcess(QStringLiteral("x"), Job("echo", DataStreamBytes(QByteArray())), {5000, {}}),
            QByteArray());
}

TEST(ChildProcess, EveryWayItCanFailIsAnErrorThatNamesTheFile) {
  struct Case {
    const char* name;
    TChildCall call;
    TChildRunLimits limits;
    QString message;
  };
  int polls = 0;
  const Case cases[] = {
      {"its own error", Job("fail"), {60000, {}}, QStringLiteral("page 7 is damaged")},
      {"a crash", Job("crash"), {60000, {}}, QStringLiteral("The file \"x.db\" is damaged and cannot be read.")},
      {"an exit", Job("exit"), {60000, {}}, QStringLiteral("The file \"x.db\" is damaged and cannot be read.")},
      // Waiting for nothing: ended on the clock.
      {"a hang", Job("hang"), {700, {}},
       QStringLiteral("Reading the file \"x.db\" did not finish within 1 seconds; the file may be damaged.")},
      // Going round for ever, as a reader can on a damaged file: ended by the
      // processor time it used.
      {"a loop", Job("loop"), {700, {}},
       QStringLiteral("Reading the file \"x.db\" did not finish within 1 seconds; the file may be damaged.")},
      {"a cancel", Job("hang"), {60000, [&polls] { return ++polls < 3; }},
       QStringLiteral("Reading the file \"x.db\" was cancelled.")},
      {"an unknown job", Job("nothing"), {60000, {}},
       QStringLiteral("The file \"x.db\" is damaged and cannot be read.")},
      {"a missing program", TChildCall{QStringLiteral("/nonexistent/quintor-testjobs"), QStringLiteral("echo"), {}},
       {60000, {}},
       QStringLiteral("The file \"x.db\" cannot be read: the program \"/nonexistent/quintor-testjobs\" cannot be "
                      "started: No such file or directory")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(Failure(c.call, c.limits), c.message);
    // Well before any limit but the hang's own: each ends as soon as it can.
    EXPECT_LT(timer.elapsed(), 30000);
  }
  EXPECT_EQ(polls, 3);
}

// The window thread holding a lock of the allocator or of the event loop
// while a reader starts must not keep the reader waiting for that lock: it
// is a program of its own, not a copy of this one.
TEST(ChildProcess, AnotherThreadAtWorkDoesNotHoldTheReaderUp) {
  std::atomic<bool> stop{false};
  std::thread busy([&stop] {
    while (!stop) {
      std::vector<QByteArray> blocks;
      for (int i = 0; i < 1000; ++i) blocks.emplace_back(64 + i % 512, 'x');
    }
  });
  const QByteArray request = DataStreamBytes(QByteArray("answer"));
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(RunInChildProcess(QStringLiteral("x"), Job("echo", request), {6000, {}}), QByteArray("answer"));
  stop = true;
  busy.join();
}

TEST(ChildProcess, ItsPrintingIsSummarisedAndNeverReachesTheProgramsOutput) {
  // The program's standard error, caught for the while.
  QTemporaryFile caught;
  ASSERT_TRUE(caught.open());
  std::fflush(stderr);
  const int saved = ::dup(STDERR_FILENO);
  ::dup2(caught.handle(), STDERR_FILENO);
  TChildOutput output;
  const QByteArray answer = RunInChildProcess(QStringLiteral("x"), Job("print"), {20000, {}}, &output);
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  EXPECT_EQ(answer, "done");
  EXPECT_EQ(caught.readAll(), QByteArray());

  const QStringList summary = output.Summary();
  ASSERT_EQ(summary.size(), TChildOutput::kMaxDistinctLines + 1) << summary.join(u'\n').toStdString();
  EXPECT_EQ(summary.first(), QStringLiteral("mdb_col_to_string called on unsupported data type 0. (200000 times)"));
  EXPECT_EQ(summary.at(1), QStringLiteral("0000  de ad be ef"));
  // 40 dump lines and the long one: 19 kept, 22 counted.
  EXPECT_EQ(summary.last(), QStringLiteral("... and 22 more lines."));
}

TEST(ChildProcess, TheTimeLimitFitsTheFile) {
  EXPECT_EQ(FileReadTimeoutMs(0), 6000);
  EXPECT_EQ(FileReadTimeoutMs(100 << 10), 6000);
  EXPECT_EQ(FileReadTimeoutMs(qint64(80) << 20), 16000);
  EXPECT_EQ(FileReadTimeoutMs(qint64(2) << 30), 120000);
}

}  // namespace
