#pragma once

#include "zElementCheck.h"
#include "zVersionText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

class QIODevice;

// Project files of the older formats converted to the current one ("41").
// Format "30" is an XML file whose VERSION elements carry the symbols inside
// the model's objects and call the project settings PROJECTPROPERTIES; the
// line-based format "20" is first read into one such version (zOldFormat.h).
// The conversion writes nothing but the archived versions it is given a
// device for.

// A format-30 file converted: what the project reads in place of its current
// version. The archived versions have gone to the version store as the current
// format holds them.
struct TKORConvertedFile {
  // The current version's content as the file stores it, as its check found
  // it: its model in the older layout, which the project reads itself; its
  // PROJECTSETTINGS and DIAGRAMS blocks as the current format has them,
  // decoded from the bytes the file would hold.
  TKORStoredVersion current;
};

// A whole format-30 file's text, as the file stores it (Windows-1252),
// converted to the current format ("41"): every VERSION element in file order,
// the first one the current version. A version's content in the format-3
// layout becomes the VERSION block of format 41: VERSIONINFO (an archived
// version, one with a VERSIONNUMBER, labelled "Archived version <number>"),
// PROJECTSETTINGS (the content of PROJECTPROPERTIES), DATADICT (the model read
// in the older layout, its name templates given the current placeholders) and
// DIAGRAMS (the old DIAGRAMS content, with the symbols moved there from the
// objects that held them when it has none). An archived version (any after
// the first) whose number is missing, not a whole number or one an earlier
// version has already gets the next free number, so that it keeps its entry.
// The archived versions' blocks are written to `archived` (WriteStoredText),
// each as it is made, followed by CR LF; the current version's parts are
// returned. Every version's model is read from the bytes as they stand, one
// at a time, and let go before the next: the text is never decoded whole,
// nor is more than one model held. Throws EKORFormatError naming the file
// (`what`) when the text is not whole, holds no version or a version cannot be
// read, and EKORFileError (a target whose definition is missing) when a model
// cannot be read.
TKORConvertedFile ConvertVersion3Text(QByteArrayView fileText, const QString& what, QIODevice& archived);

QString ConversionBackupFileName(const QString& fileName, const QString& format);

// What the conversion of an older file tells its owner, and asks, on the way;
// each may stay unassigned.
struct TKORConversionHooks {
  // The file is about to be converted, its backup copy to be made under that name.
  std::function<void(const QString& format, const QString& backupFileName)> starting;
  std::function<void()> done;
  // The target of a version-2 file's model; an empty one aborts the conversion.
  std::function<QString()> askTargetDBMS;
  // The percentage of a version-2 file converted.
  std::function<void(int percent)> progress;
};

// Reads a project file of an older format ("30" or "20"; `text` as the file
// stores it) into the parts, converted to the current format: the backup's
// name is chosen and told (hooks.starting), a version-2 file is read into one
// version of the format-3 layout for the target asked for, the versions are
// converted (ConvertVersion3Text), the archived ones into a store of their
// own (hooks.done), a backup copy of the file is made beside it (never over
// an existing file), and the current version is read in `frame`
// (ReadFileVersions). A file that is not opened after all leaves no backup.
// Throws EKORFormatError naming the file when it cannot be converted or
// opened, EKORError "Conversion aborted by user." without a target, and
// EKORFileError when a temporary file or the backup cannot be written. The
// file itself is only read.
void ReadOlderFile(const QString& fileName, QByteArrayView text, const QString& format, const TKORProjectParts& parts,
                   const TKORConversionHooks& hooks, const TKORVersionFrame& frame);

// What the user is told before an older file is converted (the answer to the
// project's OnBeforeConversion): which version wrote it, where its backup goes
// (`backupFileName` as BackupFileName gives it; shown without its folder) and
// that the converted file no longer opens in the older versions.
QString BeforeConversionMessage(const QString& fileName, const QString& backupFileName, const QString& format);
// What the user is told before choosing the target of a version-2 file (the
// answer to OnAskTargetDBMS), naming the same backup.
QString OldFileTargetMessage(const QString& fileName, const QString& backupFileName);
