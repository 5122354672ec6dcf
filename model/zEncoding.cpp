#include "zEncoding.h"

#include "zExceptions.h"

#include <QCoreApplication>

#include <cstring>

namespace {

// Windows-1252 in the range 0x80-0x9F; 0 marks the five unassigned bytes.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

QString DecodeWindows1252(QByteArrayView bytes) {
  if (bytes.isEmpty()) return QString(0, Qt::Uninitialized);
  // Windows-1252 differs from ISO-8859-1 only in 0x80-0x9F: Qt's vectorised
  // widening does the bulk, and only words with a high byte are looked at again.
  QString text = QString::fromLatin1(bytes);
  char16_t* out = reinterpret_cast<char16_t*>(text.data());
  const char* in = bytes.data();
  const qsizetype size = bytes.size();
  auto fix = [&](qsizetype i) {
    const auto b = static_cast<unsigned char>(in[i]);
    if (b >= 0x80 && b <= 0x9F && kCp1252High[b - 0x80] != 0) out[i] = kCp1252High[b - 0x80];
  };
  qsizetype i = 0;
  for (; i + 8 <= size; i += 8) {
    quint64 word;
    std::memcpy(&word, in + i, sizeof word);
    if ((word & 0x8080808080808080ULL) == 0) continue;
    for (qsizetype k = i; k < i + 8; ++k) fix(k);
  }
  for (; i < size; ++i) fix(i);
  return text;
}

QByteArray EncodeLatin1WithCharRefs(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < 0x100) {
      bytes.append(static_cast<char>(c));
      continue;
    }
    char32_t code = c;
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      code = QChar::surrogateToUcs4(c, text[i + 1].unicode());
      ++i;
    }
    bytes.append("&#").append(QByteArray::number(static_cast<uint>(code))).append(';');
  }
  return bytes;
}

bool IsLatin1Text(const QString& text) {
  for (QChar c : text)
    if (c.unicode() > 0xFF) return false;
  return true;
}

QByteArray EncodeLatin1Strict(const QString& text, const QString& what) {
  for (QChar c : text) {
    if (c.unicode() > 0xFF) {
      throw EKORFormatError(
          QCoreApplication::translate("Encoding", "The character \"%1\" (U+%2) cannot be stored in %3: "
                                                  "the file holds ISO-8859-1 characters only.")
              .arg(c)
              .arg(c.unicode(), 4, 16, QLatin1Char('0'))
              .arg(what));
    }
  }
  return text.toLatin1();
}
