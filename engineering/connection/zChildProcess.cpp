#include "zChildProcess.h"

#include "zExceptions.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QIODevice>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// Set by the sanitizers when the program is built with them.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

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

QByteArray RunInChildProcess(const QString& subject, const std::function<QByteArray()>& work,
                             const TChildRunLimits& limits, TChildOutput* output) {
  const auto failure = [&](const QString& reason) {
    return EDatabaseError(Tr("%1 cannot be read: %2").arg(Capitalised(subject), reason));
  };
  TPipe answerPipe, outputPipe;
  if (::pipe2(answerPipe.fds, O_CLOEXEC) != 0 || ::pipe2(outputPipe.fds, O_CLOEXEC) != 0)
    throw failure(qt_error_string(errno));
  const pid_t pid = ::fork();
  if (pid < 0) throw failure(qt_error_string(errno));
  if (pid == 0) {
    // A crash here only ends this process, as the parent expects: no handler
    // of the program's (a sanitizer's report, a fuzzer's) runs for it.
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::signal(signal, SIG_DFL);
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(nullptr);
    // The reader's printing goes to the parent, never to the program's
    // terminal or log.
    ::dup2(outputPipe.fds[1], STDOUT_FILENO);
    ::dup2(outputPipe.fds[1], STDERR_FILENO);
    const int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull >= 0) ::dup2(devNull, STDIN_FILENO);
    QByteArray answer;
    try {
      const QByteArray result = work();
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
    // Nothing of the parent's runs here: no exit handlers, no destructors.
    ::_exit(WriteAll(answerPipe.fds[1], answer.constData(), answer.size()) ? 0 : 1);
  }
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
