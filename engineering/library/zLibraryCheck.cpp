/*
 * Decides whether a library file may be loaded into the program, in two stages.
 * ElfStructureProblem reads the headers and compares the ranges they name with the size of the
 * file; a file that passes goes to a helper process, whose output and exit status RunHelper turns
 * into an outcome. TChildLibraryCheck::Problem joins the two and keeps answers under a mutex,
 * keyed by absolute path and valid while the file's stamp stays the same. TargetLibraryCheck hands
 * out this check unless SetTargetLibraryCheck has put another in its place.
 */
#include "zLibraryCheck.h"

#include "zChildProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <vector>

#include <elf.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program. RunHelper passes it on, so the helper's loader
// sees the same environment as the program.
extern char** environ;

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("LibraryCheck", text); }

#if defined(__x86_64__)
constexpr int kHostMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr int kHostMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr int kHostMachine = EM_386;
#elif defined(__arm__)
constexpr int kHostMachine = EM_ARM;
#else
constexpr int kHostMachine = EM_NONE;  // not checked
#endif

#if __SIZEOF_POINTER__ == 8
using TEhdr = Elf64_Ehdr;
using TPhdr = Elf64_Phdr;
using TShdr = Elf64_Shdr;
constexpr unsigned char kHostClass = ELFCLASS64;
#else
using TEhdr = Elf32_Ehdr;
using TPhdr = Elf32_Phdr;
using TShdr = Elf32_Shdr;
constexpr unsigned char kHostClass = ELFCLASS32;
#endif

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kHostData = ELFDATA2LSB;
#else
constexpr unsigned char kHostData = ELFDATA2MSB;
#endif

// Whether `count` records of `size` bytes from `offset` lie inside a file of
// `fileSize` bytes, without overflow.
bool Inside(quint64 offset, quint64 count, quint64 size, quint64 fileSize) {
  // Must come first: past this line fileSize - offset cannot wrap around.
  if (offset > fileSize) return false;
  // Dividing avoids the product count * size, which could overflow. With 1000 bytes, offset 900
  // and records of 56, 100 / 56 gives 1, so one record fits and two do not. Callers with a single
  // range pass count 1 and its length as size: length 200 gives 100 / 200 = 0, and 1 > 0 refuses
  // it.
  if (size != 0 && count > (fileSize - offset) / size) return false;
  return true;
}

// Reads `count` records of T from `offset`; false when the file ends first.
template <typename T>
bool ReadRecords(QFile& file, quint64 offset, quint64 count, std::vector<T>& records) {
  // Callers test the range with Inside first, so a damaged count cannot ask for more memory than
  // the file has bytes.
  records.resize(count);
  const qint64 bytes = static_cast<qint64>(count * sizeof(T));
  return file.seek(static_cast<qint64>(offset)) && file.read(reinterpret_cast<char*>(records.data()), bytes) == bytes;
}

// The file's identity for the answers kept: a file replaced or rewritten has
// another, a library unchanged since it was checked the same.
QString FileStamp(const QString& path) {
  struct stat info {};
  // An empty stamp means that the file could not be examined; Problem refuses such a file before
  // any other check.
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return {};
  return QStringLiteral("%1:%2:%3:%4.%5")
      .arg(info.st_dev)
      .arg(info.st_ino)
      .arg(info.st_size)
      .arg(info.st_mtim.tv_sec)
      .arg(info.st_mtim.tv_nsec);
}

// Closed on scope exit.
struct TFd {
  // A negative value means nothing to close. Whoever closes the descriptor early must set it back
  // to -1.
  int fd = -1;
  ~TFd() {
    if (fd >= 0) ::close(fd);
  }
};

// Guarded by g_checkMutex and not owned; null selects the helper check.
TLibraryCheck* g_installedCheck = nullptr;
QMutex g_checkMutex;

}  // namespace

