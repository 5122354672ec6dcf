#include "zFiles.h"

#include "zEncoding.h"
#include "zExceptions.h"
#include "zFolders.h"
#include "zPrompt.h"
#include "zStrings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Files", text); }

QString NativePath(const QString& path) { return QDir::toNativeSeparators(path); }

EKORFileError OpenError(const QString& fileName, const QString& systemMessage) {
  return EKORFileError(Tr("Unable to open file \"%1\": %2").arg(NativePath(fileName), systemMessage));
}

EKORFileError WriteError(const QString& fileName, const QString& systemMessage) {
  return EKORFileError(Tr("Unable to write file \"%1\": %2").arg(NativePath(fileName), systemMessage));
}

// A name is taken when anything occupies it, a dangling symbolic link included:
// writing through such a link would create a file wherever it points.
bool NameTaken(const QString& path) {
  const QFileInfo info(path);
  return info.exists() || info.isSymLink();
}

// True when both paths reach the same file (through links, "..", hard links).
bool SameFile(const QString& a, const QString& b) {
  struct stat sa {};
  struct stat sb {};
  if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
    return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

QByteArray ReadAllBytes(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) throw OpenError(fileName, file.errorString());
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) throw OpenError(fileName, file.errorString());
  return bytes;
}

// Replaces the file's content in one step: the old content stays whole until
// the new one is complete.
void WriteAllBytes(const QString& fileName, const QByteArray& bytes) {
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) throw WriteError(fileName, file.errorString());
  if (!WriteWhole(file, bytes)) {
    const QString message = WriteFailure(file);
    file.cancelWriting();
    throw WriteError(fileName, message);
  }
  QString reason;
  if (!CommitWhole(file, reason)) throw WriteError(fileName, reason);
}

// Text as a list of lines, each ended by `lineEnd`: "\r\n", "\n" and a lone
// "\r" all end a line; a last line without its end gets one.
template <typename Text>
Text ToLines(Text text, const Text& lineEnd) {
  text.replace("\r\n", "\n");
  text.replace('\r', '\n');
  if (!text.isEmpty() && !text.endsWith('\n')) text.append('\n');
  if (lineEnd != Text("\n")) text.replace("\n", lineEnd);
  return text;
}

}  // namespace

bool WriteWhole(QIODevice& device, QByteArrayView bytes) {
  while (!bytes.isEmpty()) {
    const qint64 written = device.write(bytes.data(), bytes.size());
    if (written <= 0) return false;
    bytes = bytes.sliced(written);
  }
  return true;
}

QString WriteFailure(QFileDevice& file) {
  if (file.isOpen()) file.flush();
  return file.errorString();
}

bool CommitWhole(QSaveFile& file, QString& reason) {
  if (!file.flush()) {
    reason = WriteFailure(file);
    file.cancelWriting();
    return false;
  }
  if (file.commit()) return true;
  reason = file.errorString();
  return false;
}

bool CopyFileWithPrompt(const QString& source, const QString& destination, bool ask) {
  if (!QFileInfo::exists(source))
    throw EKORFileError(Tr("Source file %1 does not exist.").arg(NativePath(source)));
  if (NameTaken(destination)) {
    // Copying a file onto itself would truncate it before it is read.
    if (SameFile(source, destination)) return true;
    if (ask && !ConfirmYesNo(Tr("The destination file %1 does already exist. Overwrite?")
                                 .arg(NativePath(destination))))
      return false;
  }

  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) throw OpenError(source, in.errorString());
  QSaveFile out(destination);
  if (!out.open(QIODevice::WriteOnly)) throw WriteError(destination, out.errorString());
  QByteArray buffer(64 * 1024, Qt::Uninitialized);
  for (;;) {
    const qint64 count = in.read(buffer.data(), buffer.size());
    if (count < 0) {
      out.cancelWriting();
      throw OpenError(source, in.errorString());
    }
    if (count == 0) break;
    if (!WriteWhole(out, QByteArrayView(buffer.constData(), count))) {
      const QString message = WriteFailure(out);
      out.cancelWriting();
      throw WriteError(destination, message);
    }
  }
  QString reason;
  if (!CommitWhole(out, reason)) throw WriteError(destination, reason);
  return true;
}

void CopyTextFile(const QString& source, const QString& destination) {
  const QByteArray bytes = ReadAllBytes(source);
  WriteAllBytes(destination, ToLines<QByteArray>(bytes, "\r\n"));
}

void CreateEmptyFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw WriteError(fileName, file.errorString());
}

QString ReadTextFile(const QString& fileName, TKORTextFileKind kind) {
  if (!QFileInfo::exists(fileName)) return {};
  const QByteArray bytes = ReadAllBytes(fileName);
  QString text;
  if (kind == TKORTextFileKind::Generated) {
    text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  } else {
    text = DecodeWindows1252(bytes);
  }
  return ToLines<QString>(text, QStringLiteral("\r\n"));
}

void WriteTextFile(const QString& text, const QString& fileName, TKORTextFileKind kind) {
  if (kind == TKORTextFileKind::Generated) {
    QString generated = text;
    generated.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    generated += u'\n';
    WriteAllBytes(fileName, generated.toUtf8());
  } else {
    WriteAllBytes(fileName, EncodeLatin1WithCharRefs(text + QLatin1String("\r\n")));
  }
}

