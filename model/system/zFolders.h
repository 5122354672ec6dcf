#pragma once

#include <QString>
#include <QStringList>

// The program's folders. Read-only program data sits beside the executable (the
// build tree mirrors the install layout); everything the program writes goes to
// the user's data folder (QStandardPaths::AppDataLocation). All folders are
// returned with "/" separators and a trailing "/".

namespace KORFolder {
// Program data beside the executable.
inline constexpr char Definitions[] = "definitions/";
inline constexpr char DbmsTemplates[] = "dbmstemplates/";
inline constexpr char Packages[] = "packages/";
inline constexpr char ReportTemplates[] = "reporttemplates/";
inline constexpr char SampleModels[] = "sample models/";
inline constexpr char Help[] = "help/";
// Written by the program, below the user's data folder.
inline constexpr char LogFiles[] = "logfiles/";
}  // namespace KORFolder

// GetAppFolder() (the folder of the program file) + sub, e.g.
// ProgramSubFolder(KORFolder::Definitions).
QString ProgramSubFolder(const QString& sub);

// The user's data folder (QStandardPaths::AppDataLocation).
QString UserDataFolder();
// UserDataFolder() + sub; user-made targets and edited data-type files live in
// UserSubFolder(KORFolder::Definitions), new packages in ...Packages, logs in
// ...LogFiles, the default data folder in ...DbmsTemplates.
QString UserSubFolder(const QString& sub);

// Where a file the user makes (a new project, an export) goes unless they
// choose another folder: the last folder used (the option "lastdirectory")
// while it exists, may be written and is none of the program's own folders;
// else the user's documents folder when there is one; else the home folder
// (the user's data folder when even that cannot be written). Makes no folder.
QString DefaultDocumentFolder();

// Creates the user's data folder and its definitions/, packages/, logfiles/ and
// dbmstemplates/ folders when missing. Throws EKORFileError when one cannot be
// made.
void EnsureUserFolders();

// The definitions file `fileName` ("oracle9i.def") found without regard to case
// in the user's definitions folder first, then in the program's; the empty text
// when neither holds it. The name must be a plain name (CheckPlainName).
QString FindDefinitionsFile(const QString& fileName);

// The folders searched for attribute packages, in order: the packages folder of
// the options (the user's, where new packages are written), then the program's
// packages/ (shipped packages, read only). Each appears once.
QStringList PackageSearchFolders();

// Refuses (EKORNameError) a name that is to become part of a file name unless it
// is made of letters, digits, space, "_", "-" and "."; it must not be empty,
// "." or "..", nor contain "..". `what` names the thing in the message ("target
// id", "package name", ...).
void CheckPlainName(const QString& name, const QString& what);

// A folder as stored by older settings or typed by a user: "\" becomes "/" and
// a trailing "/" is added (the empty text stays empty).
QString NormalizeFolder(const QString& folder);
// `path` with a trailing "/" (added unless it ends with "/").
QString IncludeTrailingSlash(const QString& path);