QString ElfStructureProblem(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return file.errorString();
  const quint64 fileSize = static_cast<quint64>(file.size());
  TEhdr header {};
  if (file.read(reinterpret_cast<char*>(&header), sizeof header) != static_cast<qint64>(sizeof header))
    return Tr("The file is too short for a shared library.");
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) return Tr("The file is no shared library.");
  // Class and byte order are single bytes, readable on any machine. They are compared before the
  // wider fields, which make sense only when the file has the host's layout.
  if (header.e_ident[EI_CLASS] != kHostClass || header.e_ident[EI_DATA] != kHostData ||
      header.e_ident[EI_VERSION] != EV_CURRENT || header.e_version != EV_CURRENT)
    return Tr("The library is not built for this machine.");
  if (header.e_type != ET_DYN) return Tr("The file is no shared library.");
  if (kHostMachine != EM_NONE && header.e_machine != kHostMachine)
    return Tr("The library is not built for this machine.");
  if (header.e_ehsize != sizeof(TEhdr)) return Tr("The library's header is damaged.");

  // The loader maps the segments the program headers name: a segment that
  // reaches past the end of the file faults when its last pages are touched.
  if (header.e_phnum == 0 || header.e_phentsize != sizeof(TPhdr) ||
      !Inside(header.e_phoff, header.e_phnum, sizeof(TPhdr), fileSize))
    return Tr("The library's program headers are damaged or cut off.");
  std::vector<TPhdr> segments;
  if (!ReadRecords(file, header.e_phoff, header.e_phnum, segments))
    return Tr("The library's program headers are damaged or cut off.");
  bool loadable = false, dynamic = false;
  for (const TPhdr& segment : segments) {
    if (!Inside(segment.p_offset, 1, segment.p_filesz, fileSize))
      return Tr("A segment of the library lies beyond the end of the file; the file is cut off or damaged.");
    if (segment.p_type == PT_LOAD) {
      // A segment may take more memory than file bytes, the rest being filled with zeros, but
      // never fewer. An alignment above 1 must be a power of two: 4096 & 4095 is 0, while 6144 &
      // 6143 leaves 4096 and is refused.
      if (segment.p_filesz > segment.p_memsz || (segment.p_align > 1 && (segment.p_align & (segment.p_align - 1)) != 0))
        return Tr("A segment of the library is damaged.");
      loadable = true;
    }
    if (segment.p_type == PT_DYNAMIC) dynamic = true;
  }
  if (!loadable || !dynamic) return Tr("The library has no loadable code.");

  // The section headers are the last thing the linker writes: a file cut
  // anywhere loses them.
  if (header.e_shnum != 0) {
    if (header.e_shentsize != sizeof(TShdr) || !Inside(header.e_shoff, header.e_shnum, sizeof(TShdr), fileSize) ||
        header.e_shstrndx >= header.e_shnum)
      return Tr("The library's section headers are damaged or cut off.");
    std::vector<TShdr> sections;
    if (!ReadRecords(file, header.e_shoff, header.e_shnum, sections))
      return Tr("The library's section headers are damaged or cut off.");
    for (const TShdr& section : sections) {
      // SHT_NOBITS sections such as .bss occupy no file space, so their size may rightly exceed
      // the file; the fields of a null entry describe nothing.
      if (section.sh_type != SHT_NOBITS && section.sh_type != SHT_NULL &&
          !Inside(section.sh_offset, 1, section.sh_size, fileSize))
        return Tr("A section of the library lies beyond the end of the file; the file is cut off or damaged.");
    }
  }
  return {};
}

TChildLibraryCheck::TChildLibraryCheck(QString helperPath, int timeoutMs)
    : m_helperPath(std::move(helperPath)), m_timeoutMs(timeoutMs) {}

// The mutex is held for the lookup and the insertion, not for the check between them, so a slow
// helper does not hold up questions about other files. Two threads asking about the same new file
// may each run the helper.
QString TChildLibraryCheck::Problem(const QString& path) {
  try {
    // The helper runs in another folder, where a relative path would lead elsewhere. The absolute
    // path is also the key of the kept answers.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString stamp = FileStamp(absolute);
    if (stamp.isEmpty()) return Tr("The file cannot be read.");
    {
      QMutexLocker lock(&m_mutex);
      const auto known = m_answers.constFind(absolute);
      if (known != m_answers.cend() && known->stamp == stamp) return known->problem;
    }
    QString problem = ElfStructureProblem(absolute);
    // Stays true for a pass and for a refusal by structure or helper, which depend on the file.
    // Time-outs and failed starts may pass, so they are not kept.
    bool keep = true;
    if (problem.isEmpty()) {
      QString detail;
      switch (RunHelper(absolute, detail)) {
        case THelperEnd::Passed:
          break;
        case THelperEnd::Refused:
          problem = Tr("The library failed when it was loaded and called on trial: %1").arg(detail);
          break;
        case THelperEnd::TimedOut:
          problem = Tr("The library did not answer within %1 seconds when it was loaded on trial.")
                        .arg((m_timeoutMs + 999) / 1000);
          keep = false;
          break;
        case THelperEnd::NotStarted:
          // Without the helper the structure decides: a missing helper must
          // not take every target library away.
          qWarning("The library check %s could not be started (%s); %s is loaded on the check of its structure.",
                   qPrintable(m_helperPath), qPrintable(detail), qPrintable(absolute));
          keep = false;
          break;
      }
    }
    // A file changed while it was checked is checked again next time.
    if (keep && FileStamp(absolute) == stamp) {
      QMutexLocker lock(&m_mutex);
      m_answers.insert(absolute, {stamp, problem});
    }
    return problem;
  } catch (...) {
    return Tr("The library could not be checked.");
  }
}

