/*
 * Checks that the free text of a text area comes through writing, reading and copying character
 * for character, and how the search reports hits in it. Each test builds its own model, and search
 * hits are collected as lines through a message event.
 */
#include "zTextArea.h"

#include "zSchemaFixture.h"

#include <gtest/gtest.h>

using namespace SchemaFixture;

namespace {

TEST(TextAreaTest, NewTextAreaStaysOffTheMainDiagram) {
  TModel model;
  TKORTextArea* area = model.root.New<TKORTextArea>(QStringLiteral("Note1"));
  EXPECT_EQ(area->ObjectType(), KORObjectType::TextArea);
  EXPECT_FALSE(area->ShowOnMainDiagram());
  EXPECT_TRUE(area->Text().isEmpty());
  EXPECT_TRUE(IsObjectClassRegistered(KORObjectType::TextArea));
  EXPECT_TRUE(area->CanDelete());
}

TEST(TextAreaTest, TextSurvivesTheElementRoundTrip) {
  // Line ends must stay as carriage return plus line feed, and runs of blank lines may not shrink.
  // Text that already looks like a reference or a tag has to come back literally, so it must be
  // escaped once and unescaped once.
  const QString texts[] = {
      QString(),
      QStringLiteral("a < b\r\nand b > c & \"d\""),
      QStringLiteral("blank lines\r\n\r\n\r\ninside"),
      QStringLiteral("Gr\u00fc\u00dfe \u20ac \u65e5\u672c \U0001F600 &amp; &#8364;"),
      QStringLiteral("<TEXT>nested tag</TEXT>"),
  };
  TModel model;
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    TKORTextArea* area = model.root.New<TKORTextArea>(QStringLiteral("Note"));
    area->SetText(text);
    area->SetDescription(kDescription);
    area->SetToDo(kToDo);
    QString written;
    const auto read = RoundTrip(model.root, *area, QStringLiteral("TEXTAR"), &written);
    EXPECT_EQ(read->Text(), text);
    EXPECT_EQ(read->Description(), kDescription);
    EXPECT_EQ(read->ToDo(), kToDo);
    EXPECT_EQ(read->WriteElement(QStringLiteral("TEXTAR")), written);
    EXPECT_FALSE(read->ShowOnMainDiagram());
  }
}

TEST(TextAreaTest, SearchReportsTheTextOnce) {
  TModel model;
  TKORTextArea* area = model.root.New<TKORTextArea>(QStringLiteral("Note"));
  area->SetText(QStringLiteral("Prices are net.\r\nAsk sales about discounts."));
  TMessages found;
  // The first flag asks for matching case and the second for whole words. With both off, "SALES"
  // finds "sales", and the hit shows the entire text.
  area->FindText(QStringLiteral("SALES"), false, false, found.Event());
  EXPECT_EQ(found.lines,
            QStringList{"Found:Text found in text of text area: Prices are net.\r\nAsk sales about discounts."});
  found.lines.clear();
  // Neither call may find anything: the first fails on case, the second because "sale" is only
  // part of the word "sales".
  area->FindText(QStringLiteral("SALES"), true, false, found.Event());
  area->FindText(QStringLiteral("sale"), false, true, found.Event());
  EXPECT_TRUE(found.lines.isEmpty());
  // The name is searched first.
  area->SetName(QStringLiteral("Sales note"));
  area->FindText(QStringLiteral("sales"), false, true, found.Event());
  // One hit comes from the name and one from the text. The size is asserted first so that reading
  // the first line is valid.
  ASSERT_EQ(found.lines.size(), 2);
  EXPECT_EQ(found.lines.at(0), "Found:Text found in name of object: Sales note");
}

TEST(TextAreaTest, CopyTakesTheText) {
  TModel model;
  TKORTextArea* area = model.root.New<TKORTextArea>(QStringLiteral("Note"));
  area->SetText(QStringLiteral("line 1\r\nline 2"));
  std::unique_ptr<TKORNamedObject> copy = CreateObjectOfClass(*area, &model.root);
  copy->AssignObject(*area, false);
  EXPECT_EQ(static_cast<TKORTextArea&>(*copy).Text(), area->Text());
  EXPECT_EQ(copy->WriteContent(), area->WriteContent());
}

}  // namespace
