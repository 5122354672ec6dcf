// quintor-testjobs <job>: a child program with jobs that behave as a reader
// can on a damaged file - answer, fail, crash, exit, hang, go round, print -
// for the tests of the child processes that the file readers run in.

#include "zChildProcess.h"
#include "zExceptions.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

QByteArray Echo(QDataStream& request) {
  QByteArray bytes;
  request >> bytes;
  return bytes;
}

QByteArray Fail(QDataStream&) { throw EKORFormatError(QStringLiteral("page 7 is damaged")); }

QByteArray Crash(QDataStream&) {
  std::raise(SIGSEGV);
  return {};
}

QByteArray Exit(QDataStream&) { ::_exit(3); }

QByteArray Hang(QDataStream&) {
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

QByteArray Loop(QDataStream&) {
  volatile quint64 rounds = 0;
  for (;;) rounds = rounds + 1;
}

// A reader's complaint in a loop, a hex dump, then more than the summary
// keeps, and a very long line without an end.
QByteArray Print(QDataStream&) {
  for (int i = 0; i < 200000; ++i) std::fputs("mdb_col_to_string called on unsupported data type 0.\n", stderr);
  for (int i = 0; i < 40; ++i) std::printf("%04x  de ad be ef\n", i);
  std::printf("%s", std::string(5000, 'z').c_str());
  return QByteArray("done");
}

}  // namespace

int main(int argc, char** argv) {
  RunChildJob(argc, argv,
              {{"echo", Echo}, {"fail", Fail}, {"crash", Crash}, {"exit", Exit}, {"hang", Hang}, {"loop", Loop},
               {"print", Print}});
}
