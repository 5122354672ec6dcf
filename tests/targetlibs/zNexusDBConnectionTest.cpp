// The NexusDB drivers against the engine of our own, on real table files in a
// temporary folder: the type codes, the skipped system tables and indexes, the
// key, the V1 differences and the "#" system tables.

#include "enginefixture.h"
#include "zAttribute.h"
#include "zDataDictionary.h"
#include "zEngine.h"
#include "zEngineSql.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zIndex.h"
#include "zNexusDBConnection.h"
#include "zProcedure.h"
#include "zTrigger.h"
#include "zView.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Each test writes table files into the fixture's temporary folder, either as SQL through Run or
// as table structures through TEngineDatabase, and then lets a driver import that folder into an
// empty dictionary. The checks read the dictionary, while the connection keeps the messages and
// the error count of the run. Everything has to be on disk before Import is called, since the
// folder is all that the writing and the reading side share. The first test stands apart: it feeds
// the type and list helpers directly and touches no file.
std::string Joined(const QStringList& lines) { return lines.join(u'\n').toStdString(); }

class NexusDBTest : public EngineFolderTest {
protected:
  // The target name follows from the connection's version, so a test only picks the connection
  // class. This overload hides the one of the base class, which is why the call below names
  // EngineFolderTest: unqualified, it would find only this two-argument method and not compile.
  void Import(TNexusDBConnection& connection, TKORDataDictionary& dictionary) {
    EngineFolderTest::Import(connection, connection.Version() == 2 ? "nexusdb2" : "nexusdb1", dictionary);
  }
};

TEST(NexusDBTypes, TypeTextsByCode) {
  struct Case {
    int code, decimals, units;
    const char* text;
  };
  // Each text starts with a blank, so it can be put straight behind a column name. The size comes
  // from units and the scale from decimals: code 28 with 2 and 10 gives NUMERIC(10, 2). Code 11
  // shows its decimals only when they are not zero, and code 31 gives an empty text.
  const Case cases[] = {{0, 0, 0, " BOOL"},           {8, 0, 0, " INT"},
                        {11, 2, 0, " FLOAT(2)"},      {11, 0, 0, " FLOAT"},
                        {24, 0, 21, " VARCHAR(21)"},  {28, 2, 10, " NUMERIC(10, 2)"},
                        {30, 4, 18, " FMTBCD(18, 4)"}, {31, 0, 0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NexusFieldTypeToSQL(c.code, c.decimals, c.units), QLatin1StringView(c.text));
  }
  // Both the leading blank and the bracketed size go, leaving the bare type name.
  EXPECT_EQ(StripTypeSize(QStringLiteral(" NUMERIC(10, 2)")), u"NUMERIC");
  // NextListItem takes the first item off the list it is given, so the order of the calls below
  // matters. Items come back trimmed, and the gap between two semicolons counts as an empty item.
  // An empty result therefore does not mean the end: only the emptied list does.
  QString list = QStringLiteral(" A ;B;; C");
  EXPECT_EQ(NextListItem(list), u"A");
  EXPECT_EQ(NextListItem(list), u"B");
  EXPECT_EQ(NextListItem(list), u"");
  EXPECT_EQ(NextListItem(list), u"C");
  EXPECT_TRUE(list.isEmpty());
}