// Fills `detail` for NotStarted and Refused and leaves it alone for Passed and TimedOut.
TChildLibraryCheck::THelperEnd TChildLibraryCheck::RunHelper(const QString& path, QString& detail) const {
  // The exports run in a folder of their own that goes with the check, so
  // nothing they might write lands anywhere else.
  QTemporaryDir folder;
  if (!folder.isValid()) {
    detail = folder.errorString();
    return THelperEnd::NotStarted;
  }
  int fds[2] = {-1, -1};
  // With O_CLOEXEC, children started by other threads do not inherit the write end, which would
  // hold back the end of file awaited below. The helper gets its copies through the dup2 actions.
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    detail = qt_error_string(errno);
    return THelperEnd::NotStarted;
  }
  TFd readEnd{fds[0]}, writeEnd{fds[1]};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, STDERR_FILENO);
  const QByteArray folderName = QFile::encodeName(folder.path());
  posix_spawn_file_actions_addchdir_np(&actions, folderName.constData());
  const QByteArray helper = QFile::encodeName(m_helperPath);
  const QByteArray library = QFile::encodeName(path);
  char* argv[] = {const_cast<char*>(helper.constData()), const_cast<char*>(library.constData()), nullptr};
  pid_t pid = -1;
  // Returns the error number itself instead of setting errno, hence qt_error_string(spawned)
  // below.
  const int spawned = ::posix_spawn(&pid, helper.constData(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    detail = qt_error_string(spawned);
    return THelperEnd::NotStarted;
  }
  ::close(writeEnd.fd);
  // The program's own write end has to be closed, or the read below would never meet the end of
  // file. The -1 keeps the destructor from closing a number that may by then belong to another
  // file.
  writeEnd.fd = -1;

  // The helper's printing (the loader's complaint, a sanitizer's report) ends
  // when it does; what it says becomes the detail, bounded.
  TChildOutput output;
  QDeadlineTimer deadline(m_timeoutMs);
  bool ended = false;
  char buffer[8192];
  while (!ended) {
    const qint64 left = deadline.remainingTime();
    if (left <= 0) break;
    pollfd poller{readEnd.fd, POLLIN, 0};
    // One wait lasts a second at most; a wait without data, or one cut short by a signal, goes
    // round to the deadline test.
    const int ready = ::poll(&poller, 1, static_cast<int>(std::min<qint64>(left, 1000)));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    const ssize_t got = ::read(readEnd.fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0)
      ended = true;
    else
      output.Add(buffer, got);
  }
  output.Finish();
  // Has to precede waitpid, which would otherwise wait for a helper that is stuck. The wait itself
  // is needed in both cases, to collect the status and leave no zombie.
  if (!ended) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!ended) return THelperEnd::TimedOut;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return THelperEnd::Passed;
  // The way the helper ended is put before its output: when dlopen fails there, the detail starts
  // with "exit status 2", followed by the loader's message.
  QStringList lines = output.Summary();
  if (WIFSIGNALED(status))
    lines.prepend(Tr("ended by signal %1 (%2)")
                      .arg(QString::number(WTERMSIG(status)), QString::fromLocal8Bit(::strsignal(WTERMSIG(status)))));
  else
    lines.prepend(Tr("exit status %1").arg(WEXITSTATUS(status)));
  detail = lines.join(QStringLiteral("; "));
  return THelperEnd::Refused;
}

TLibraryCheck& TargetLibraryCheck() {
  {
    QMutexLocker lock(&g_checkMutex);
    if (g_installedCheck) return *g_installedCheck;
  }
  // Built on the first call that finds no installed check, which C++ makes safe between threads,
  // and kept until the program ends together with its answers. The path comes from the application
  // object, so that must exist by then.
  static TChildLibraryCheck check(
      QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1StringView(kLibraryCheckProgram)));
  return check;
}

void SetTargetLibraryCheck(TLibraryCheck* check) {
  QMutexLocker lock(&g_checkMutex);
  // Callers use the reference from TargetLibraryCheck after the lock is released, so an installed
  // check must outlive every use of it.
  g_installedCheck = check;
}
