/*
 * Works out which format a project file has and brings its bytes into the form the reader takes.
 * ReaderFormOfFile comes first, blanking NULs and re-encoding declared UTF-8; ReadableFileFormat
 * then judges that result. FileFormatOfText only detects and answers empty for no match, while
 * ReadableFileFormat turns whatever cannot be read into an EKORFormatError. No state is kept
 * between calls.
 */
#include "zFileFormat.h"

#include "zEncoding.h"
#include "zExceptions.h"
#include "zStrings.h"
#include "zProjectFileBytes.h"
#include "zXml.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include <cstring>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("FileFormat", text); }

}  // namespace

QString ReadFirstVersion(const QString& fileName) {
  qint64 start = 0;
  qint64 end = 0;
  if (!XmlFindElementInFile(fileName, start, end, QStringLiteral("VERSION"))) return {};
  // Cleaned as the element reader cleans a value, so that it compares with
  // what that reader gives for a version text built in memory.
  const QString element = QStringLiteral("<VERSION>") % ReadFileRange(fileName, start, end) % QStringLiteral("</VERSION>");
  qsizetype position = 0;
  return XmlReadElement(QStringLiteral("VERSION"), position, element);
}

QString FileFormatOfText(QByteArrayView storedText) {
  // The whole value counts: "410" is a format of its own, not 41.
  constexpr QByteArrayView kFormatTag = "<FILEFORMATVERSION>";
  const qsizetype tag = storedText.indexOf(kFormatTag);
  if (tag >= 0) {
    const qsizetype from = tag + kFormatTag.size();
    const qsizetype end = storedText.indexOf('<', from);
    const QByteArrayView value = storedText.sliced(from, (end < 0 ? storedText.size() : end) - from).trimmed();
    // Nine digits at most keep toInt in range: 999999999 fits an int, ten digits may not. A value
    // that fails here falls through to the older markers below.
    bool number = !value.isEmpty() && value.size() <= 9;
    for (const char c : value) number = number && c >= '0' && c <= '9';
    if (number) return QString::number(value.toInt());
  }
  if (storedText.contains("<FILEFORMATVERSIONNUMBER>") || storedText.contains("<QUINTORVERSIONNUMBER>"))
    return QStringLiteral("30");
  const qsizetype marker = storedText.indexOf("***VERSION***");
  // The marker counts only when it starts within the first ten bytes, so the same text deeper in a
  // file does not make it format 20.
  if (marker >= 0 && marker <= 9) return QStringLiteral("20");
  return {};
}

QString GetFileFormatVersion(const QString& fileName) {
  return FileFormatOfText(TKORProjectFileBytes(fileName).Bytes());
}

bool DeclaresUtf8(QByteArrayView text) {
  if (text.startsWith("\xEF\xBB\xBF")) text = text.sliced(3);
  if (!text.startsWith("<?xml")) return false;
  const qsizetype close = text.indexOf("?>");
  if (close < 0) return false;
  const QByteArray declaration = text.first(close).toByteArray().toLower();
  const qsizetype encoding = declaration.indexOf("encoding");
  if (encoding < 0) return false;
  // 8 is the length of "encoding". From encoding = "UTF-8" this leaves = "utf-8", then the quoted
  // name; its closing quote is at 6, so five characters from 1 give utf-8.
  QByteArray value = declaration.mid(encoding + 8).trimmed();
  if (!value.startsWith('=')) return false;
  value = value.mid(1).trimmed();
  if (value.isEmpty() || (value[0] != '"' && value[0] != '\'')) return false;
  const qsizetype end = value.indexOf(value[0], 1);
  const QByteArray name = value.mid(1, end < 0 ? -1 : end - 1).trimmed();
  return name == "utf-8" || name == "utf8";
}

QByteArray StoredFormOfUtf8(QByteArrayView text, const QString& fileName) {
  // Stateless makes a sequence cut off at the end of the text an error instead of holding it for a
  // next call. The decoding happens on assignment to the QString, so hasError must be asked after
  // it.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString decoded = decoder.decode(text);
  if (decoder.hasError())
    throw EKORFormatError(
        Tr("The project file \"%1\" declares the UTF-8 encoding, but its text is not UTF-8.").arg(fileName));
  return EncodeLatin1WithCharRefs(decoded);
}

// The view returned points into `bytes` or `own`, so both must outlive it.
QByteArrayView ReaderFormOfFile(QByteArrayView bytes, const QString& fileName, QByteArray& own) {
  QByteArrayView text = bytes;
  if (!text.isEmpty() && std::memchr(text.data(), 0, static_cast<size_t>(text.size()))) {
    own = text.toByteArray();
    own.replace('\0', ' ');
    text = own;
  }
  if (!DeclaresUtf8(text)) return text;
  // `text` may already view `own`; the new bytes are complete before they replace it.
  own = StoredFormOfUtf8(text, fileName);
  return own;
}

QString ReadableFileFormat(QByteArrayView storedText, const QString& fileName) {
  const QString format = FileFormatOfText(storedText);
  if (format.isEmpty()) throw EKORFormatError(Tr("Unsupported file format."));
  // Empty is ruled out first because toInt would make it 0. "42" and "410" stop here; a number
  // such as "39" gets the next message.
  if (format.toInt() > 41)
    throw EKORFormatError(Tr("The project file \"%1\" was written by a later version of the program (file format %2); "
                             "this version reads file formats up to 41.")
                              .arg(fileName, format));
  if (!IsOlderFormat(format) && format != u"41" && format != u"40")
    throw EKORFormatError(Tr("The project file \"%1\" has the older format %2, which this version cannot convert.")
                              .arg(fileName, format));
  return format;
}

bool IsOlderFormat(const QString& format) { return format == u"30" || format == u"20"; }
