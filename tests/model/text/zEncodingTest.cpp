#include "zEncoding.h"
#include "zExceptions.h"

#include <gtest/gtest.h>

TEST(Encoding, Windows1252HighBytesDecodeToTheirCharacters) {
  const QByteArray bytes("\x80\x93\x94\xE9\x81", 5);
  const QString text = DecodeWindows1252(bytes);
  ASSERT_EQ(text.size(), 5);
  EXPECT_EQ(text[0], QChar(0x20AC));
  EXPECT_EQ(text[1], QChar(0x201C));
  EXPECT_EQ(text[2], QChar(0x201D));
  EXPECT_EQ(text[3], QChar(0xE9));
  EXPECT_EQ(text[4], QChar(0x81));  // unassigned byte kept as its control
}

TEST(Encoding, EveryByteDecodesAlikeInsideLongPlainRuns) {
  // Long texts go in blocks; a lone byte takes the character-by-character path.
  for (int b = 0; b < 256; ++b) {
    const QChar expected = DecodeWindows1252(QByteArray(1, static_cast<char>(b))).at(0);
    for (int offset : {0, 7, 8, 13, 31}) {
      SCOPED_TRACE(testing::Message() << "byte " << b << " at " << offset);
      QByteArray bytes(32, 'a');
      bytes[offset] = static_cast<char>(b);
      const QString text = DecodeWindows1252(bytes);
      ASSERT_EQ(text.size(), 32);
      EXPECT_EQ(text[offset], expected);
      EXPECT_EQ(text.count(u'a'), b == 'a' ? 32 : 31);
    }
  }
}

TEST(Encoding, CharactersOutsideLatin1BecomeCharacterReferences) {
  EXPECT_EQ(EncodeLatin1WithCharRefs(QString::fromUtf8("a\xE2\x82\xAC\xC3\xA9")), QByteArray("a&#8364;\xE9"));
  // A character beyond the basic plane is one reference, not two surrogates.
  EXPECT_EQ(EncodeLatin1WithCharRefs(QString::fromUtf8("\xF0\x9F\x98\x80")), QByteArray("&#128512;"));
  // C1 controls would come back as Windows-1252 characters if written as bytes.
  const QString c1 = QString(QChar(0x85)) + QChar(0x9F) + QChar(0xA0) + QChar(0x7F);
  EXPECT_EQ(EncodeLatin1WithCharRefs(c1), QByteArray("&#133;&#159;\xA0\x7F"));
  EXPECT_EQ(EncodeLatin1WithCharRefs(c1.repeated(40)), QByteArray("&#133;&#159;\xA0\x7F").repeated(40));
}

TEST(Encoding, StrictEncodingRefusesWithAClearMessage) {
  EXPECT_EQ(EncodeLatin1Strict(QString::fromUtf8("caf\xC3\xA9"), "x"), QByteArray("caf\xE9"));
  try {
    EncodeLatin1Strict(QString::fromUtf8("\xE2\x82\xAC"), "the data-type file");
    FAIL() << "expected an error";
  } catch (const EKORFormatError& e) {
    EXPECT_TRUE(e.Message().contains("the data-type file"));
    EXPECT_TRUE(e.Message().contains("U+20ac"));
  }
}
