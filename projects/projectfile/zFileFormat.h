#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// What a project file is before it is read: its format, the encoding of its
// text, and its current version as it stands in the file.

// The content of the first VERSION element of a project file (its current
// version); empty when there is none. Throws EKORFileError for a missing file.
QString ReadFirstVersion(const QString& fileName);
// The file-format version of a project file's text as the file stores it:
// "41", "40", "30", "20", or empty for none of them. A FILEFORMATVERSION of
// any other whole number gives that number ("42" from a later program).
QString FileFormatOfText(QByteArrayView storedText);
// FileFormatOfText of the file.
QString GetFileFormatVersion(const QString& fileName);

// Whether the text opens with an XML declaration whose encoding is UTF-8
// (a file another tool wrote); this program declares ISO-8859-1.
bool DeclaresUtf8(QByteArrayView text);
// A UTF-8 file's text in the form this program stores (ISO-8859-1 with
// character references), which the reader takes. Throws EKORFormatError when
// the bytes are not UTF-8: decoding them anyway would change the text unseen.
QByteArray StoredFormOfUtf8(QByteArrayView text, const QString& fileName);

// A project file's bytes (as TKORProjectFileBytes gives them) in the form its
// reader takes; `own` holds them where they differ. A NUL, which cannot stand
// in XML and which a save writes as a blank, reads as that blank, so that a
// value comes back from a save as it was read; a file declared UTF-8 is taken
// in the stored form (StoredFormOfUtf8, which throws for bytes that are not
// UTF-8).
QByteArrayView ReaderFormOfFile(QByteArrayView bytes, const QString& fileName, QByteArray& own);
// The format of a project file's text that its reader takes: "41", "40", or
// the older "30" or "20" (IsOlderFormat), which are converted. Throws
// EKORFormatError for any other: "Unsupported file format." for none, and
// messages for one of a later program and for an older one that cannot be
// converted.
QString ReadableFileFormat(QByteArrayView storedText, const QString& fileName);
bool IsOlderFormat(const QString& format);
