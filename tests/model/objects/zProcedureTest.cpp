/*
 * Checks procedure objects in two ways: that bad names are refused with the same wording on both
 * validation paths, and that a procedure survives being written as element text and read back. A
 * name is tested first as a proposed value, where a bad one throws, then stored and tested through
 * Check, which reports to a message callback.
 */
#include "zProcedure.h"

#include "zExceptions.h"
#include "zSchemaFixture.h"

#include <gtest/gtest.h>

using namespace SchemaFixture;

namespace {

TEST(ProcedureTest, NamesMayRepeatButAreOtherwiseChecked) {
  TModel model;
  TKORProcedure* first = model.root.New<TKORProcedure>(QStringLiteral("P_TOTAL"));
  // Differs from the first name in case alone, yet neither CheckPropertyValue nor Check objects to
  // the duplicate.
  TKORProcedure* second = model.root.New<TKORProcedure>(QStringLiteral("p_total"));
  EXPECT_EQ(first->ObjectType(), KORObjectType::Procedure);
  EXPECT_TRUE(IsObjectClassRegistered(KORObjectType::Procedure));

  EXPECT_NO_THROW(second->CheckPropertyValue(QStringLiteral("ObjectName"), QStringLiteral("P_TOTAL")));
  TMessages messages;
  first->Check(false, messages.Event());
  second->Check(false, messages.Event());
  EXPECT_TRUE(messages.lines.isEmpty());

  struct Case {
    const char* name;
    QString value;
    QString error;
  };
  const Case cases[] = {
      {"empty", " ", "Procedure name may not be empty."},
      {"too long", QString(32, u'P'), "Procedure name \"" + QString(32, u'P') + "\" is too long. Max length is 31."},
      {"invalid", "P'1", "Procedure name \"P'1\" contains invalid characters."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      first->CheckPropertyValue(QStringLiteral("ObjectName"), c.value);
      ADD_FAILURE() << "accepted";
    } catch (const EKORError& error) {
      EXPECT_EQ(error.Message(), c.error);
    }
    // SetName stores the bad value without complaint, so Check has something to report.
    first->SetName(c.value);
    messages.lines.clear();
    first->Check(false, messages.Event());
    EXPECT_EQ(messages.lines, QStringList{"Error:" + c.error});
  }
  EXPECT_TRUE(first->CanDelete());
}

TEST(ProcedureTest, ElementRoundTrip) {
  TModel model;
  TKORProcedure* procedure = model.root.New<TKORProcedure>(QStringLiteral("P_\u00dcBERSICHT"));
  procedure->SetDescription(kDescription);
  procedure->SetCode(QStringLiteral("CREATE PROCEDURE %procname%\nAS\rBEGIN\r\n  SELECT '<&>' FROM T;\r\nEND"));
  QString written;
  const auto read = RoundTrip(model.root, *procedure, QStringLiteral("PROCEDURE"), &written);
  EXPECT_EQ(read->GetName(), QStringLiteral("P_\u00dcBERSICHT"));
  EXPECT_EQ(read->Description(), kDescription);
  // Every line break comes back as CR LF.
  EXPECT_EQ(read->GetCode(), "CREATE PROCEDURE %procname%\r\nAS\r\nBEGIN\r\n  SELECT '<&>' FROM T;\r\nEND");
  // The second trip starts from line breaks already turned into CR LF, so the text must now stay
  // the same.
  const auto again = RoundTrip(model.root, *read, QStringLiteral("PROCEDURE"), &written);
  EXPECT_EQ(again->WriteElement(QStringLiteral("PROCEDURE")), written);
}

}  // namespace
