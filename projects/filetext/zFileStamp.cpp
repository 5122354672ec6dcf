/*
 * Tells whether a project file still holds what a stamp recorded, and keeps other savers out
 * meanwhile. ChangedSince goes from cheap to costly: first the identity from the file system, then
 * the size, and only then a hash of all the bytes. The lock must be held from that check until the
 * file is replaced, or another save could come in between.
 */
#include "zFileStamp.h"

#include "zExceptions.h"
#include "zProjectFileBytes.h"

#include <QCoreApplication>
#include <QFile>
#include <QHashFunctions>

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("ProjectFileBytes", text); }

TKORFileIdentity IdentityOf(const struct stat& status) {
  return {quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
          qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
          qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec};
}

// Longer than any save of a project takes: a program that holds the file
// longer has stopped.
constexpr std::chrono::seconds kLockWait(60);

}  // namespace

// Hashes whole blocks of 65536 bytes, each seeded with the hash so far, so the split into calls
// does not matter. Given 100000 bytes, it hashes one block and keeps 34464; 50000 more complete
// the second block with 31072 and leave 18928 pending for Result.
void TKORContentHash::Add(QByteArrayView bytes) {
  m_size += bytes.size();
  if (!m_pending.isEmpty()) {
    const qsizetype taken = std::min(kBlock - m_pending.size(), bytes.size());
    m_pending.append(bytes.first(taken));
    bytes = bytes.sliced(taken);
    if (m_pending.size() < kBlock) return;
    m_hash = qHash(QByteArrayView(m_pending), size_t(m_hash));
    m_pending.clear();
  }
  while (bytes.size() >= kBlock) {
    m_hash = qHash(bytes.first(kBlock), size_t(m_hash));
    bytes = bytes.sliced(kBlock);
  }
  m_pending.append(bytes);
}

quint64 TKORContentHash::Result() const {
  return qHashMulti(size_t(m_hash), QByteArrayView(m_pending), m_size);
}

std::optional<TKORFileIdentity> IdentityOfFile(const QString& fileName) {
  struct stat status;
  if (::stat(QFile::encodeName(fileName).constData(), &status) != 0) return std::nullopt;
  return IdentityOf(status);
}

TKORFileIdentity IdentityOfOpenFile(int handle) {
  struct stat status;
  if (::fstat(handle, &status) != 0) return {};
  return IdentityOf(status);
}

std::optional<TKORFileIdentity> ChangedSince(const QString& fileName, const TKORFileStamp& stamp) {
  const std::optional<TKORFileIdentity> now = IdentityOfFile(fileName);
  // A stamp without an identity never equals the one found, so its size and bytes decide.
  if (!now || now == stamp.identity) return std::nullopt;
  if (now->size != stamp.size) return now;
  try {
    const TKORProjectFileBytes file(fileName);
    TKORContentHash hash;
    hash.Add(file.Bytes());
    // Asked after the hashing, since a file cut short meanwhile reads as zeros from there on.
    if (!file.CutShort() && hash.Result() == stamp.hash) return std::nullopt;
  } catch (const EKORError&) {
    // A file that cannot be read is not known to be the same.
  }
  return now;
}

TKORProjectFileLock::TKORProjectFileLock(const QString& fileName) {
  // Not blocking on a name that is no plain file (a pipe).
  m_handle = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (m_handle < 0) return;
  const auto deadline = std::chrono::steady_clock::now() + kLockWait;
  // Tried without blocking, every 20 milliseconds, because a blocking flock could not keep to the
  // deadline.
  while (::flock(m_handle, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (error == EINTR) continue;
    if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
      const bool held = error == EWOULDBLOCK;
      ::close(m_handle);
      // Closed above because no destructor runs when a constructor throws; -1 keeps the destructor
      // from closing the handle again after the plain return.
      m_handle = -1;
      if (!held) return;
      throw EKORFileError(
          Tr("The project file \"%1\" is being saved by another program, which has not finished for %2 seconds.")
              .arg(fileName)
              .arg(kLockWait.count()));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

TKORProjectFileLock::~TKORProjectFileLock() {
  // Closing lets go of the lock.
  if (m_handle >= 0) ::close(m_handle);
}
