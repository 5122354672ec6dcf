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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TKORElementTags tags = CheckElementText(c.text, QStringLiteral("Text"), u"VERSION");
    qsizetype searched = 0;
    const QStringView expected = XmlReadElementView(QStringLiteral("VERSION"), searched, c.text);
    qsizetype position = 0;
    bool whole = false;
    const QStringView value = CheckedElementView(QStringLiteral("VERSION"), c.text, tags, position, &whole);
    EXPECT_EQ(position, searched);
    EXPECT_EQ(value.data(), expected.data());
    EXPECT_EQ(value.size(), expected.size());
    bool checks = true;
    try {
      CheckElementText(value.toString(), QStringLiteral("Value"));
    } catch (const EKORFormatError&) {
      checks = false;
    }
    EXPECT_EQ(whole, position > 0 && checks);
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
