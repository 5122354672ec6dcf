#include "zChildProcess.h"

#include "zExceptions.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("ChildProcess", text); }

QString Capitalised(const QString& text) {
  return text.isEmpty() ? text : text.front().toUpper() + text.mid(1);
}

bool WriteAll(int fd, const char* data, qsizetype size) {
  qsizetype done = 0;
  while (done < size) {
    const ssize_t written = ::write(fd, data + done, static_cast<size_t>(size - done));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += written;
  }
  return true;
}

// Both ends closed on scope exit unless taken.
struct TPipe {
  int fds[2] = {-1, -1};
  ~TPipe() {
    for (int fd : fds)
      if (fd >= 0) ::close(fd);
  }
  void CloseEnd(int end) {
    if (fds[end] >= 0) ::close(fds[end]);
    fds[end] = -1;
  }
};

// How often the wait asks keepGoing.
constexpr int kPollMs = 100;
// A child whose processor time rose within this while is still computing.
constexpr qint64 kComputingMs = 1000;

// The processor time a running child has used so far, in milliseconds; -1
// when it cannot be read.
qint64 ChildCpuMs(pid_t pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  const QByteArray line = stat.readAll();
  // The command name in brackets may hold spaces: the fields count from the
  // last closing bracket, user and system time being the 12th and 13th after it.
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 13) return -1;
  static const long ticks = ::sysconf(_SC_CLK_TCK);
  if (ticks <= 0) return -1;
  return (fields[11].toLongLong() + fields[12].toLongLong()) * 1000 / ticks;
}

}  // namespace

// ---- Output ---------------------------------------------------------------------------------------

void TChildOutput::Add(const char* data, qsizetype size) {
  while (size > 0) {
    const auto* end = static_cast<const char*>(std::memchr(data, '\n', static_cast<size_t>(size)));
    const qsizetype take = end ? end - data : size;
    // A line longer than anyone reads is kept by its start.
    const qsizetype room = kMaxLineLength - m_partial.size();
    if (room > 0) m_partial.append(data, std::min(take, room));
    if (take > room) m_partialCut = true;
    if (!end) return;
    AddLine(m_partial);
    m_partial.clear();
    m_partialCut = false;
    data += take + 1;
    size -= take + 1;
  }
}

void TChildOutput::Finish() {
  if (!m_partial.isEmpty()) AddLine(m_partial);
  m_partial.clear();
  m_partialCut = false;
}

void TChildOutput::AddLine(const QByteArray& bytes) {
  QByteArray line = bytes.trimmed();
  if (line.isEmpty()) return;
  if (m_partialCut) line += "...";
  // Readers repeat one complaint in a loop: the last line first.
  const QString text = QString::fromUtf8(line);
  if (m_lastLine >= 0 && m_lines.at(m_lastLine).text == text) {
    ++m_lines[m_lastLine].count;
    return;
  }
  for (qsizetype i = 0; i < m_lines.size(); ++i) {
    if (m_lines.at(i).text != text) continue;
    ++m_lines[i].count;
    m_lastLine = i;
    return;
  }
  if (m_lines.size() >= kMaxDistinctLines) {
    ++m_otherLines;
    return;
  }
  m_lines.append({text, 1});
  m_lastLine = m_lines.size() - 1;
}

QStringList TChildOutput::Summary() const {
  QStringList result;
  const QLocale c = QLocale::c();
  for (const TLine& line : m_lines)
    result.append(line.count > 1 ? Tr("%1 (%2 times)").arg(line.text, c.toString(line.count)) : line.text);
  if (m_otherLines > 0) result.append(Tr("... and %1 more lines.").arg(c.toString(m_otherLines)));
  return result;
}

// ---- Running --------------------------------------------------------------------------------------

