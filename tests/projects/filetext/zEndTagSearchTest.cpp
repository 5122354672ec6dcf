#include <gtest/gtest.h>

#include "zEndTagSearch.h"

#include <QByteArray>

// The search ahead answers as the plain search does, one element after the
// other through a text of many stretches: end tags at the edges of the parts
// searched apart and across them, near misses, tags of two kinds, a kind
// that is not there, and the end of the text.
TEST(EndTagSearchTest, AnswersAsThePlainSearch) {
  constexpr qsizetype kMB = qsizetype(1) << 20;
  QByteArray text;
  text.reserve(40 * kMB);
  QByteArray filler(997, 'x');
  filler.append("</EN></ENTS><ENT>");  // near misses
  for (int i = 0; text.size() < 30 * kMB; ++i) {
    text.append("<ENT>").append(filler).append("</ENT>\r\n");
    // An end tag split across the edge of a part searched apart, and one
    // just at it.
    if (i % 1000 == 0) {
      const qsizetype edge = (text.size() / kMB + 1) * kMB;
      text.append(QByteArray(edge - text.size() - 3, 'y')).append("</ENT>");
      text.append(QByteArray((edge + kMB) - text.size(), 'z')).append("</ENT>");
    }
  }
  for (int i = 0; text.size() < 38 * kMB; ++i) text.append("<REL>").append(filler).append("</REL>\r\n");
  // The last one cut short.
  text.append("<REL>abc</REL");

  TEndTagSearch search(text);
  qsizetype from = 0;
  int found = 0;
  for (const QByteArrayView tag : {QByteArrayView("ENT"), QByteArrayView("REL")}) {
    while (true) {
      const qsizetype expected = FindEndTag(text, from, tag);
      ASSERT_EQ(search.Find(from, tag), expected) << tag.data() << " from " << from;
      if (expected < 0) break;
      ++found;
      from = expected + 1;
      // The next element is searched for from after this one's end tag, as
      // the check does, now and then also a little before that.
      if (found % 7 == 0) from -= 1;
    }
    from = text.indexOf("<REL>");
  }
  EXPECT_GT(found, 20000);
  EXPECT_EQ(search.Find(0, "VIEW"), -1);
  EXPECT_EQ(search.Find(text.size() - 3, "REL"), -1);
  // A search behind the last one starts afresh.
  EXPECT_EQ(search.Find(0, "ENT"), FindEndTag(text, 0, "ENT"));
}
