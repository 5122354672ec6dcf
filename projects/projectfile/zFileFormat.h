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
