/*
 * Converts between UTF-16 text and single-byte text. Decoding reads Windows-1252 and gives one
 * character for each byte; encoding writes Latin-1 and treats characters above 0xFF in one of two
 * ways, as decimal character references or as an error that throws. IsLatin1Text makes the same
 * test as the strict encoder without throwing.
 */
#include "zEncoding.h"

#include "zExceptions.h"

#include <QCoreApplication>

namespace {

// Windows-1252 in the range 0x80-0x9F; 0 marks the five unassigned bytes.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

QString DecodeWindows1252(const QByteArray& bytes) {
  QString text(bytes.size(), Qt::Uninitialized);
  QChar* out = text.data();
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    char16_t c = b;
    // Byte 0x80 becomes U+20AC; the unassigned 0x81 finds 0 in the table and keeps its own value,
    // U+0081.
    if (b >= 0x80 && b <= 0x9F && kCp1252High[b - 0x80] != 0) c = kCp1252High[b - 0x80];
    out[i] = QChar(c);
  }
  return text;
}

QByteArray EncodeLatin1WithCharRefs(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  AppendLatin1WithCharRefs(bytes, text);
  return bytes;
}

// Appends to what out already holds. An ampersand in the text is Latin-1 and passes through
// unescaped.
void AppendLatin1WithCharRefs(QByteArray& out, QStringView text) {
  const char16_t* const source = text.utf16();
  const qsizetype size = text.size();
  // Whole blocks are tested and narrowed by loops without a branch per
  // character, which the compiler turns into vector code: model text is
  // almost all Latin-1.
  constexpr qsizetype kBlock = 64;
  qsizetype i = 0;
  while (i < size) {
    qsizetype run = i;
    while (run + kBlock <= size) {
      char16_t any = 0;
      for (qsizetype k = 0; k < kBlock; ++k) any |= source[run + k];
      // The OR of the block reaches 0x100 exactly when at least one of its units does; the loop
      // after this one then finds the place.
      if (any >= 0x100) break;
      run += kBlock;
    }
    while (run < size && source[run] < 0x100) ++run;
    if (run > i) {
      const qsizetype at = out.size();
      out.resize(at + (run - i));
      char* target = out.data() + at;
      for (qsizetype k = 0; k < run - i; ++k) target[k] = static_cast<char>(source[i + k]);
      i = run;
    }
    if (i == size) break;
    char32_t code = source[i];
    // A valid pair becomes one reference: D83D DE00 is U+1F600 and gives &#128512;. A surrogate
    // without its partner is written by its own value.
    if (QChar::isHighSurrogate(code) && i + 1 < size && QChar::isLowSurrogate(source[i + 1])) {
      code = QChar::surrogateToUcs4(source[i], source[i + 1]);
      ++i;
    }
    ++i;
    out.append("&#").append(QByteArray::number(static_cast<uint>(code))).append(';');
  }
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
  // The loop has ruled out everything above 0xFF, so no character is replaced here.
  return text.toLatin1();
}
