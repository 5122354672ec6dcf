#include <gtest/gtest.h>

#include "zElementCheck.h"
#include "zExceptions.h"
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
