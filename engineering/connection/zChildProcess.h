#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The file readers of other projects (libmdb, pxlib) and our own readers of
// folders of tables trust what they read: a damaged file can crash them, send
// them round for ever or make them print millions of complaints. They run here,
// in a process of their own with a time limit, their printing caught and
// summarised, and the caller able to stop the wait.

// Asked about ten times a second while a reader, server or child process is
// waited for; answering false stops the wait (the user pressed Cancel). The
// progress window's ProcessEvents fits.
using TKORWaitEvent = std::function<bool()>;

struct TChildRunLimits {
  // The child's time, in milliseconds: it is ended once it has used that much
  // processor time (a reader going round on a damaged file), or when that
  // time has passed on the clock while it computes nothing (one waiting for
  // nothing). A child that a busy machine gives little of the processor is
  // waited for while it computes, up to four times as long. 0 or less ends
  // it at once.
  int timeoutMs = 10000;
  TKORWaitEvent keepGoing;
};

// What a child wrote to its standard output and error, bounded: its distinct
// lines in the order they first came, each with how often it came, up to
// kMaxDistinctLines of them; the rest only counted.
class TChildOutput {
public:
  static constexpr int kMaxDistinctLines = 20;
  static constexpr int kMaxLineLength = 300;

  struct TLine {
    QString text;
    qint64 count = 0;
  };

  void Add(const char* data, qsizetype size);
  // Ends a last line that has no line break.
  void Finish();
  bool IsEmpty() const { return m_lines.isEmpty() && m_otherLines == 0; }
  const QList<TLine>& Lines() const { return m_lines; }
  qint64 OtherLines() const { return m_otherLines; }
  // One text per distinct line, "<line> (<n> times)" when it came more than
  // once, and a last one counting the lines left out.
  QStringList Summary() const;

private:
  void AddLine(const QByteArray& line);

  QList<TLine> m_lines;
  qsizetype m_lastLine = -1;
  qint64 m_otherLines = 0;
  QByteArray m_partial;
  bool m_partialCut = false;
};

// A time limit that fits a file of this many bytes: a few seconds for a small
// file, more for a large one, never more than two minutes.
int FileReadTimeoutMs(qint64 bytes);

// The values in QDataStream bytes: a request or an answer.
template <class... T>
QByteArray DataStreamBytes(const T&... values) {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  (out << ... << values);
  return bytes;
}

// A job of a child program: reads its request, returns its answer, or throws
// EKORError with a message for the user.
using TChildJob = QByteArray (*)(QDataStream& request);

// What a child program is asked to do: the program (a path), the job it
// knows by that name, and the job's request (QDataStream bytes).
struct TChildCall {
  QString program;
  QString job;
  QByteArray request;
};

// Runs the call in a child process of its own and returns the job's answer.
// The child is a program started afresh, never a copy of this one: a copy
// made while another thread of the program holds a lock (the allocator's, the
// event loop's) would wait for that lock for ever. The child's standard
// output and error go to `output` (when given, also when this throws) and
// never to the program's. Throws EDatabaseError: the message of an EKORError
// that the job threw, or, naming `subject` ("the Paradox table "x.db"" -
// written to stand inside a sentence), that the child did not finish within
// the limit, was stopped by keepGoing, could not be started, or ended without
// an answer (a crash).
QByteArray RunInChildProcess(const QString& subject, const TChildCall& call, const TChildRunLimits& limits,
                             TChildOutput* output = nullptr);

// The path of a program installed beside this one.
QString ProgramBesideThisOne(const QString& name);

// The main of a child program: runs the job named by its first argument on
// the request on its standard input and hands the answer back on the pipe
// the parent gave it. Never returns.
[[noreturn]] void RunChildJob(int argc, char** argv, const QHash<QByteArray, TChildJob>& jobs);

// The program that runs the file readers of other projects (libmdb, pxlib)
// and our own readers of folders of tables, and the call of one of its jobs.
inline constexpr char kFileReaderProgram[] = "quintor-fileread";
QByteArray RunFileReader(const QString& subject, const char* job, const QByteArray& request,
                         const TChildRunLimits& limits, TChildOutput* output = nullptr);
