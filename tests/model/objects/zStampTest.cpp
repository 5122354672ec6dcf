/*
 * Checks that a stamp, a block of project texts with a list of properties, survives writing,
 * reading and copying unchanged. Fill supplies one set of awkward values for the round trip and
 * the copy. The property list gets a test of its own because it is packed into a single text with
 * semicolons, which needs an escape of its own besides that of the element.
 */
#include "zStamp.h"

#include "zSchemaFixture.h"

#include <gtest/gtest.h>

using namespace SchemaFixture;

namespace {

// The values mix markup characters, quotes and letters outside ASCII, so a lost escape or a wrong
// encoding changes the result. Exactly two properties are set, and the copy test relies on that
// number.
void Fill(TKORStamp& stamp) {
  stamp.SetProjectName(QStringLiteral("Order <entry>"));
  stamp.SetCreated(QStringLiteral("2024-01-31"));
  stamp.SetModified(QStringLiteral("2024-02-29 10:00"));
  stamp.SetAuthor(QStringLiteral("J\u00f6rg M\u00fcller \u0160imon"));
  stamp.SetCopyright(QStringLiteral("\u00a9 Korvanta & partners \u2122"));
  stamp.SetDbmsName(QStringLiteral("Test SQL 1"));
  stamp.Properties() = QStringList{QStringLiteral("Version=2"), QStringLiteral("Status=\"draft\"")};
  stamp.SetDescription(kDescription);
  stamp.SetToDo(kToDo);
}

TEST(StampTest, NewStampIsEmptyAndOffTheMainDiagram) {
  TModel model;
  TKORStamp* stamp = model.root.New<TKORStamp>(QStringLiteral("Stamp"));
  EXPECT_EQ(stamp->ObjectType(), KORObjectType::Stamp);
  EXPECT_FALSE(stamp->ShowOnMainDiagram());
  EXPECT_TRUE(stamp->Properties().isEmpty());
  EXPECT_TRUE(IsObjectClassRegistered(KORObjectType::Stamp));
}

TEST(StampTest, ElementRoundTrip) {
  TModel model;
  TKORStamp* stamp = model.root.New<TKORStamp>(QStringLiteral("Stamp"));
  Fill(*stamp);
  QString written;
  const auto read = RoundTrip(model.root, *stamp, QStringLiteral("STAMP"), &written);
  EXPECT_EQ(read->ProjectName(), stamp->ProjectName());
  EXPECT_EQ(read->Created(), stamp->Created());
  EXPECT_EQ(read->Modified(), stamp->Modified());
  EXPECT_EQ(read->Author(), stamp->Author());
  EXPECT_EQ(read->Copyright(), stamp->Copyright());
  EXPECT_EQ(read->DbmsName(), stamp->DbmsName());
  EXPECT_EQ(read->Properties(), stamp->Properties());
  EXPECT_EQ(read->Description(), kDescription);
  EXPECT_EQ(read->WriteElement(QStringLiteral("STAMP")), written);

  // The list comes first, then the six texts in this order.
  qsizetype last = written.indexOf(QStringLiteral("<DESC>"));
  for (const char* tag :
       {"<PROPERTIES>", "<PROJECTNAME>", "<CREATED>", "<MODIFIED>", "<AUTHOR>", "<COPYRIGHT>", "<DBMSNAME>"}) {
    const qsizetype at = written.indexOf(QLatin1String(tag));
    EXPECT_GT(at, last) << tag;
    last = at;
  }
}

TEST(StampTest, PropertiesText) {
  struct Case {
    const char* name;
    QStringList items;
    QString text;
  };
  // An ampersand is written as &#38; and a semicolon inside an item as &#59;, leaving bare
  // semicolons as separators. In the last case the item "&#59;" becomes "&#38;" + "#59" + "&#59;",
  // so it reads back as the same five characters and not as a semicolon.
  const Case cases[] = {
      {"two items", {"A", "B"}, "A;B"},
      {"none", {}, ""},
      {"empty item inside", {"A", "", "B"}, "A;;B"},
      {"separator inside an item", {"x;y", "z"}, "x&#59;y;z"},
      {"reference inside an item", {"R&D", "&#59;"}, "R&#38;D;&#38;#59&#59;"},
  };
  TModel model;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WriteStampProperties(c.items), c.text);
    EXPECT_EQ(ReadStampProperties(c.text), c.items);
    TKORStamp* stamp = model.root.New<TKORStamp>(QStringLiteral("Stamp"));
    stamp->Properties() = c.items;
    EXPECT_EQ(RoundTrip(model.root, *stamp, QStringLiteral("STAMP"))->Properties(), c.items);
  }
  // Files that hold no reference read as they always did.
  EXPECT_EQ(ReadStampProperties(QStringLiteral("R&D;a&b")), (QStringList{"R&D", "a&b"}));
  // An element without the list gives none.
  TKORStamp read(&model.root);
  // The old entry is there to show that reading replaces the list: without the element it must end
  // up empty, not keep what it had.
  read.Properties() = QStringList{QStringLiteral("old")};
  read.ReadContent(QStringLiteral("<NAME>S</NAME><ID>2</ID>"));
  EXPECT_TRUE(read.Properties().isEmpty());
}

TEST(StampTest, CopyTakesEveryText) {
  TModel model;
  TKORStamp* stamp = model.root.New<TKORStamp>(QStringLiteral("Stamp"));
  Fill(*stamp);
  std::unique_ptr<TKORNamedObject> copy = CreateObjectOfClass(*stamp, &model.root);
  copy->AssignObject(*stamp, false);
  EXPECT_EQ(copy->WriteContent(), stamp->WriteContent());
  // The cast holds because the copy was created from the stamp's own class. Adding to the copy
  // must leave the stamp at its two entries, so the lists may not be shared.
  static_cast<TKORStamp&>(*copy).Properties().append(QStringLiteral("more"));
  EXPECT_EQ(stamp->Properties().size(), 2);
}

}  // namespace
