// The bounded child process that the file readers run in: its answer, its
// failures, its time limit, the caller's cancel, and its printing caught,
// summarised and kept from the program's own output.

#include "zChildProcess.h"
#include "zExceptions.h"

#include <QElapsedTimer>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <thread>

#include <unistd.h>

namespace {

QString Failure(const std::function<QByteArray()>& work, const TChildRunLimits& limits,
                TChildOutput* output = nullptr) {
  try {
    RunInChildProcess(QStringLiteral("the file \"x.db\""), work, limits, output);
  } catch (const EDatabaseError& error) {
    return error.Message();
  }
  return QStringLiteral("no error");
}

TEST(ChildProcess, ItsAnswerComesBackWhole) {
  QByteArray big(3 << 20, 'a');
  big[12345] = '\0';
  EXPECT_EQ(RunInChildProcess(QStringLiteral("x"), [&] { return big; }, {5000, {}}), big);
  EXPECT_EQ(RunInChildProcess(QStringLiteral("x"), [] { return QByteArray(); }, {5000, {}}), QByteArray());
}

TEST(ChildProcess, EveryWayItCanFailIsAnErrorThatNamesTheFile) {
  struct Case {
    const char* name;
    std::function<QByteArray()> work;
    TChildRunLimits limits;
    QString message;
  };
  const auto hang = [] {
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    return QByteArray();
  };
  // Going round for ever, as a reader can on a damaged file: ended by the
  // processor time it used.
  const auto loop = [] {
    volatile quint64 rounds = 0;
    for (;;) rounds = rounds + 1;
    return QByteArray();
  };
  int polls = 0;
  const Case cases[] = {
      {"its own error", [] () -> QByteArray { throw EKORFormatError(QStringLiteral("page 7 is damaged")); },
       {60000, {}}, QStringLiteral("page 7 is damaged")},
      {"a crash", [] () -> QByteArray { std::raise(SIGSEGV); return {}; }, {60000, {}},
       QStringLiteral("The file \"x.db\" is damaged and cannot be read.")},
      {"an exit", [] () -> QByteArray { ::_exit(3); }, {60000, {}},
       QStringLiteral("The file \"x.db\" is damaged and cannot be read.")},
      {"a hang", hang, {700, {}},
       QStringLiteral("Reading the file \"x.db\" did not finish within 1 seconds; the file may be damaged.")},
      {"a loop", loop, {700, {}},
       QStringLiteral("Reading the file \"x.db\" did not finish within 1 seconds; the file may be damaged.")},
      {"a cancel", hang, {60000, [&polls] { return ++polls < 3; }},
       QStringLiteral("Reading the file \"x.db\" was cancelled.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(Failure(c.work, c.limits), c.message);
    // Well before any limit but the hang's own: each ends as soon as it can.
    EXPECT_LT(timer.elapsed(), 30000);
  }
  EXPECT_EQ(polls, 3);
}

TEST(ChildProcess, ItsPrintingIsSummarisedAndNeverReachesTheProgramsOutput) {
  // The program's standard error, caught for the while.
  QTemporaryFile caught;
  ASSERT_TRUE(caught.open());
  std::fflush(stderr);
  const int saved = ::dup(STDERR_FILENO);
  ::dup2(caught.handle(), STDERR_FILENO);
  TChildOutput output;
  const QByteArray answer = RunInChildProcess(
      QStringLiteral("x"),
      [] {
        // A reader's complaint in a loop, a hex dump, then more than the
        // summary keeps, and a very long line without an end.
        for (int i = 0; i < 200000; ++i) std::fputs("mdb_col_to_string called on unsupported data type 0.\n", stderr);
        for (int i = 0; i < 40; ++i) std::printf("%04x  de ad be ef\n", i);
        std::printf("%s", std::string(5000, 'z').c_str());
        return QByteArray("done");
      },
      {20000, {}}, &output);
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