TEST_F(NexusDBTest, ColumnsKeysAndIndexesOfV2) {
  const TEngineDialect& v2 = NexusDB2Dialect();
  // The unnamed UNIQUE makes the engine add an index of its own on CODE, which the import has to
  // tell apart from the named one created next.
  Run(v2, "CREATE TABLE \"ORDERS\" (\"ID\" INT NOT NULL, \"CODE\" VARCHAR(20), \"QTY\" NUMERIC(10, 2), "
          "\"PHOTO\" BLOB, \"TAG\" CHAR(3), \"NOTE\" NVARCHAR(30), PRIMARY KEY (\"ID\"), UNIQUE (\"CODE\"))");
  // DESC stands on the first column only, yet the imported index has a single sort option for all
  // its columns, expected below as DESC.
  Run(v2, "CREATE UNIQUE INDEX \"IX_CODE\" ON \"ORDERS\" (\"CODE\" DESC, \"QTY\")");
  // The engine's own tables and a table without a generated key.
  Run(v2, "CREATE TABLE \"$SQLCatalog\" (\"X\" INT)");
  // The lower-case spelling proves that the system prefix is matched without regard to case.
  Run(v2, "CREATE TABLE \"$sqlLower\" (\"X\" INT)");
  Run(v2, "CREATE TABLE \"PLAIN\" (\"A\" INT NOT NULL, \"B\" INT)");
  // An index naming a column the table no longer has.
  TEngineDatabase database(m_dir.path(), v2);
  // The table is read into a local structure, and the changes to it reach the file only with
  // WriteTable. That must happen before the import further down.
  TEngineTable plain = database.ReadTable(QStringLiteral("PLAIN"));
  TEngineIndex ghost;
  ghost.name = QStringLiteral("IX_GHOST");
  // The unknown column comes first, so the import must drop it and still go on to B. The index
  // then survives with one column instead of being lost.
  ghost.fields = {QStringLiteral("GHOST"), QStringLiteral("B")};
  plain.indexes.append(ghost);
  TEngineIndex sql;
  // An index with the system prefix is skipped although its table is an ordinary one and its
  // column A exists.
  sql.name = QStringLiteral("$SQLInternal");
  sql.fields = {QStringLiteral("A")};
  plain.indexes.append(sql);
  plain.fields[0].description = QStringLiteral("the A");
  database.WriteTable(plain);

  TNexusDB2Connection connection;
  TKORDataDictionary dictionary;
  Import(connection, dictionary);
  EXPECT_FALSE(dictionary.FindEntity(QStringLiteral("$SQLCatalog")));
  EXPECT_FALSE(dictionary.FindEntity(QStringLiteral("$sqlLower")));
  TKOREntity* orders = dictionary.FindEntity(QStringLiteral("ORDERS"));
  // The assertion ends the test before a null pointer is used, and the connection's messages show
  // why the table is absent.
  ASSERT_TRUE(orders) << Joined(connection.Lines());

  // A type without a length is expected with the text "0", not with an empty one. Only NUMERIC
  // fills both numbers here: length 10, precision 2.
  ExpectColumns(*orders, {{"ID", "INT", "0", 0, true},
                          {"CODE", "VARCHAR", "20", 0, false},
                          {"QTY", "NUMERIC", "10", 2, false},
                          {"PHOTO", "BLOB", "0", 0, false},
                          {"TAG", "CHAR", "3", 0, false},
                          {"NOTE", "NVARCHAR", "30", 0, false}});
  EXPECT_TRUE(orders->GetAttribute(0)->IsNotNull());
  // A UNIQUE constraint alone must not turn the column into a required one.
  EXPECT_FALSE(orders->GetAttribute(1)->IsNotNull());
  // Only the index of our own: not the sequential one, not the key, not the
  // engine's index of the unnamed UNIQUE constraint.
  ASSERT_EQ(orders->Indexes().Count(), 1);
  const TKORIndex* index = orders->GetIndex(0);
  EXPECT_EQ(index->GetName(), u"IX_CODE");
  EXPECT_EQ(index->IndexType(), u"UNIQUE");
  EXPECT_EQ(index->SortOption(), u"DESC");
  EXPECT_EQ(index->AttributeIDs().GetNamesText(), u"CODE, QTY");

  TKOREntity* plainEntity = dictionary.FindEntity(QStringLiteral("PLAIN"));
  ASSERT_TRUE(plainEntity);
  // Column A is NOT NULL but belongs to no key, so a required column must not be taken for a key.
  EXPECT_FALSE(plainEntity->GetAttribute(0)->IsPrimaryKey());
  EXPECT_EQ(plainEntity->GetAttribute(0)->Description(), u"the A");
  // Of the two indexes appended above only IX_GHOST is left, reduced to B.
  ASSERT_EQ(plainEntity->Indexes().Count(), 1);
  EXPECT_EQ(plainEntity->GetIndex(0)->AttributeIDs().GetNamesText(), u"B");
}

