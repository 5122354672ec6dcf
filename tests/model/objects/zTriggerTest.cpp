/*
 * Exercises the triggers of an entity: the CREATE TRIGGER header that the older layout stores
 * apart from the code, the checks on name and code, and the hold on a trigger that serves an
 * autonumber column. The tests that need objects build their own TRoot, hang an entity with
 * triggers below it, and steer the outcome through the root's settings and its file format flag.
 */
#include "zTrigger.h"

#include "zExceptions.h"
#include "zTableFixture.h"
#include "zXml.h"

#include <gtest/gtest.h>

using namespace TableFixture;

namespace {

TEST(TriggerTest, OlderLayoutHeaders) {
  struct Case {
    const char* target;
    int event;
    QString header;
  };
  // Event codes run from 0 to 5: half the code picks insert, update or delete, and an odd code
  // means after. So 3 is after update (3 / 2 = 1) and 4 is before delete. A target id in another
  // case, a target without a header such as mysql5, or a code outside the range gives an empty
  // header.
  const Case cases[] = {
      {"oracle9", 3, "CREATE OR REPLACE TRIGGER %triggername%\r\nAFTER UPDATE ON %tablename%"},
      {"mssqlserver2000", 0, "CREATE TRIGGER %triggername%\r\nON %tablename%\r\nFOR INSERT AS"},
      {"sybase12", 5, "CREATE TRIGGER %triggername%\r\nON %tablename%\r\nAFTER DELETE AS"},
      {"interbase6", 2, "CREATE TRIGGER %triggername% FOR %tablename%\r\nBEFORE UPDATE AS BEGIN"},
      {"firebird15", 1, "CREATE TRIGGER %triggername% FOR %tablename%\r\nAFTER INSERT AS"},
      {"db2udb8", 4, "CREATE TRIGGER %triggername%\r\nNO CASCADE BEFORE DELETE ON %tablename%"},
      {"informix9", 1,
       "CREATE OR REPLACE TRIGGER %triggername%\r\nAFTER INSERT ON %tablename%\r\nFOR EACH ROW"},
      {"maxdb", 4, "CREATE TRIGGER %triggername% FOR %tablename%\r\nBEFORE DELETE"},
      {"postgresql7", 0, "CREATE TRIGGER %triggername%\r\nBEFORE INSERT ON %tablename%"},
      {"Oracle9", 3, ""},
      {"mysql5", 0, ""},
      {"oracle9", 6, ""},
      {"oracle9", -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.target)).arg(c.event).toStdString());
    EXPECT_EQ(OldLayoutTriggerHeader(QLatin1String(c.target), c.event), c.header);
  }
}

TEST(TriggerTest, ReadingTheOlderLayoutPutsTheHeaderBack) {
  // The code holds a bare linefeed on purpose, since the two layouts treat it differently.
  const QString element = XmlElement("NAME", "TRG") + XmlElement("EVENT", "3") + XmlElement("CODE", "BEGIN\nEND;");
  TRoot root;
  root.settings.ID = QStringLiteral("oracle9");
  TKOREntity* entity = root.NewEntity(QStringLiteral("T"));
  TKORTrigger* trigger = entity->AddChild<TKORTrigger>();
  trigger->ReadContent(element);
  EXPECT_EQ(trigger->Code(), QStringLiteral("BEGIN\r\nEND;")) << "the current layout keeps the code";

  root.oldFileFormat = true;
  trigger->ReadContent(element);
  // The header is joined to the code with CR LF, while the linefeed inside the code stays as it
  // was read.
  EXPECT_EQ(trigger->Code(),
            QStringLiteral("CREATE OR REPLACE TRIGGER %triggername%\r\nAFTER UPDATE ON %tablename%\r\nBEGIN\nEND;"));
  // No header exists for this target, so the old layout gives the same result as the current one.
  root.settings.ID = QStringLiteral("mysql5");
  trigger->ReadContent(element);
  EXPECT_EQ(trigger->Code(), QStringLiteral("BEGIN\r\nEND;"));
}

TEST(TriggerTest, CheckNamesAndCode) {
  TRoot root;
  TKOREntity* entity = root.NewEntity(QStringLiteral("T"));
  TKORTrigger* first = entity->AddChild<TKORTrigger>();
  TKORTrigger* second = entity->AddChild<TKORTrigger>();
  // The first trigger still has its generated name Trg_T1, so this one clashes with it in all but
  // case.
  second->SetName(QStringLiteral("trg_t1"));
  // Code made of blanks and line ends counts as no code.
  first->SetCode(QStringLiteral(" \r\n "));
  TMessages messages;
  first->Check(false, messages.Event());
  EXPECT_EQ(messages.lines,
            QStringList({"Error:Trigger name \"Trg_T1\" is not unique.", "Error:Trigger contains no code."}));
  EXPECT_THROW(first->CheckPropertyValue(QStringLiteral("ObjectName"), QStringLiteral("TRG_T1")), EKORError);
  EXPECT_NO_THROW(first->CheckPropertyValue(QStringLiteral("ObjectName"), QStringLiteral("TRG_NEW")));
  // The row starts with stale cells to show that FillRow replaces them and does not append.
  QStringList row = {QStringLiteral("old"), QStringLiteral("cells")};
  first->FillRow(row);
  EXPECT_EQ(row, QStringList({"Trg_T1"}));
}

TEST(TriggerTest, AutonumberTriggerCannotBeDeleted) {
  TRoot root;
  root.settings.simulateautonumber = 1;
  root.settings.autonumbertriggertemplate = QStringLiteral("CREATE TRIGGER %triggername% BEFORE INSERT");
  TKOREntity* entity = root.NewEntity(QStringLiteral("T"));
  TKORAttribute* id = AddColumn(*entity, QStringLiteral("ID"));
  // Added before the flag is set, so it takes index 0 and the trigger made for the column lands at
  // index 1.
  TKORTrigger* plain = entity->AddChild<TKORTrigger>();
  id->SetAutonumberTrigger(true);
  auto* autonumber = entity->GetTrigger(1);
  EXPECT_EQ(autonumber->GetAutonumberAttribute(), id);
  EXPECT_EQ(plain->GetAutonumberAttribute(), nullptr);
  EXPECT_EQ(autonumber->GetSequence(), nullptr);
  EXPECT_TRUE(plain->CanDelete());
  try {
    autonumber->CanDelete();
    FAIL() << "the trigger of an autonumber column must stay";
  } catch (const EKORError& error) {
    EXPECT_EQ(error.Message(), QStringLiteral("Unable to delete trigger \"Trg_T2\" because one or more attributes "
                                              "are associated with this trigger."));
  }
}

}  // namespace
