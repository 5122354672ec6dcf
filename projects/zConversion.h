#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Project files of the older formats converted to the current one ("41").
// Format "30" is an XML file whose VERSION elements carry the symbols inside
// the model's objects and call the project settings PROJECTPROPERTIES; the
// line-based format "20" is first read into one such version (zOldFormat.h).
// The conversion works on texts only: nothing is written anywhere.

// A whole format-30 file's text, as the file stores it (Windows-1252), as the
// bytes of a format-41 file: every VERSION element converted, in file order,
// the first one the current version. Each version's content in the format-3
// layout becomes the VERSION block of format 41: VERSIONINFO (an archived
// version, one with a VERSIONNUMBER, labelled "Archived version <number>"),
// PROJECTSETTINGS (the content of PROJECTPROPERTIES), DATADICT (the model read
// in the older layout, its name templates given the current placeholders) and
// DIAGRAMS (the old DIAGRAMS content, with the symbols moved there from the
// objects that held them when it has none). An archived version (any after
// the first) whose number is missing, not a whole number or one an earlier
// version has already gets the next free number, so that it keeps its entry.
// The text is never decoded whole: each version's model is read from the
// bytes as they stand, and written out object by object. Throws
// EKORFormatError naming the file (`what`) when the text is not whole, holds no
// version or a version cannot be read, and EKORFileError (a target whose
// definition is missing) when a model cannot be read.
QByteArray ConvertVersion3Text(QByteArrayView fileText, const QString& what);

QString ConversionBackupFileName(const QString& fileName, const QString& format);

// What the user is told before an older file is converted (the answer to the
// project's OnBeforeConversion): which version wrote it, where its backup goes
// (`backupFileName` as BackupFileName gives it; shown without its folder) and
// that the converted file no longer opens in the older versions.
QString BeforeConversionMessage(const QString& fileName, const QString& backupFileName, const QString& format);
// What the user is told before choosing the target of a version-2 file (the
// answer to OnAskTargetDBMS), naming the same backup.
QString OldFileTargetMessage(const QString& fileName, const QString& backupFileName);