TEST_F(NexusDBTest, AFieldOfTwentyOneUnitsIsAVarcharOfTwenty) {
  TEngineDatabase database(m_dir.path(), NexusDB2Dialect());
  TEngineTable table;
  table.name = QStringLiteral("T");
  TEngineField field;
  field.name = QStringLiteral("S");
  // Code 24 is the VARCHAR of the type table. NexusFieldTypeToSQL turns 21 units into VARCHAR(21),
  // but the import has to report 20, so the one unit is taken off outside that function. Setting
  // the field directly fixes the stored units at 21 without going through an SQL type.
  field.typeCode = 24;
  field.units = 21;
  table.fields.append(field);
  database.CreateTable(table);
  TNexusDB2Connection connection;
  TKORDataDictionary dictionary;
  Import(connection, dictionary);
  ASSERT_TRUE(dictionary.FindEntity(QStringLiteral("T")));
  EXPECT_EQ(dictionary.FindEntity(QStringLiteral("T"))->GetAttribute(0)->GetDataType().Length(), u"20");
}

TEST_F(NexusDBTest, SystemTablesOfV2) {
  const TEngineDialect& v2 = NexusDB2Dialect();
  Run(v2, "CREATE TABLE T (ID INT)");
  TEngineDatabase database(m_dir.path(), v2);
  // The blanks around the name must be trimmed, and the lower-case target "t" must still find
  // table T.
  database.AddSystemRow(QStringLiteral("#triggers"), {{QStringLiteral("TRIGGER_NAME"), QStringLiteral(" TR_T ")},
                                                      {QStringLiteral("TRIGGER_TARGET"), QStringLiteral("t")},
                                                      {QStringLiteral("TRIGGER_SOURCE"), QStringLiteral("BEGIN END")},
                                                      {QStringLiteral("TRIGGER_DESCRIPTION"), QStringLiteral("d")}});
  // This row has neither source nor description, and its target does not exist.
  database.AddSystemRow(QStringLiteral("#triggers"), {{QStringLiteral("TRIGGER_NAME"), QStringLiteral("TR_GONE")},
                                                      {QStringLiteral("TRIGGER_TARGET"), QStringLiteral("GONE")}});
  // The qualifier before the dot is dropped: app.V_T is looked up as V_T below.
  database.AddSystemRow(QStringLiteral("#views"), {{QStringLiteral("VIEW_NAME"), QStringLiteral("app.V_T")},
                                                   {QStringLiteral("VIEW_SOURCE"), QStringLiteral("SELECT * FROM T")}});
  database.AddSystemRow(QStringLiteral("#procedures"), {{QStringLiteral("PROCEDURE_NAME"), QStringLiteral("P1")},
                                                        {QStringLiteral("PROCEDURE_SOURCE"), QStringLiteral("BEGIN END")}});
  TNexusDB2Connection connection;
  TKORDataDictionary dictionary;
  Import(connection, dictionary);
  TKOREntity* table = dictionary.FindEntity(QStringLiteral("T"));
  ASSERT_TRUE(table);
  ASSERT_EQ(table->Triggers().Count(), 1);
  EXPECT_EQ(table->GetTrigger(0)->GetName(), u"TR_T");
  EXPECT_EQ(table->GetTrigger(0)->GetCode(), u"BEGIN END");
  // The trigger of a table that is not there goes without a word.
  EXPECT_FALSE(connection.Lines().join(u'\n').contains(QStringLiteral("TR_GONE"))) << Joined(connection.Lines());
  ASSERT_TRUE(dictionary.FindView(QStringLiteral("V_T")));
  EXPECT_EQ(dictionary.FindView(QStringLiteral("V_T"))->GetCode(), u"SELECT * FROM T");
  EXPECT_TRUE(dictionary.FindProcedure(QStringLiteral("P1")));
  // The orphaned trigger must not count as an error either.
  EXPECT_EQ(connection.ErrorCount(), 0) << Joined(connection.Lines());
}

