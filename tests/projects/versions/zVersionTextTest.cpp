/*
 * Checks that KeepTextPart, given a start and a length, cuts one string without changing its copy.
 */
#include <gtest/gtest.h>

#include "zVersionText.h"

TEST(CheckedElementTest, KeepingAPartLeavesOtherCopiesAlone) {
  QString text = QStringLiteral("<A>part</A>");
  const QString copy = text;
  KeepTextPart(text, 3, 4);
  EXPECT_EQ(text, u"part");
  EXPECT_EQ(copy, u"<A>part</A>");
  KeepTextPart(text, 1, 2);
  EXPECT_EQ(text, u"ar");
}
