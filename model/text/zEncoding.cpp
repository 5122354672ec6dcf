#include "zEncoding.h"

#include "zExceptions.h"

#include <QCoreApplication>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Windows-1252 in the range 0x80-0x9F; 0 marks the five unassigned bytes.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

void DecodeWindows1252Into(QByteArrayView bytes, char16_t* out) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const qsizetype size = bytes.size();
  auto decode = [&](qsizetype i) {
    const unsigned char b = in[i];
    out[i] = b >= 0x80 && b <= 0x9F && kCp1252High[b - 0x80] != 0 ? kCp1252High[b - 0x80] : char16_t(b);
  };
  qsizetype i = 0;
#ifdef __SSE2__
  // Windows-1252 differs from ISO-8859-1 only in 0x80-0x9F: sixteen bytes are
  // widened at a time, and only blocks with a high byte are looked at again.
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= size; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(block, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(block, zero));
    if (_mm_movemask_epi8(block) != 0)
      for (qsizetype k = i; k < i + 16; ++k) decode(k);
  }
#endif
  for (; i < size; ++i) decode(i);
}

QString DecodeWindows1252(QByteArrayView bytes) {
  QString text(bytes.size(), Qt::Uninitialized);
  DecodeWindows1252Into(bytes, reinterpret_cast<char16_t*>(text.data()));
  return text;
}

QByteArray EncodeLatin1WithCharRefs(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  AppendLatin1WithCharRefs(bytes, text);
  return bytes;
}

void AppendLatin1WithCharRefs(QByteArray& out, QStringView text) {
  const char16_t* const source = text.utf16();
  const qsizetype size = text.size();
  // The reader takes bytes 0x80-0x9F as Windows-1252 characters, so the C1
  // controls U+0080-U+009F are written as references too: as bytes they would
  // come back as other characters ("\u0085" as an ellipsis).
  auto plain = [](char16_t c) { return c < 0x80 || (c >= 0xA0 && c < 0x100); };
  // Whole blocks are tested and narrowed by loops without a branch per
  // character, which the compiler turns into vector code: model text is
  // almost all Latin-1.
  constexpr qsizetype kBlock = 64;
  qsizetype i = 0;
  while (i < size) {
    qsizetype run = i;
    while (run + kBlock <= size) {
      bool all = true;
      for (qsizetype k = 0; k < kBlock; ++k) all &= plain(source[run + k]);
      if (!all) break;
      run += kBlock;
    }
    while (run < size && plain(source[run])) ++run;
    if (run > i) {
      const qsizetype at = out.size();
      out.resize(at + (run - i));
      char* target = out.data() + at;
      for (qsizetype k = 0; k < run - i; ++k) target[k] = static_cast<char>(source[i + k]);
      i = run;
    }
    if (i == size) break;
    char32_t code = source[i];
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
              .arg(QString(c), QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')), what));
    }
  }
  return text.toLatin1();
}
