#include <gtest/gtest.h>

#include "zExceptions.h"
#include "zQuintorXMLUtils.h"
#include "zXml.h"

// The check notes where the first VERSION element ends so that the open need
// not search the model for its end tag; what it gives must be what the search
// gives, also where a declaration or a nested element could mislead it.
TEST(CheckedElementTest, TheNotedElementIsTheOneTheSearchFinds) {
  struct Case {
    const char* name;
    QString text;
  };
  const Case cases[] = {
      {"current and archived", QStringLiteral("<?xml version=\"1.0\"?><quintor>\r\n<VERSION>\r\n<A>x</A>\r\n</VERSION>"
                                              "\r\n<VERSION><B></B></VERSION>\r\n</quintor>")},
      {"empty", QStringLiteral("<quintor><VERSION></VERSION></quintor>")},
      {"nested", QStringLiteral("<quintor><VERSION><VERSION>a</VERSION></VERSION></quintor>")},
      {"start tag in a comment before", QStringLiteral("<quintor><!-- <VERSION> --><VERSION>a</VERSION></quintor>")},
      {"end tag in a comment inside", QStringLiteral("<quintor><VERSION>a<!-- </VERSION> -->b</VERSION></quintor>")},
      {"comment after", QStringLiteral("<quintor><VERSION>a</VERSION><!-- x --></quintor>")},
      {"none", QStringLiteral("<quintor><VERSIONS></VERSIONS></quintor>")},
      {"inner element in an archived version only",
       QStringLiteral("<quintor><VERSION>x</VERSION><VERSION><A>y</A></VERSION></quintor>")},
      {"inner element before the version too", QStringLiteral("<quintor><A>p</A><VERSION><A>q</A></VERSION></quintor>")},
      {"inner end tag in a comment", QStringLiteral("<quintor><VERSION><A>a<!-- </A> -->b</A></VERSION></quintor>")},
      {"inner element nested", QStringLiteral("<quintor><VERSION>\r\n<A><A>z</A></A>\r\n</VERSION></quintor>")},
  };
  // `whole` may only be missed where the tags are not the text's own.
  auto sameAsSearch = [](const QString& name, QStringView text, const TKORElementTags& tags, bool ownTags = true) {
    SCOPED_TRACE(name.toStdString());
    qsizetype searched = 0;
    const QStringView expected = XmlReadElementView(name, searched, text);
    qsizetype position = 0;
    bool whole = false;
    const QStringView value = CheckedElementView(name, text, tags, position, &whole);
    EXPECT_EQ(position, searched);
    EXPECT_EQ(value.data(), expected.data());
    EXPECT_EQ(value.size(), expected.size());
    bool checks = true;
    try {
      CheckElementText(value.toString(), QStringLiteral("Value"));
    } catch (const EKORFormatError&) {
      checks = false;
    }
    if (ownTags)
      EXPECT_EQ(whole, position > 0 && checks);
    else
      EXPECT_TRUE(!whole || checks);
    return value;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TKORElementTags> tags = CheckElementText(c.text, QStringLiteral("Text"), {u"VERSION", u"A"});
    const QStringView version = sameAsSearch(QStringLiteral("VERSION"), c.text, tags[0]);
    sameAsSearch(QStringLiteral("A"), c.text, tags[1]);
    if (version.isNull()) continue;
    // The second element as found in the first one's text.
    sameAsSearch(QStringLiteral("A"), version, ShiftedTags(tags[1], version.data() - c.text.constData(), version.size()),
                 false);
  }
}

TEST(CheckedElementTest, KeepingAPartLeavesOtherCopiesAlone) {
  QString text = QStringLiteral("<A>part</A>");
  const QString copy = text;
  KeepTextPart(text, 3, 4);
  EXPECT_EQ(text, u"part");
  EXPECT_EQ(copy, u"<A>part</A>");
  KeepTextPart(text, 1, 2);
  EXPECT_EQ(text, u"ar");
}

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
// elements must not move where an element ends.
TEST(DirectChildElementsTest, EachElementEndsAtItsOwnEndTag) {
  struct Case {
    const char* name;
    QString content;
    QStringList elements;
  };
  const Case cases[] = {
      {"plain", QStringLiteral("<L>20</L>\r\n<T>40</T>"), {QStringLiteral("<L>20</L>"), QStringLiteral("<T>40</T>")}},
      {"name that begins another", QStringLiteral("<P><PEN>1</PEN></P><PEN>2</PEN>"),
       {QStringLiteral("<P><PEN>1</PEN></P>"), QStringLiteral("<PEN>2</PEN>")}},
      {"nested of the same name", QStringLiteral("<A><A>x</A><B/></A>tail<C></C>"),
       {QStringLiteral("<A><A>x</A><B/></A>"), QStringLiteral("<C></C>")}},
      {"end tag of another name that ends alike", QStringLiteral("<T><XT>1</XT></T>"), {QStringLiteral("<T><XT>1</XT></T>")}},
      {"declaration and comment passed over", QStringLiteral("<?x?><!--c--><A>1</A>"), {QStringLiteral("<A>1</A>")}},
      {"not closed: nothing from there on", QStringLiteral("<A>1</A><B>2"), {QStringLiteral("<A>1</A>")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList elements;
    QStringList names;
    for (const TKORElementSpan& span : DirectChildElements(c.content)) {
      elements.append(c.content.mid(span.start, span.length));
      names.append(span.name);
    }
    EXPECT_EQ(elements, c.elements);
    QStringList expectedNames;
    for (const QString& element : c.elements) expectedNames.append(element.mid(1, element.indexOf(u'>') - 1));
    EXPECT_EQ(names, expectedNames);
  }
}
