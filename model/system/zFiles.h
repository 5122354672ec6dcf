#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QSaveFile;

// Whole-file helpers. Failures of the file system raise EKORFileError with the
// system's message; nothing is ever left half written: files are written to a
// temporary file beside them and renamed into place.

// How a text file is stored.
enum class TKORTextFileKind {
  // Files of the model (packages, definitions): read as Windows-1252, written as
  // ISO-8859-1 with "&#NNNN;" for characters outside it; lines end with CR LF.
  Stored,
  // Generated scripts, logs and reports: UTF-8 with "\n" line ends.
  Generated,
};

// Writes all of the bytes to the device, going on where the system took only
// a part of them: only then does a full disk or another failure give the
// system's reason. False when the device refuses them.
bool WriteWhole(QIODevice& device, QByteArrayView bytes);
// Why a write to the file failed, in the system's words ("No space left on
// device"): a buffered write the system took only in part leaves the file
// without a reason ("Unknown error"), so the rest is tried once more, which
// the system then refuses with its own.
QString WriteFailure(QFileDevice& file);
// Commits the file once every byte written has reached the system; false,
// with the system's reason, when it is not committed and the old file stays.
// QSaveFile's own commit takes a file whose last buffered bytes the system
// refused (a full disk) as whole, and replaces the old file by it.
bool CommitWhole(QSaveFile& file, QString& reason);

// Copies `source` to `destination`. Throws EKORError "Source file %s does not
// exist." for a missing source. When the destination exists and `ask` is set,
// asks "The destination file %s does already exist. Overwrite?" (Yes/No): No
// returns false and leaves it alone. A destination that is the source itself
// (same file by any path) is left whole and the result is true.
bool CopyFileWithPrompt(const QString& source, const QString& destination, bool ask);

// Copies a text file line by line; line breaks become CR LF and the last line is
// ended by CR LF. Bytes are copied unchanged otherwise.
void CopyTextFile(const QString& source, const QString& destination);

// Creates the file, or empties an existing one.
void CreateEmptyFile(const QString& fileName);

// The lines of the file, each followed by CR LF ("\n", "\r\n" and "\r" all end a
// line); the empty text when the file does not exist.
QString ReadTextFile(const QString& fileName, TKORTextFileKind kind = TKORTextFileKind::Stored);

// Replaces the file's content by the text followed by one line end (CR LF for
// Stored; for Generated, CR LF in the text become "\n" and "\n" is appended).
void WriteTextFile(const QString& text, const QString& fileName, TKORTextFileKind kind = TKORTextFileKind::Stored);

// The file name of `path` without folder and without its extension (from the
// last "." on): "/data/model.v2.qtr" -> "model.v2". Both "/" and "\" end a folder.
QString FileNameWithoutExt(const QString& path);

// folder + name + n + extension for the first n = 1, 2, ... whose file does not
// exist; "/" is added to the folder when missing. The extension includes its
// dot. Throws EKORFileError for an empty folder (no silent fallback to the
// filesystem root or the working folder).
QString UniqueFileName(const QString& folder, const QString& name, const QString& extension);

// Like UniqueFileName, but creates the file exclusively (no one else can claim
// or plant the name in between) and leaves it open for writing in `file`;
// returns its path. Permissions, when given, are those of the new file. Throws
// EKORFileError when a free name cannot be created.
QString OpenUniqueFile(QFile& file, const QString& folder, const QString& name, const QString& extension,
                       QFileDevice::Permissions permissions = {});

// Like UniqueFileName, but creates the file (exclusively, so no one else can
// claim or plant the name in between) and returns its path.
QString CreateUniqueFile(const QString& folder, const QString& name, const QString& extension);

// The program's private temporary folder (mode 0700, removed at exit) with a
// trailing "/"; the empty text when none can be made. Temporary files belong
// only here, created with CreateUniqueFile. The first call removes the folders
// that ended runs left behind (RemoveStaleTempFolders of the system's
// temporary folder) before it makes the folder of this run.
QString GetTempFolder();

// A private temporary folder of this run in `parent`: "quintor-" and six
// random characters, mode 0700, removed with the object. The run holds a lock
// on a file in it while it lives; the system lets go of the lock however the
// run ends, killed or crashed, which is how RemoveStaleTempFolders tells a
// folder whose run has ended.
class TKORPrivateTempFolder {
public:
  explicit TKORPrivateTempFolder(const QString& parent);
  ~TKORPrivateTempFolder();
  TKORPrivateTempFolder(const TKORPrivateTempFolder&) = delete;
  TKORPrivateTempFolder& operator=(const TKORPrivateTempFolder&) = delete;
  // The empty text when the folder could not be made.
  QString Path() const;

private:
  QTemporaryDir m_folder;
  int m_lock = -1;
};

// Removes every private temporary folder in `parent` that a run of the program
// left behind when it was killed or crashed: folders made as
// TKORPrivateTempFolder makes them, of this user, closed to everyone else,
// whose lock no run holds any more. A folder without the lock file is left
// alone: whether its run still lives cannot be told.
void RemoveStaleTempFolders(const QString& parent);

// Appends folder + entry name for every entry of `folder` (files and folders,
// hidden ones too; not "." and "..") whose name matches the wildcard `mask`
// without regard to case, in the order the file system lists them. The folder is
// used as a plain prefix, so it should end with "/".
void ListFiles(const QString& folder, const QString& mask, QStringList& files);

// The path of the entry of `folder` whose name equals `fileName` without regard
// to case (an exact match wins); the empty text when there is none. Names that
// come from files (a target id, a reserved-words file) are found this way.
QString FindFileNoCase(const QString& folder, const QString& fileName);