int FileReadTimeoutMs(qint64 bytes) {
  // Six seconds cover any small file on a busy machine; a large one gets a
  // second for every 8 MB on top.
  const qint64 ms = 6000 + std::max<qint64>(bytes, 0) / (8 << 20) * 1000;
  return static_cast<int>(std::min<qint64>(ms, 120000));
}

namespace {

// The descriptor on which a child program hands its answer back.
constexpr int kAnswerFd = 3;

// A descriptor above the standard ones and the answer's, closed at exec: the
// child's descriptors are set up by number, so none may already be one of them.
int DescriptorAboveAnswer(int fd) {
  if (fd < 0 || fd > kAnswerFd) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kAnswerFd + 1);
  ::close(fd);
  return moved;
}

struct TSpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  TSpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~TSpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
};

}  // namespace

QString ProgramBesideThisOne(const QString& name) {
  // Also where no application object exists (the fuzz targets).
  return QDir(QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath()).filePath(name);
}

QByteArray RunFileReader(const QString& subject, const char* job, const QByteArray& request,
                         const TChildRunLimits& limits, TChildOutput* output) {
  return RunInChildProcess(subject,
                           TChildCall{ProgramBesideThisOne(QLatin1StringView(kFileReaderProgram)),
                                      QString::fromLatin1(job), request},
                           limits, output);
}

