// Real structure dumps read whole: a schema is created on a scratch database of
// the MariaDB and of the Firebird test server, dumped by the servers' own tools
// (mysqldump --no-data, isql-fb -x) and the dump imported through the SQL file
// route of the importer.

#include "fixturetarget.h"
#include "scratchdatabase.h"
#include "serverclients.h"
#include "testsupport.h"
#include "zAttribute.h"
#include "zConstraint.h"
#include "zDataDictionary.h"
#include "zDataType.h"
#include "zDomain.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zImporter.h"
#include "zIndex.h"
#include "zProcedure.h"
#include "zRelationship.h"
#include "zSequence.h"
#include "zTrigger.h"
#include "zView.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

using namespace TestSupport;

namespace {

// Turns a dump into a dictionary and a log that the checks can read. Both tests take the same
// path: a client program runs the schema script, a dump program returns text, ImportDump passes
// that text to the importer through a temporary file, and a TImport holds the outcome. The checks
// then go from the error lines to the objects and on to their details. The scripts hold forms that
// are easy to misread, such as semicolons inside bodies, quotes inside literals and a foreign key
// to a later table.
std::string Joined(const QStringList& lines) { return lines.join(u'\n').toStdString(); }

// Keeps the dictionary and the log together, so the objects the checks point to stay alive until
// the end of the test, long after the importer is gone.
struct TImport {
  TKORDataDictionary dictionary;
  QStringList log;

  // Gives nullptr for an unknown table, and also when the lookup yields nothing or an object that
  // is not a TKORAttribute, because dynamic_cast turns both into null.
  TKORAttribute* Column(const QString& table, const QString& column) const {
    TKOREntity* entity = dictionary.FindEntity(table);
    return entity ? dynamic_cast<TKORAttribute*>(entity->Attributes().FindByName(column)) : nullptr;
  }
  // Picks lines by their exact prefix, so other messages in the log do not fail a test; an empty
  // list means that no error was logged.
  QStringList Errors() const {
    QStringList errors;
    for (const QString& line : log)
      if (line.startsWith(QLatin1StringView("Error : "))) errors.append(line);
    return errors;
  }
};

// Fills a result the caller owns. The directory and the importer live for this call alone: the
// file has to be written before Import runs, and it is deleted with its directory on return.
void ImportDump(const QByteArray& dump, TImport& result) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("dump.sql"));
  WriteBytes(file, dump);
  TKORImporter importer;
  importer.SetDBID(QLatin1StringView(TFixtureTarget::kId));
  importer.SetSQLFileName(file);
  importer.Import(result.dictionary);
  // Taken after Import, when the messages are there, and stored in the result because the importer
  // ends with this function.
  result.log = importer.Log();
}

