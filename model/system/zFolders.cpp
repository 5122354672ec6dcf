/*
 * Works out the folders the program reads from and writes to, by joining sub-folder names to the
 * program's folder or to the user's data folder. EnsureUserFolders is the only function here that
 * creates anything; the others compute paths or look at what exists. DefaultDocumentFolder and
 * PackageSearchFolders also read the process-wide options, so their results follow what those hold
 * at the time of the call.
 */
#include "zFolders.h"

#include "zExceptions.h"
#include "zFiles.h"
#include "zOptions.h"
#include "zStrings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Folders", text); }

}  // namespace

QString IncludeTrailingSlash(const QString& path) {
  return path.endsWith(u'/') ? path : path + u'/';
}

QString NormalizeFolder(const QString& folder) {
  // Adding the slash to an empty text would turn "not set" into "/", the root of the file system.
  if (folder.isEmpty()) return folder;
  QString normalized = folder;
  normalized.replace(u'\\', u'/');
  return IncludeTrailingSlash(normalized);
}

QString ProgramSubFolder(const QString& sub) { return GetAppFolder() + sub; }

QString UserDataFolder() {
  return IncludeTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString UserSubFolder(const QString& sub) { return UserDataFolder() + sub; }

QString DefaultDocumentFolder() {
  const QString last = GetLastDirectory();
  if (!last.isEmpty()) {
    const QFileInfo info(last);
    // Both paths are cleaned and end with "/", so the prefix test compares whole folder names:
    // "/opt/app2/" does not start with "/opt/app/", but "/opt/app/models/" does and is passed
    // over.
    const QString program = IncludeTrailingSlash(QDir::cleanPath(GetAppFolder()));
    const QString folder = IncludeTrailingSlash(QDir::cleanPath(info.absoluteFilePath()));
    // The sample models the first start opens lie in the program's folder,
    // which is the program's, not the user's.
    if (info.isDir() && info.isWritable() && !folder.startsWith(program)) return folder;
  }
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!documents.isEmpty() && QFileInfo(documents).isDir()) return IncludeTrailingSlash(documents);
  const QString home = QDir::homePath();
  return QFileInfo(home).isDir() && QFileInfo(home).isWritable() ? IncludeTrailingSlash(home) : UserDataFolder();
}

void EnsureUserFolders() {
  for (const char* sub : {KORFolder::Definitions, KORFolder::Packages, KORFolder::LogFiles, KORFolder::DbmsTemplates}) {
    const QString folder = UserSubFolder(QString::fromLatin1(sub));
    // mkpath makes missing parents too, which is how the data folder itself comes to exist, and it
    // succeeds for a folder already there.
    if (!QDir().mkpath(folder))
      throw EKORFileError(Tr("Unable to create directory \"%1\".").arg(QDir::toNativeSeparators(folder)));
  }
}

QString FindDefinitionsFile(const QString& fileName) {
  CheckPlainName(fileName, Tr("definitions file name"));
  const QString sub = QString::fromLatin1(KORFolder::Definitions);
  // The user's folder is searched first, so a file there hides the program's file of the same
  // name.
  QString found = FindFileNoCase(UserSubFolder(sub), fileName);
  if (found.isEmpty()) found = FindFileNoCase(ProgramSubFolder(sub), fileName);
  return found;
}

QStringList PackageSearchFolders() {
  QStringList folders;
  for (const QString& folder : {Options().packagesDirectory, ProgramSubFolder(QString::fromLatin1(KORFolder::Packages))}) {
    if (folder.isEmpty()) continue;
    // Cleaning makes "/data//packages" and "/data/packages/" equal, so contains() recognises a
    // folder named twice.
    const QString clean = IncludeTrailingSlash(QDir::cleanPath(folder));
    if (!folders.contains(clean)) folders.append(clean);
  }
  return folders;
}

void CheckPlainName(const QString& name, const QString& what) {
  if (name.trimmed().isEmpty()) throw EKORNameError(Tr("The %1 must not be empty.").arg(what));
  for (const QChar c : name) {
    if (c.isLetterOrNumber() || c == u' ' || c == u'_' || c == u'-' || c == u'.') continue;
    throw EKORNameError(
        Tr("The %1 \"%2\" may contain only letters, digits, spaces, \"_\", \"-\" and \".\".").arg(what, name));
  }
  // Dots pass the loop above, so "a..b" and ".." are refused only here; "/" and "\" never get this
  // far.
  if (name.contains(QLatin1String("..")) || name == u".")
    throw EKORNameError(Tr("The %1 \"%2\" must not contain \"..\" or be \".\".").arg(what, name));
}