QByteArray RunInChildProcess(const QString& subject, const TChildCall& call, const TChildRunLimits& limits,
                             TChildOutput* output) {
  const auto failure = [&](const QString& reason) {
    return EDatabaseError(Tr("%1 cannot be read: %2").arg(Capitalised(subject), reason));
  };
  // The request waits in a file of memory: the child reads it when it likes,
  // and a child that ends early cannot leave the program blocked on a pipe.
  TPipe requestFile;
  requestFile.fds[0] = DescriptorAboveAnswer(::memfd_create("quintor-request", MFD_CLOEXEC));
  if (requestFile.fds[0] < 0 || !WriteAll(requestFile.fds[0], call.request.constData(), call.request.size()) ||
      ::lseek(requestFile.fds[0], 0, SEEK_SET) != 0)
    throw failure(qt_error_string(errno));
  TPipe answerPipe, outputPipe;
  if (::pipe2(answerPipe.fds, O_CLOEXEC) != 0 || ::pipe2(outputPipe.fds, O_CLOEXEC) != 0)
    throw failure(qt_error_string(errno));
  for (TPipe* pipe : {&answerPipe, &outputPipe})
    for (int& fd : pipe->fds) fd = DescriptorAboveAnswer(fd);
  if (answerPipe.fds[0] < 0 || answerPipe.fds[1] < 0 || outputPipe.fds[0] < 0 || outputPipe.fds[1] < 0)
    throw failure(qt_error_string(errno));

  TSpawnSetup setup;
  posix_spawn_file_actions_adddup2(&setup.actions, requestFile.fds[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&setup.actions, outputPipe.fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&setup.actions, outputPipe.fds[1], STDERR_FILENO);
  posix_spawn_file_actions_adddup2(&setup.actions, answerPipe.fds[1], kAnswerFd);
  // The child starts with no signal blocked or ignored, whatever this
  // thread's are.
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&setup.attributes, &signals);
  sigfillset(&signals);
  posix_spawnattr_setsigdefault(&setup.attributes, &signals);
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  const QByteArray program = QFile::encodeName(call.program);
  const QByteArray job = call.job.toUtf8();
  char* arguments[] = {const_cast<char*>(program.constData()), const_cast<char*>(job.constData()), nullptr};
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, program.constData(), &setup.actions, &setup.attributes, arguments, environ);
  if (spawned != 0)
    throw failure(Tr("the program \"%1\" cannot be started: %2").arg(call.program, qt_error_string(spawned)));
  requestFile.CloseEnd(0);
  answerPipe.CloseEnd(1);
  outputPipe.CloseEnd(1);

  TChildOutput discarded;
  TChildOutput& out = output ? *output : discarded;
  QByteArray answer;
  const qint64 limitMs = std::max(limits.timeoutMs, 0);
  QDeadlineTimer deadline(limitMs);
  QDeadlineTimer lastDeadline(limitMs * 4);
  // When the child's processor time last rose.
  qint64 cpuMs = -1;
  QElapsedTimer sinceComputed;
  sinceComputed.start();
  bool answerDone = false, outputDone = false, timedOut = false, cancelled = false;
  char buffer[65536];
  while (!answerDone || !outputDone) {
    if (limits.keepGoing && !limits.keepGoing()) {
      cancelled = true;
      break;
    }
    if (!answerDone) {
      const qint64 used = ChildCpuMs(pid);
      if (used > cpuMs) {
        cpuMs = used;
        sinceComputed.restart();
      }
    }
    const qint64 left = lastDeadline.remainingTime();
    const bool computing = sinceComputed.elapsed() < kComputingMs;
    if (limitMs == 0 || cpuMs >= limitMs || left <= 0 || (deadline.hasExpired() && !computing)) {
      timedOut = true;
      break;
    }
    pollfd pollers[2] = {{answerDone ? -1 : answerPipe.fds[0], POLLIN, 0},
                         {outputDone ? -1 : outputPipe.fds[0], POLLIN, 0}};
    const int ready = ::poll(pollers, 2, static_cast<int>(std::min<qint64>(left, kPollMs)));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (pollers[i].fd < 0 || pollers[i].revents == 0) continue;
      const ssize_t got = ::read(pollers[i].fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        (i == 0 ? answerDone : outputDone) = true;
      } else if (i == 0) {
        answer.append(buffer, got);
      } else {
        out.Add(buffer, got);
      }
    }
  }
  out.Finish();
  const bool finished = answerDone && outputDone;
  if (!finished) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (cancelled) throw EDatabaseError(Tr("Reading %1 was cancelled.").arg(subject));
  if (timedOut)
    throw EDatabaseError(Tr("Reading %1 did not finish within %2 seconds; the file may be damaged.")
                             .arg(subject, QString::number((std::max(limits.timeoutMs, 0) + 999) / 1000)));
  if (!finished || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || answer.isEmpty())
    throw EDatabaseError(Tr("%1 is damaged and cannot be read.").arg(Capitalised(subject)));
  if (answer.front() == 'K') return answer.mid(1);
  QDataStream in(answer);
  quint8 kind = 0;
  QString message;
  in >> kind >> message;
  if (kind != 'E' || in.status() != QDataStream::Ok)
    throw EDatabaseError(Tr("%1 is damaged and cannot be read.").arg(Capitalised(subject)));
  throw EDatabaseError(message);
}

// ---- The child's side -------------------------------------------------------------------------------

void RunChildJob(int argc, char** argv, const QHash<QByteArray, TChildJob>& jobs) {
  const TChildJob job = argc == 2 ? jobs.value(QByteArray(argv[1])) : nullptr;
  if (!job) {
    std::fprintf(stderr, "%s: unknown job\n", argc > 0 ? argv[0] : "child");
    ::_exit(2);
  }
  QByteArray request;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ::_exit(1);
    if (got == 0) break;
    request.append(buffer, got);
  }
  QByteArray answer;
  try {
    QDataStream in(request);
    const QByteArray result = job(in);
    answer.reserve(result.size() + 1);
    answer.append('K');
    answer.append(result);
  } catch (const EKORError& error) {
    answer.clear();
    QDataStream out(&answer, QIODevice::WriteOnly);
    out << quint8('E') << error.Message();
  } catch (...) {
    answer.clear();
  }
  std::fflush(stdout);
  std::fflush(stderr);
  // What the readers leave behind is the system's to free: no exit handlers
  // (a leak check of the sanitizers among them) run here.
  ::_exit(WriteAll(kAnswerFd, answer.constData(), answer.size()) ? 0 : 1);
}