TEST(SQLDumpTest, MariaDBDumpImportsWhole) {
  const std::optional<TServerAccess> server = ServerAccess(TServerKind::MariaDB);
  // GTEST_SKIP leaves the test body, so server holds a value wherever it is dereferenced below.
  if (!server) GTEST_SKIP() << SkipHint(TServerKind::MariaDB);
  TFixtureTarget target;
  TScratchDatabase scratch(TServerKind::MariaDB, *server);
  const TServerAccess& access = scratch.Access();
  const QProcessEnvironment environment = ClientEnvironment(TServerKind::MariaDB, access);
  const QStringList connection = MariaDBArguments(access);

  // The child comes first in the dump (tables in name order): its foreign key
  // names a table defined later.
  RunProgram(QStringLiteral("mariadb"), connection + QStringList{access.database},
      "CREATE TABLE b_parent (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,\n"
      "  name VARCHAR(40) NOT NULL DEFAULT 'it''s' COMMENT 'the name', price DECIMAL(10,2) DEFAULT 0.00,\n"
      "  kind ENUM('a','b') DEFAULT 'a', created TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,\n"
      "  UNIQUE KEY u_name (name)) ENGINE=InnoDB COMMENT='parents';\n"
      "CREATE TABLE a_child (id INT NOT NULL, parent_id INT NOT NULL, qty INT CHECK (qty > 0), note TEXT,\n"
      "  PRIMARY KEY (id), KEY ix_parent (parent_id),\n"
      "  CONSTRAINT fk_child_parent FOREIGN KEY (parent_id) REFERENCES b_parent (id) ON DELETE CASCADE);\n"
      "CREATE VIEW v_parent AS SELECT id, name FROM b_parent;\n"
      "DELIMITER //\n"
      "CREATE TRIGGER t_child BEFORE INSERT ON a_child FOR EACH ROW\n"
      "BEGIN IF NEW.qty IS NULL THEN SET NEW.qty = 1; END IF; END//\n"
      "DELIMITER ;\n",
      environment);
  // The empty braces stand where the call above passed its SQL script: mysqldump takes its whole
  // task from the arguments.
  const QByteArray dump = RunProgram(QStringLiteral("mysqldump"),
                              QStringList{QStringLiteral("--no-data")} + connection + QStringList{access.database}, {},
                              environment);

  TImport in;
  ImportDump(dump, in);
  // An EXPECT, so the checks below still run and show what is missing; the full log is printed for
  // context.
  EXPECT_TRUE(in.Errors().isEmpty()) << Joined(in.log);
  ASSERT_TRUE(in.dictionary.FindEntity(QStringLiteral("a_child"))) << Joined(in.log);
  ASSERT_TRUE(in.dictionary.FindEntity(QStringLiteral("b_parent")));
  // mysqldump writes a provisional object for a view before its real definition. Were that taken
  // for a table, the count would be 3.
  EXPECT_EQ(in.dictionary.CountOfClass<TKOREntity>(), 2);

  TKORAttribute* id = in.Column(QStringLiteral("b_parent"), QStringLiteral("id"));
  EXPECT_TRUE(id->IsPrimaryKey());
  EXPECT_TRUE(id->GetDataType().AutoNumber());
  EXPECT_EQ(id->GetDataType().ListName(), u"INTEGER");
  TKORAttribute* name = in.Column(QStringLiteral("b_parent"), QStringLiteral("name"));
  // The default stays an SQL literal, with its outer quotes and the doubled inner one; it is not
  // reduced to it's.
  EXPECT_EQ(name->GetDefaultValue(), u"'it''s'");
  EXPECT_EQ(name->Description(), u"the name");
  EXPECT_TRUE(name->IsNotNull());
  // Precision() is the number of decimals: DECIMAL(10,2) gives 2, not 10.
  EXPECT_EQ(in.Column(QStringLiteral("b_parent"), QStringLiteral("price"))->GetDataType().Precision(), 2);
  EXPECT_EQ(in.Column(QStringLiteral("b_parent"), QStringLiteral("kind"))->GetDataType().Items(), u"'a','b'");
  // The server rewrites CURRENT_TIMESTAMP as a function call. The expected value has square
  // brackets around this expression, while the literal default of name has none.
  EXPECT_EQ(in.Column(QStringLiteral("b_parent"), QStringLiteral("created"))->GetDefaultValue(),
            u"[current_timestamp()]");
  // The script says qty > 0; the backquotes come from the server's own spelling, and the
  // parentheses of CHECK are not part of the stored rule.
  EXPECT_EQ(in.Column(QStringLiteral("a_child"), QStringLiteral("qty"))->GetCheckConstraint(), u"`qty` > 0");
  EXPECT_TRUE(in.dictionary.FindEntity(QStringLiteral("b_parent"))->TableOptions().contains(QStringLiteral("ENGINE=InnoDB")));

  QList<TKORRelationship*> relationships;
  in.dictionary.GetObjectsOfClass(relationships);
  // ASSERT, because first() needs a non-empty list. The one relationship also shows that the key
  // was resolved although b_parent follows a_child in the dump.
  ASSERT_EQ(relationships.size(), 1);
  EXPECT_EQ(relationships.first()->GetParentEntity()->GetName(), u"b_parent");
  EXPECT_EQ(relationships.first()->GetChildEntity()->GetName(), u"a_child");
  EXPECT_EQ(relationships.first()->DeleteRule(), TKORReferentialAction::Cascade);
  EXPECT_EQ(relationships.first()->GetForeignKeyNames(), u"parent_id");

  TKOREntity* child = in.dictionary.FindEntity(QStringLiteral("a_child"));
  // The primary key is not counted among the indexes, so ix_parent stands alone here, as u_name
  // does for the parent.
  ASSERT_EQ(child->Indexes().Count(), 1);
  EXPECT_EQ(child->GetIndex(0)->NameTemplate(), u"ix_parent");
  TKOREntity* parent = in.dictionary.FindEntity(QStringLiteral("b_parent"));
  ASSERT_EQ(parent->Indexes().Count(), 1);
  EXPECT_EQ(parent->GetIndex(0)->IndexType(), u"UNIQUE");

  ASSERT_EQ(child->Triggers().Count(), 1);
  auto* trigger = static_cast<TKORTrigger*>(child->Triggers().GetItem(0));
  EXPECT_EQ(trigger->GetName(), u"t_child");
  // The searched text spans two semicolons, so a body cut at the first one would fail.
  EXPECT_TRUE(trigger->Code().contains(QStringLiteral("SET NEW.qty = 1; END IF; END"))) << trigger->Code().toStdString();
  TKORView* view = in.dictionary.FindView(QStringLiteral("v_parent"));
  ASSERT_TRUE(view);
  EXPECT_EQ(in.dictionary.CountOfClass<TKORView>(), 1);
  // Lower case and backquotes are the server's spelling of the SELECT; finding them shows the code
  // is from the real definition, not the provisional one.
  EXPECT_TRUE(view->Code().contains(QStringLiteral("from `b_parent`"))) << view->Code().toStdString();
}

