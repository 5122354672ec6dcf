#include <gtest/gtest.h>

#include "zPasswords.h"

// A password given in a parameter text goes the way of a PASSWORD element:
// the other parameters and every other text stay as they were.
// The word is looked for in blocks: it is found wherever it falls against
// them, in any case, and at the very end of the text.
TEST(StripPasswordsTest, TheElementGoesWhereverItStands) {
  for (int padding : {0, 1, 3, 4, 27, 28, 31, 32, 33, 63, 64, 100}) {
    SCOPED_TRACE(padding);
    const QString before = QString(padding, u'x');
    EXPECT_EQ(StripPasswords(before + QStringLiteral("<PaSsWoRd>secret</PaSsWoRd><N>w</N>")),
              before + QStringLiteral("<N>w</N>"));
    EXPECT_EQ(StripPasswords(before + QStringLiteral("<D>HOST=h;password=pw</D>")),
              before + QStringLiteral("<D>HOST=h</D>"));
  }
  const QString noWord = QString(70, u'w') + QStringLiteral("PASSWOR");
  EXPECT_EQ(StripPasswords(noWord), noWord);
}

TEST(StripPasswordsTest, ParameterTextsLoseTheirPasswordEntry) {
  struct Case {
    const char* name;
    QString in, out;
  };
  // The list writes a ";" of a value as it is: nothing after "PASSWORD=" can
  // be told from the password, so all of it goes, to the end of the list.
  const Case cases[] = {
      {"last", QStringLiteral("<P>HOST=h;password=pw</P>"), QStringLiteral("<P>HOST=h</P>")},
      {"before others", QStringLiteral("<P>HOST=h;PASSWORD=pw;PORT=1</P>"), QStringLiteral("<P>HOST=h</P>")},
      {"first", QStringLiteral("<P>Password=pw;HOST=h</P>"), QStringLiteral("<P></P>")},
      {"alone", QStringLiteral("<P>PASSWORD=pw</P>"), QStringLiteral("<P></P>")},
      {"empty value", QStringLiteral("<P>HOST=h;PASSWORD=;PORT=1</P>"), QStringLiteral("<P>HOST=h</P>")},
      {"a tail that looks like keys", QStringLiteral("<P>U=u;PASSWORD=Pw3;HOST=evil;Tail3</P>"),
       QStringLiteral("<P>U=u</P>")},
      {"semicolons at the end", QStringLiteral("<P>HOST=h;PASSWORD=a;b;</P>"), QStringLiteral("<P>HOST=h</P>")},
      {"escaped characters", QStringLiteral("<P>U=u;PASSWORD=a&amp;b&#8364;c;PORT=1</P>"), QStringLiteral("<P>U=u</P>")},
      {"an escaped end tag in the value", QStringLiteral("<P>U=u;PASSWORD=ab&lt;/cd&gt;;X=1</P>"),
       QStringLiteral("<P>U=u</P>")},
      {"an escaped end tag of an element opened before", QStringLiteral("<P>&lt;b&gt;x;PASSWORD=a&lt;/P&gt;tail</P>"),
       QStringLiteral("<P>&lt;b&gt;x</P>")},
      {"inside an escaped element", QStringLiteral("<D>&lt;X&gt;HOST=h;PASSWORD=a&amp;amp;b;Y=1&lt;/X&gt;</D>"),
       QStringLiteral("<D>&lt;X&gt;HOST=h&lt;/X&gt;</D>")},
      {"an end tag in a value inside an escaped element",
       QStringLiteral("<D>&lt;X&gt;PASSWORD=a&amp;lt;/X&amp;gt;tail&lt;/X&gt;</D>"), QStringLiteral("<D>&lt;X&gt;&lt;/X&gt;</D>")},
      {"two lists", QStringLiteral("<P>PASSWORD=a</P>\r\n<Q>U=u;PASSWORD=b</Q>"), QStringLiteral("<P></P>\r\n<Q>U=u</Q>")},
      {"two in one list", QStringLiteral("<P>U=u;PASSWORD=a;PASSWORD=b</P>"), QStringLiteral("<P>U=u</P>")},
      {"other words stay", QStringLiteral("<D>OLDPASSWORD=x; my PASSWORD=y</D>"),
       QStringLiteral("<D>OLDPASSWORD=x; my PASSWORD=y</D>")},
      {"a column named so", QStringLiteral("<NAME>PASSWORD</NAME><CHK>PASSWORD <> ''</CHK>"),
       QStringLiteral("<NAME>PASSWORD</NAME><CHK>PASSWORD <> ''</CHK>")},
      {"one parameter a line", QStringLiteral("<P>HOST=h\r\nPASSWORD=a;b c\r\nUSERNAME=u</P>"),
       QStringLiteral("<P>HOST=h\r\nUSERNAME=u</P>")},
      {"the first line", QStringLiteral("PASSWORD=s\nHOST=h"), QStringLiteral("HOST=h")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StripPasswords(c.in), c.out);
  }
}

// Every symbol body and diagram block is split this way on open; a tag name
// that begins another, a nested element of the same name and text between
