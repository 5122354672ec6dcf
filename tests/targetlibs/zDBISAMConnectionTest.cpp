// The DBISAM drivers against the engine of our own, on real table files in a
// temporary folder: type names, DECIMAL digits and scale, the key from a first
// primary index, index options and the table of an INSERT.

#include "enginefixture.h"
#include "zAttribute.h"
#include "zDBISAMConnection.h"
#include "zDataDictionary.h"
#include "zEngine.h"
#include "zEngineSql.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zIndex.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

std::string Joined(const QStringList& lines) { return lines.join(u'\n').toStdString(); }

// InsertTargetTable must return the bare table name, whatever the keyword case, spacing or quoting
// of the statement.
TEST(DBISAMInsertTargetTable, TheTableOfAnInsert) {
  struct Case {
    const char* statement;
    const char* table;
  };
  // A statement that is no INSERT gives an empty name. Quotes and brackets are stripped and a
  // doubled quote inside a quoted name becomes one, so "My ""Table""" comes back as My "Table".
  const Case cases[] = {
      {"SELECT * FROM T", ""},
      {"INSERT INTO T(A) VALUES (1)", "T"},
      {"insert into T (A) values (1)", "T"},
      {"INSERT INTO T SELECT * FROM U", "T"},
      {"INSERT INTO T VALUES (1)", "T"},
      {"INSERT INTO   T\r\nVALUES (1)", "T"},
      {"INSERT INTO \"My \"\"Table\"\"\" (A) VALUES (1)", "My \"Table\""},
      {"INSERT INTO [Old Orders] VALUES (1)", "Old Orders"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    EXPECT_EQ(InsertTargetTable(QLatin1StringView(c.statement)), QLatin1StringView(c.table));
  }
}

TEST(DBISAMTypes, NamesByFieldType) {
  EXPECT_EQ(DBISAMFieldTypeName(7), u"MONEY");
  EXPECT_EQ(DBISAMFieldTypeName(23), u"CHAR");
  EXPECT_EQ(DBISAMFieldTypeName(11), u"TIMESTAMP");
  EXPECT_EQ(DBISAMFieldTypeName(99), u"VARCHAR");
}

// Run and Import hide the base overloads of the same names, so the calls to those must be
// qualified; unqualified, lookup would stop at this class and not find them.
class DBISAMTest : public EngineFolderTest {
protected:
  // Tables are written in the version 4 dialect, whichever driver reads them afterwards.
  void Run(const char* statement) { EngineFolderTest::Run(DBISAM4Dialect(), statement); }
  void Import(TDBISAMConnection& connection, TKORDataDictionary& dictionary) {
    // The target must match the driver, as the base stores it both as the connection's DBID and as
    // the dictionary's target before connecting.
    EngineFolderTest::Import(connection, connection.Version() == 4 ? "dbisam4" : "dbisam3", dictionary);
  }
};

TEST_F(DBISAMTest, ColumnsKeyAndIndexes) {
  Run("CREATE TABLE \"ITEMS\" (\"ID\" AUTOINC NOT NULL, \"PRICE\" MONEY, \"QTY\" DECIMAL(10, 2), \"CODE\" CHAR(4), "
      "\"NAME\" VARCHAR(40), \"WHEN\" TIMESTAMP, PRIMARY KEY (\"ID\"))");
  Run("CREATE UNIQUE NOCASE INDEX \"IX_NAME\" ON \"ITEMS\" (\"NAME\" DESC)");
  // Without a first primary index there is no key, and every index counts.
  Run("CREATE TABLE \"LOOSE\" (\"A\" INTEGER, \"B\" INTEGER)");
  Run("CREATE INDEX \"IX_A\" ON \"LOOSE\" (\"A\")");
  Run("CREATE INDEX \"IX_B\" ON \"LOOSE\" (\"B\")");

  TDBISAM4Connection connection;
  TKORDataDictionary dictionary;
  Import(connection, dictionary);
  EXPECT_EQ(connection.ErrorCount(), 0) << Joined(connection.Lines());
  TKOREntity* items = dictionary.FindEntity(QStringLiteral("ITEMS"));
  ASSERT_TRUE(items) << Joined(connection.Lines());
  // Lengths compare as text, and a type without one reports "0". For DECIMAL(10, 2) the length is
  // the 10 digits and the precision the scale 2; the -1 leaves precision unchecked for the others.
  ExpectColumns(*items, {{"ID", "AUTOINC", "0", -1, true},
                         {"PRICE", "MONEY", "0", -1, false},
                         {"QTY", "DECIMAL", "10", 2, false},
                         {"CODE", "CHAR", "4", -1, false},
                         {"NAME", "VARCHAR", "40", -1, false},
                         {"WHEN", "TIMESTAMP", "0", -1, false}});
  // The primary key shows up as the key flag on ID and not as an index, so only IX_NAME is
  // counted. The assertion stops the test before GetIndex(0) could be reached with no index.
  ASSERT_EQ(items->Indexes().Count(), 1);
  const TKORIndex* index = items->GetIndex(0);
  EXPECT_EQ(index->IndexType(), u"UNIQUE");
  EXPECT_EQ(index->SortOption(), u"DESC");
  EXPECT_EQ(index->CaseOption(), u"NOCASE");

  TKOREntity* loose = dictionary.FindEntity(QStringLiteral("LOOSE"));
  ASSERT_TRUE(loose);
  // IX_A comes first but is not a primary index, so its column A must not be taken for a key.
  EXPECT_FALSE(loose->GetAttribute(0)->IsPrimaryKey());
  EXPECT_EQ(loose->Indexes().Count(), 2);
}

TEST_F(DBISAMTest, InsertParametersTakeTheColumnsTypes) {
  Run("CREATE TABLE T (ID INTEGER NOT NULL, NAME VARCHAR(10))");
  TDBISAM4Connection connection;
  connection.Params().StoreValue(QStringLiteral("DatabaseDirectory"), m_dir.path());
  TDBQuery& query = *connection.Query();
  *query.GetSQL() = QStringList{QStringLiteral("INSERT INTO T VALUES (:ID, :NAME)")};
  // Both values go in as text, so a typed value later can only come from PrepareParams.
  query.SetParamValue(QStringLiteral("ID"), QStringLiteral("7"));
  query.SetParamValue(QStringLiteral("NAME"), QStringLiteral("seven"));
  query.PrepareParams();
  // Column ID of T is INTEGER, so the text "7" must now be held as a 64-bit integer.
  EXPECT_EQ(query.GetParamValue(QStringLiteral("ID")).typeId(), QMetaType::LongLong);
  query.ExecQuery();
  // A second database object on the same folder shows that the row reached the table files.
  TEngineDatabase database(m_dir.path(), DBISAM4Dialect());
  const QList<QVariantList> rows = database.Rows(QStringLiteral("T"));
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows.first().at(0).toLongLong(), 7);
  EXPECT_EQ(rows.first().at(1).toString(), u"seven");
}

TEST_F(DBISAMTest, AMissingFolderIsAFailedConnection) {
  TDBISAM3Connection connection;
  // filePath only builds the name and creates nothing, so the folder does not exist when Connect
  // runs.
  connection.Params().StoreValue(QStringLiteral("DatabaseDirectory"), m_dir.filePath(QStringLiteral("none")));
  EXPECT_THROW(connection.Connect(), EDatabaseError);
}

}  // namespace