TEST(SQLDumpTest, FirebirdExtractImportsWhole) {
  const std::optional<TServerAccess> server = ServerAccess(TServerKind::Firebird);
  if (!server) GTEST_SKIP() << SkipHint(TServerKind::Firebird);
  TFixtureTarget target;
  TScratchDatabase scratch(TServerKind::Firebird, *server);
  const TServerAccess& access = scratch.Access();
  const QProcessEnvironment environment = ClientEnvironment(TServerKind::Firebird, access);
  const QString url = FirebirdUrl(access);

  // SET TERM makes ^ the terminator, so that the semicolons in the trigger and procedure bodies do
  // not end their statements.
  RunProgram(QStringLiteral("isql-fb"), QStringList{QStringLiteral("-q"), url},
      "CREATE DOMAIN D_AMOUNT AS NUMERIC(12,2) DEFAULT 0 CHECK (VALUE >= 0);\n"
      "CREATE SEQUENCE G_ORDERS;\n"
      "CREATE TABLE ORDERS (ID INTEGER NOT NULL, AMOUNT D_AMOUNT, NOTE VARCHAR(40) DEFAULT 'x',\n"
      "  CONSTRAINT PK_ORDERS PRIMARY KEY (ID));\n"
      "CREATE TABLE LINES (ORDER_ID INTEGER NOT NULL, POS INTEGER NOT NULL, QTY INTEGER CHECK (QTY > 0),\n"
      "  PRIMARY KEY (ORDER_ID, POS),\n"
      "  CONSTRAINT FK_LINES FOREIGN KEY (ORDER_ID) REFERENCES ORDERS (ID) ON DELETE CASCADE);\n"
      "CREATE INDEX IX_NOTE ON ORDERS (NOTE);\n"
      "CREATE VIEW V_ORDERS AS SELECT ID, NOTE FROM ORDERS;\n"
      "COMMENT ON TABLE ORDERS IS 'All orders';\n"
      "COMMENT ON COLUMN ORDERS.NOTE IS 'Free text';\n"
      "SET TERM ^ ;\n"
      "CREATE TRIGGER T_ORDERS FOR ORDERS ACTIVE BEFORE INSERT POSITION 0 AS\n"
      "BEGIN\n"
      "  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(G_ORDERS, 1);\n"
      "END^\n"
      "CREATE PROCEDURE P_COUNT RETURNS (N INTEGER) AS\n"
      "BEGIN\n"
      "  SELECT COUNT(*) FROM ORDERS INTO :N;\n"
      "  IF (N > 0) THEN BEGIN N = N + 1; END\n"
      "  SUSPEND;\n"
      "END^\n"
      "SET TERM ; ^\n"
      "COMMIT;\n",
      environment);
  const QByteArray dump = RunProgram(QStringLiteral("isql-fb"), QStringList{QStringLiteral("-x"), url}, {}, environment);

  TImport in;
  ImportDump(dump, in);
  EXPECT_TRUE(in.Errors().isEmpty()) << Joined(in.log);
  TKOREntity* orders = in.dictionary.FindEntity(QStringLiteral("ORDERS"));
  TKOREntity* lines = in.dictionary.FindEntity(QStringLiteral("LINES"));
  // Both pointers are dereferenced or compared below, so the test stops here if either is null and
  // prints the dump beside the log.
  ASSERT_TRUE(orders && lines) << dump.toStdString() << Joined(in.log);
  EXPECT_EQ(in.dictionary.CountOfClass<TKOREntity>(), 2);

  TKORDomain* amount = in.dictionary.FindDomain(QStringLiteral("D_AMOUNT"));
  ASSERT_TRUE(amount);
  EXPECT_EQ(amount->DataType().Precision(), 2);
  EXPECT_EQ(amount->GetCheckConstraint(), u"VALUE >= 0");
  // The column refers to its domain by ID, so the link itself is checked, not just an equal type.
  EXPECT_EQ(in.Column(QStringLiteral("ORDERS"), QStringLiteral("AMOUNT"))->GetDomainID(), amount->ID());
  EXPECT_TRUE(in.dictionary.FindSequence(QStringLiteral("G_ORDERS")));
  EXPECT_TRUE(in.Column(QStringLiteral("ORDERS"), QStringLiteral("ID"))->IsPrimaryKey());
  EXPECT_EQ(orders->PKConstraint().NameTemplate(), u"PK_ORDERS");
  EXPECT_EQ(in.Column(QStringLiteral("ORDERS"), QStringLiteral("NOTE"))->GetDefaultValue(), u"'x'");
  EXPECT_EQ(in.Column(QStringLiteral("ORDERS"), QStringLiteral("NOTE"))->Description(), u"Free text");
  EXPECT_EQ(orders->Description(), u"All orders");
  // POS is the second column of an unnamed key declared at table level, so the whole column list
  // must have been read.
  EXPECT_TRUE(in.Column(QStringLiteral("LINES"), QStringLiteral("POS"))->IsPrimaryKey());

  QList<TKORRelationship*> relationships;
  in.dictionary.GetObjectsOfClass(relationships);
  ASSERT_EQ(relationships.size(), 1);
  // Compares pointers: the parent must be the very entity found by name, not another one called
  // ORDERS.
  EXPECT_EQ(relationships.first()->GetParentEntity(), orders);
  EXPECT_EQ(relationships.first()->DeleteRule(), TKORReferentialAction::Cascade);
  EXPECT_EQ(relationships.first()->FKConstraint().NameTemplate(), u"FK_LINES");

  // Searches by name instead of checking a count or a position, so further indexes on ORDERS would
  // not matter.
  bool noteIndexed = false;
  for (TKORNamedObject* object : orders->Indexes())
    noteIndexed = noteIndexed || object->NameTemplate() == u"IX_NOTE";
  EXPECT_TRUE(noteIndexed);
  EXPECT_TRUE(in.dictionary.FindView(QStringLiteral("V_ORDERS")));
  ASSERT_EQ(orders->Triggers().Count(), 1);
  EXPECT_TRUE(static_cast<TKORTrigger*>(orders->Triggers().GetItem(0))->Code().contains(QStringLiteral("GEN_ID")));
  TKORProcedure* count = in.dictionary.FindProcedure(QStringLiteral("P_COUNT"));
  ASSERT_TRUE(count) << Joined(in.log);
  // isql -x writes a procedure twice, first with a stub body and later as ALTER PROCEDURE with the
  // real one; both must end up in one object.
  EXPECT_EQ(in.dictionary.CountOfClass<TKORProcedure>(), 1);
  // The stored code begins with CREATE and has %procname% in place of P_COUNT, while the next
  // check finds a statement from the real body.
  EXPECT_TRUE(count->Code().startsWith(QStringLiteral("CREATE PROCEDURE %procname%"))) << count->Code().toStdString();
  EXPECT_TRUE(count->Code().contains(QStringLiteral("SELECT COUNT(*) FROM ORDERS INTO :N;")));
}

}  // namespace
