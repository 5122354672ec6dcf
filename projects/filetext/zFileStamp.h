#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// What a project file was when this program last read or wrote it, so that a
// save can tell whether another program (another window, another user of a
// shared folder) has saved over it since.

// A fingerprint of bytes: the same however they are handed to it in parts.
// Not proof against a forger: it tells a file that was only touched or copied
// back from one that another program wrote anew.
class TKORContentHash {
public:
  void Add(QByteArrayView bytes);
  quint64 Result() const;
  // How many bytes it was given.
  qint64 Size() const { return m_size; }

private:
  static constexpr qsizetype kBlock = qsizetype(1) << 16;
  QByteArray m_pending;
  quint64 m_hash = 0;
  qint64 m_size = 0;
};

// Which file a path names and when its bytes last changed, as the system
// tells: a save that replaces the file (QSaveFile) gives it a new file, one
// that writes into it new times. The time of the last change of the file's
// entry is the system's own, which no program can set back.
struct TKORFileIdentity {
  quint64 device = 0;
  quint64 inode = 0;
  qint64 size = 0;
  qint64 modifiedNs = 0;
  qint64 changedNs = 0;
  bool operator==(const TKORFileIdentity&) const = default;
  // The same file, whatever happened to it since.
  bool SameFile(const TKORFileIdentity& other) const { return device == other.device && inode == other.inode; }
};

// The identity of the file the path names; none when there is none.
std::optional<TKORFileIdentity> IdentityOfFile(const QString& fileName);
// The identity of an open file.
TKORFileIdentity IdentityOfOpenFile(int handle);

// A project file as this program last read or wrote it.
struct TKORFileStamp {
  // None where it is not known for sure which file that was: the bytes tell.
  std::optional<TKORFileIdentity> identity;
  qint64 size = 0;
  quint64 hash = 0;
};

// The identity of the file at the path when it no longer holds what the stamp
// recorded; none while it does, and when there is no file (nothing of anyone
// is lost by writing one). A file with another identity still holds it when
// its bytes are the same (touched, copied back); one that cannot be read does
// not.
std::optional<TKORFileIdentity> ChangedSince(const QString& fileName, const TKORFileStamp& stamp);

// Holds the project file while a save of it checks that it is unchanged and
// replaces it: two programs that save the same file at the same moment take
// turns, so the second finds the file the first wrote. A lock of the file
// itself (a lock of the system, let go however the program ends), not a file
// beside it. Where there is no file yet, or its file system keeps no locks,
// nothing is held. Throws EKORFileError when another program holds it longer
// than a save takes.
class TKORProjectFileLock {
public:
  explicit TKORProjectFileLock(const QString& fileName);
  ~TKORProjectFileLock();
  TKORProjectFileLock(const TKORProjectFileLock&) = delete;
  TKORProjectFileLock& operator=(const TKORProjectFileLock&) = delete;

private:
  int m_handle = -1;
};