QString FileNameWithoutExt(const QString& path) {
  const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  const QString name = path.mid(slash + 1);
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot < 0 ? name : name.left(dot);
}

namespace {

QString UniqueFileFolder(const QString& folder, const QString& name, const QString& extension) {
  if (folder.isEmpty())
    throw EKORFileError(Tr("No folder is given for the file \"%1\".").arg(name + QLatin1Char('1') + extension));
  return IncludeTrailingSlash(folder);
}

}  // namespace

QString UniqueFileName(const QString& folder, const QString& name, const QString& extension) {
  const QString prefix = UniqueFileFolder(folder, name, extension) + name;
  for (int n = 1;; ++n) {
    QString candidate = prefix + QString::number(n) + extension;
    if (!NameTaken(candidate)) return candidate;
  }
}

QString OpenUniqueFile(QFile& file, const QString& folder, const QString& name, const QString& extension,
                       QFileDevice::Permissions permissions) {
  const QString prefix = UniqueFileFolder(folder, name, extension) + name;
  for (int n = 1;; ++n) {
    QString candidate = prefix + QString::number(n) + extension;
    file.setFileName(candidate);
    // NewOnly creates exclusively (O_EXCL): it neither reuses a name someone
    // took in the meantime nor follows a planted link.
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::NewOnly;
    if (permissions ? file.open(mode, permissions) : file.open(mode)) return candidate;
    if (!NameTaken(candidate)) throw WriteError(candidate, file.errorString());
  }
}

QString CreateUniqueFile(const QString& folder, const QString& name, const QString& extension) {
  QFile file;
  return OpenUniqueFile(file, folder, name, extension);
}

QString GetTempFolder() {
  // One private folder per run, removed when the program ends; what runs that
  // did not end that way left goes first.
  static const std::unique_ptr<TKORPrivateTempFolder> folder = [] {
    RemoveStaleTempFolders(QDir::tempPath());
    return std::make_unique<TKORPrivateTempFolder>(QDir::tempPath());
  }();
  const QString path = folder->Path();
  return path.isEmpty() ? path : IncludeTrailingSlash(path);
}

namespace {

constexpr QLatin1StringView kTempFolderPrefix("quintor-");
constexpr char kLockName[] = "/.lock";

}  // namespace

TKORPrivateTempFolder::TKORPrivateTempFolder(const QString& parent)
    : m_folder(IncludeTrailingSlash(parent) + kTempFolderPrefix + QLatin1StringView("XXXXXX")) {
  if (!m_folder.isValid()) return;
  // Locked under another name first and then renamed: a sweep that opens the
  // lock file finds it locked from its first moment. A folder whose lock
  // cannot be had is still used; sweeps leave it alone.
  const QByteArray folder = QFile::encodeName(m_folder.path());
  const QByteArray pending = folder + kLockName + "-new";
  const QByteArray lockName = folder + kLockName;
  const int lock = ::open(pending.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock < 0) return;
  if (::flock(lock, LOCK_EX | LOCK_NB) != 0 || ::rename(pending.constData(), lockName.constData()) != 0) {
    ::close(lock);
    ::unlink(pending.constData());
    return;
  }
  m_lock = lock;
}

TKORPrivateTempFolder::~TKORPrivateTempFolder() {
  if (m_lock >= 0) ::close(m_lock);
}

QString TKORPrivateTempFolder::Path() const { return m_folder.isValid() ? m_folder.path() : QString(); }

void RemoveStaleTempFolders(const QString& parent) {
  const QDir dir(parent);
  const QStringList names = dir.entryList(QStringList{QString(kTempFolderPrefix) + u'*'},
                                          QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
  for (const QString& name : names) {
    if (!name.startsWith(kTempFolderPrefix)) continue;
    const QString path = dir.filePath(name);
    const QByteArray encoded = QFile::encodeName(path);
    // Only this user's own folders, closed to everyone else, as runs make them.
    struct stat status;
    if (::lstat(encoded.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() ||
        (status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
      continue;
    const QByteArray lockName = encoded + kLockName;
    const int lock = ::open(lockName.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (lock < 0) continue;
    // The lock of a run that lives is held; the system dropped that of one
    // that ended, however it ended.
    if (::flock(lock, LOCK_EX | LOCK_NB) == 0) QDir(path).removeRecursively();
    ::close(lock);
  }
}

void ListFiles(const QString& folder, const QString& mask, QStringList& files) {
  const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
  const QStringList names = dir.entryList({mask}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                          QDir::Unsorted);
  for (const QString& name : names) files.append(folder + name);
}

QString FindFileNoCase(const QString& folder, const QString& fileName) {
  if (fileName.isEmpty() || fileName.contains(u'/') || fileName == u"." || fileName == u"..") return {};
  const QString prefix = folder.isEmpty() ? QString() : IncludeTrailingSlash(folder);
  if (QFileInfo::exists(prefix + fileName)) return prefix + fileName;
  const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
  const QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& name : names)
    if (SameText(name, fileName)) return prefix + name;
  return {};
}
