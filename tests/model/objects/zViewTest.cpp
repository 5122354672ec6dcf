/*
 * Checks the rules for view names, then that a view keeps its code, description and to-do text
 * through writing, reading and copying, and that its code can be searched. Both tests work on a
 * fresh TModel, whose root owns the dictionary in which names must be unique.
 */
#include "zView.h"

#include "zExceptions.h"
#include "zSchemaFixture.h"

#include <gtest/gtest.h>

using namespace SchemaFixture;

namespace {

TEST(ViewTest, NamesAreCheckedAndUniqueInTheDictionary) {
  TModel model;
  TKORView* view = model.root.New<TKORView>(QStringLiteral("V_ORDERS"));
  model.root.New<TKORView>(QStringLiteral("V_OPEN"));
  EXPECT_EQ(view->ObjectType(), KORObjectType::View);
  EXPECT_TRUE(IsObjectClassRegistered(KORObjectType::View));

  struct Case {
    const char* name;
    QString value;
    QString error;
  };
  // An empty error means the name is accepted. A view does not clash with itself, so its own name
  // in another case passes. The limit of 31 applies after trimming and without the schema:
  // "sales." plus 31 characters passes, 32 characters alone do not.
  const Case cases[] = {
      {"valid", "V_CLOSED", ""},
      {"own name", "v_orders", ""},
      {"taken", "V_Open", "View name \"V_Open\" is not unique."},
      // Checked as it will be stored: trimmed.
      {"taken with blanks", " V_Open ", "View name \"V_Open\" is not unique."},
      {"too long before trimming", " " + QString(31, u'V') + " ", ""},
      {"empty", "", "View name may not be empty."},
      {"too long", QString(32, u'V'), "View name \"" + QString(32, u'V') + "\" is too long. Max length is 31."},
      {"schema does not count", "sales." + QString(31, u'V'), ""},
      {"reserved", "select", "View name \"select\" contains a reserved word."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      // An accepted name goes on to the next line, a refused one to the handler; there an empty
      // expected error fails the comparison, so neither outcome can slip through.
      view->CheckPropertyValue(QStringLiteral("ObjectName"), c.value);
      EXPECT_TRUE(c.error.isEmpty());
    } catch (const EKORError& error) {
      EXPECT_EQ(error.Message(), c.error);
    }
  }

  TMessages messages;
  view->Check(false, messages.Event());
  EXPECT_TRUE(messages.lines.isEmpty());
  // SetName takes the duplicate without complaint; it only comes out in Check.
  view->SetName(QStringLiteral("V_OPEN"));
  view->Check(false, messages.Event());
  EXPECT_EQ(messages.lines, QStringList{"Error:View name \"V_OPEN\" is not unique."});
  // With no event to report to, Check raises the first problem as an exception.
  EXPECT_THROW(view->Check(false, TKORMessageEvent()), EKORError);
  EXPECT_TRUE(view->CanDelete());
}

TEST(ViewTest, ElementRoundTripCopyAndSearch) {
  TModel model;
  TKORView* view = model.root.New<TKORView>(QStringLiteral("V_PRICES"));
  view->SetDescription(kDescription);
  view->SetToDo(kToDo);
  // The euro sign lies outside Latin-1, so the round trip also covers characters that need more
  // than one byte.
  view->SetCode(
      QStringLiteral("CREATE VIEW %viewname% AS\r\nSELECT NAME, PRICE FROM ITEMS\r\nWHERE PRICE < 10 -- \u20ac"));

  QString written;
  const auto read = RoundTrip(model.root, *view, QStringLiteral("VIEW"), &written);
  EXPECT_EQ(read->GetCode(), view->GetCode());
  EXPECT_EQ(read->Description(), kDescription);
  EXPECT_EQ(read->ToDo(), kToDo);
  // Writing the view that was read must give the same text again, which also covers values not
  // compared above.
  EXPECT_EQ(read->WriteElement(QStringLiteral("VIEW")), written);
  // A view writes nothing beyond the frame and its code.
  EXPECT_TRUE(written.endsWith(QStringLiteral("</CODE>\r\n</VIEW>")));

  TKORView copy(&model.root);
  copy.AssignObject(*view, false);
  EXPECT_EQ(copy.WriteContent(), view->WriteContent());

  TMessages found;
  view->FindText(QStringLiteral("price"), false, true, found.Event());
  EXPECT_EQ(found.lines.size(), 2);
  EXPECT_TRUE(found.lines.at(0).startsWith(QStringLiteral("Found:Text found in code: CREATE VIEW")));
}

}  // namespace