TEST_F(NexusDBTest, V1KeepsEveryTableAndNamesTypesAsItsEngine) {
  const TEngineDialect& v1 = NexusDB1Dialect();
  // The table has the prefix that makes the V2 driver skip a table, and its columns use type names
  // of V1 such as Int32 and NullString.
  Run(v1, "CREATE TABLE \"$SQLKept\" (\"ID\" Int32 NOT NULL, \"S\" NullString(20), \"M\" BLOB Memo, PRIMARY KEY (\"ID\"))");
  TNexusDB1Connection connection;
  TKORDataDictionary dictionary;
  Import(connection, dictionary);
  TKOREntity* table = dictionary.FindEntity(QStringLiteral("$SQLKept"));
  ASSERT_TRUE(table) << Joined(connection.Lines());
  ASSERT_EQ(table->Attributes().Count(), 3);
  EXPECT_TRUE(table->GetAttribute(0)->IsPrimaryKey());
  EXPECT_EQ(table->GetAttribute(1)->GetDataType().Length(), u"20");
  // The primary key shows on the attribute only and must not appear a second time as an index.
  EXPECT_EQ(table->Indexes().Count(), 0);
  QList<TKORView*> views;
  dictionary.GetViews(views);
  EXPECT_TRUE(views.isEmpty());
}

TEST_F(NexusDBTest, AMissingFolderIsAFailedConnectionAndAFileOfAnotherEngineIsRefused) {
  TNexusDB2Connection connection;
  // The folder is never created, so Connect itself has to throw instead of opening an empty
  // database.
  connection.Params().StoreValue(QStringLiteral("DATABASEDIRECTORY"), m_dir.filePath(QStringLiteral("none")));
  EXPECT_THROW(connection.Connect(), EDatabaseError);

  // A file that is no table of this engine (a real engine's table file).
  QFile file(m_dir.filePath(QStringLiteral("REAL.nx1")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The file has the extension of a table, but its 4096 equal bytes are no table of this engine.
  file.write(QByteArray(4096, '\x7f'));
  // QFile buffers its writes, so the file is closed before the driver reads it.
  file.close();
  TNexusDB2Connection reader;
  TKORDataDictionary dictionary;
  Import(reader, dictionary);
  // The unreadable file does not end the import with an exception: it is counted as one error and
  // reported in the lines.
  EXPECT_EQ(reader.ErrorCount(), 1);
  EXPECT_TRUE(reader.Lines().join(u'\n').contains(QStringLiteral("the files of the real engine cannot be read")))
      << Joined(reader.Lines());
}

TEST_F(NexusDBTest, TheEngineRefusesWhatItCannotDo) {
  const TEngineDialect& v2 = NexusDB2Dialect();
  // T has to exist first: the duplicate CREATE, the unknown index column, the NULL value and the
  // UPDATE are all tried on it.
  Run(v2, "CREATE TABLE T (ID INT NOT NULL)");
  const char* refused[] = {
      "CREATE TABLE T (ID INT)",                 // exists
      "CREATE TABLE U (ID NOSUCHTYPE)",          // unknown type
      "CREATE TABLE \"../U\" (ID INT)",           // a name outside the folder
      "CREATE INDEX IX ON T (GHOST)",             // unknown column
      "INSERT INTO T (ID) VALUES (NULL)",         // required
      "UPDATE T SET ID = 1",                      // not supported
      "CREATE TABLE 'open (ID INT)",              // unclosed quote
  };
  for (const char* statement : refused) {
    SCOPED_TRACE(statement);
    EXPECT_THROW(Run(v2, statement), EDatabaseError);
  }
  // Without a column list the values go to the columns in table order.
  Run(v2, "INSERT INTO T VALUES (1)");
  TEngineDatabase database(m_dir.path(), v2);
  TEngineSql sql(database);
  // The parameter is set as "id" and used as :ID, so parameter names match regardless of case.
  sql.SetParam(QStringLiteral("id"), 2);
  sql.Execute(QStringLiteral("INSERT INTO T (ID) VALUES (:ID)"));
  sql.Execute(QStringLiteral("SELECT COUNT(*) FROM T"));
  ASSERT_EQ(sql.ResultRows().size(), 1);
  // The two rows are the values 1 and 2. A count of 3 would mean that the refused NULL row had
  // been stored after all.
  EXPECT_EQ(sql.ResultRows().first().first().toInt(), 2);
}

}  // namespace
