#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The byte encodings of the files the program stores. Project, definition,
// data-type and package files are read as Windows-1252 (what such files hold in
// practice) and written as ISO-8859-1.

// Bytes of a stored file to text; 0x80-0x9F map to the Windows-1252 characters
// (the five unassigned bytes map to the C1 control of the same code).
QString DecodeWindows1252(QByteArrayView bytes);
// DecodeWindows1252 into `out`, which has room for bytes.size() characters:
// one character for every byte.
void DecodeWindows1252Into(QByteArrayView bytes, char16_t* out);

// Text to ISO-8859-1 for XML element text: a character outside ISO-8859-1 is
// written as a numeric character reference ("&#8364;"), which XmlUnescape reads
// back, so nothing is lost; so are U+0080-U+009F, whose bytes DecodeWindows1252
// reads as other characters.
QByteArray EncodeLatin1WithCharRefs(const QString& text);
// The same bytes, written at the end of out.
void AppendLatin1WithCharRefs(QByteArray& out, QStringView text);

// Text to ISO-8859-1 for files with no escape (INI, data-type files). Throws
// EKORFormatError naming the first character that ISO-8859-1 cannot hold and
// what was being written (`what`); nothing is replaced silently.
QByteArray EncodeLatin1Strict(const QString& text, const QString& what);

// True when every character of the text fits ISO-8859-1.
bool IsLatin1Text(const QString& text);
