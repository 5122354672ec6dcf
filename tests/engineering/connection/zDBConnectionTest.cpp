/*
 * Tests the database connection and query classes, partly against a real SQLite file and partly
 * without a database. The fixture connects to a file in a temporary folder and fills one table, so
 * each fixture test starts from the same three rows. Statements go through the connection, while
 * results are read from its one query object, which later statements reuse. Query behaviour that
 * depends on field names alone runs on a hand-made dataset instead. The tests after the fixture's
 * cover loading a definition, refusal of SQL without a query, the object event, and the choice of
 * connection class by driver name.
 */
#include "fixturetarget.h"
#include "testsupport.h"
#include "zConnectionClasses.h"
#include "zDatabaseSettings.h"
#include "zExceptions.h"
#include "zSettingsList.h"
#include "zSqlConnection.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// A connection through Qt's SQLite driver on a file of a temporary folder,
// with the fixture target's definition (identifiers in double quotes).
class DBConnectionTest : public ::testing::Test {
protected:
  // The definition and the file name must be set before Connect, which opens the file. Row 3 has a
  // NULL name and no row has DATA, and later tests count on both.
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_connection.SetDBID(QLatin1StringView(TestSupport::TFixtureTarget::kId));
    m_connection.Params().StoreValue(QStringLiteral("DatabaseName"), m_dir.filePath(QStringLiteral("test.db")));
    m_connection.Connect();
    m_connection.ExecSQL(QStringLiteral("CREATE TABLE ORDERS (ID INTEGER, NAME VARCHAR(20), DATA BLOB)"));
    m_connection.ExecSQL(QStringLiteral("INSERT INTO ORDERS (ID, NAME) VALUES (1, 'one'), (2, 'O''Brien'), (3, NULL)"));
  }

  // Members are destroyed in reverse order, so the connection goes before the folder that holds
  // its file, and the target goes last. Keep this order when adding members.
  TestSupport::TFixtureTarget m_target;
  QTemporaryDir m_dir;
  TDBSqlConnection m_connection{QStringLiteral("QSQLITE")};
};

TEST_F(DBConnectionTest, OpensAndWalksAResult) {
  m_connection.OpenSQL(QStringLiteral("SELECT ID, NAME FROM ORDERS ORDER BY ID"));
  // The reference stays in use across the later OpenSQL calls, so this test also relies on the
  // connection keeping the same query object.
  TDBQuery& query = *m_connection.Query();
  QStringList rows;
  for (; !query.Eof(); query.Next())
    rows.append(query.Fields().at(0).AsString() + u'=' + query.FieldByName(QStringLiteral("NAME"))->AsString());
  // A NULL reads as empty text here, giving "3="; only IsNull, checked further down, tells it from
  // an empty string.
  EXPECT_EQ(rows, (QStringList{"1=one", "2=O'Brien", "3="}));
  query.First();
  EXPECT_FALSE(query.Eof());
  EXPECT_EQ(query.FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
  query.Close();
  EXPECT_TRUE(query.Eof());
  EXPECT_TRUE(query.Fields().isEmpty());

  m_connection.OpenSQL(QStringLiteral("SELECT NAME FROM ORDERS WHERE ID = 3"));
  EXPECT_TRUE(query.FieldByName(QStringLiteral("NAME"))->IsNull());
  // A result without rows still describes its columns: Eof is true at once, yet ID, NAME and DATA
  // are there.
  m_connection.OpenSQL(QStringLiteral("SELECT * FROM ORDERS WHERE ID > 5"));
  EXPECT_TRUE(query.Eof());
  EXPECT_EQ(query.Fields().size(), 3);
}

// A dataset of one row with the given field names.
class TFixedDataSet : public TDBDataSet {
public:
  // Each column holds its own index as its value, so AsInteger on a found field tells which column
  // the lookup chose.
  explicit TFixedDataSet(const QStringList& names) {
    SetFieldNames(names);
    for (int i = 0; i < names.size(); ++i) SetRowValue(i, i);
  }
  void Open() override {}
  void Close() override {}
  bool Active() const override { return true; }
  void First() override {}
  void Next() override {}
  bool Eof() const override { return false; }
};

// Hands the query a ready dataset, so field lookup can be tested with names that no table has to
// supply and without running SQL.
class TFixedQuery : public TDBQuery {
public:
  TFixedQuery(TDBConnection* connection, const QStringList& names) : TDBQuery(connection) {
    SetDataSet(std::make_unique<TFixedDataSet>(names));
  }
};

// Brackets here are the double quotes of the fixture target. Columns 0 and 2 differ only by them:
// asking for Q tries "Q" in quotes first and gets 0, not 2.
TEST_F(DBConnectionTest, FieldByNameTriesTheBracketedNameFirst) {
  const TFixedQuery query(&m_connection, {"\"Q\"", "NAME", "Q"});
  EXPECT_EQ(query.FieldByName(QStringLiteral("Q"))->AsInteger(), 0);  // the bracketed name wins
  EXPECT_EQ(query.FieldByName(QStringLiteral("\"Q\""))->AsInteger(), 0);
  // NAME is held without brackets only: the second try finds it.
  EXPECT_EQ(query.FieldByName(QStringLiteral("\"NAME\""))->AsInteger(), 1);
  EXPECT_EQ(query.FieldByName(QStringLiteral("name"))->AsInteger(), 1);
  // An unknown name gives a null pointer and no exception, so callers must check the result before
  // using it.
  EXPECT_EQ(query.FieldByName(QStringLiteral("MISSING")), nullptr);
  EXPECT_EQ(TDBQuery(nullptr).FieldByName(QStringLiteral("NAME")), nullptr);  // no dataset
}

TEST_F(DBConnectionTest, CountsAndEmptiesTablesOfAnyName) {
  EXPECT_EQ(m_connection.RecordCount(QStringLiteral("ORDERS")), 3);
  // A quote in a table name stays inside the identifier.
  m_connection.ExecSQL(QStringLiteral("CREATE TABLE \"we\"\"ird\" (A INTEGER)"));
  m_connection.ExecSQL(QStringLiteral("INSERT INTO \"we\"\"ird\" VALUES (1)"));
  // The name is passed raw, with a single quote mark inside; the connection has to double it and
  // add the outer quotes, as the CREATE TABLE above does by hand.
  EXPECT_EQ(m_connection.RecordCount(QStringLiteral("we\"ird")), 1);
  m_connection.EmptyTable(QStringLiteral("we\"ird"));
  EXPECT_EQ(m_connection.RecordCount(QStringLiteral("we\"ird")), 0);
  EXPECT_EQ(m_connection.RecordCount(QStringLiteral("ORDERS")), 3);
  EXPECT_THROW(m_connection.RecordCount(QStringLiteral("NO_SUCH_TABLE")), EDatabaseError);
}

TEST_F(DBConnectionTest, TableModeReadsTheWholeTable) {
  const std::unique_ptr<TDBQuery> query = m_connection.CreateQuery();
  query->SetTableMode(true);
  query->SetTableName(QStringLiteral("ORDERS"));
  query->OpenQuery();
  // No SQL was set by the caller: opening in table mode writes the statement from the table name,
  // quoted as an identifier, and leaves it readable in GetSQL.
  EXPECT_EQ(query->GetSQL()->join(QString()), QStringLiteral("SELECT * FROM \"ORDERS\""));
  int rows = 0;
  for (; !query->Eof(); query->Next()) ++rows;
  EXPECT_EQ(rows, 3);
}

TEST_F(DBConnectionTest, ParametersAreBoundAsValues) {
  TDBQuery& query = *m_connection.Query();
  *query.GetSQL() = QStringList{QStringLiteral("SELECT ID FROM ORDERS WHERE NAME = :NAME")};
  query.SetParamValue(QStringLiteral("NAME"), QStringLiteral("O'Brien"));
  // Brackets are dropped from parameter names, so this overwrites the first value and the count
  // stays 1.
  query.SetParamValue(QStringLiteral("\"NAME\""), QStringLiteral("O'Brien"));  // the same parameter
  EXPECT_EQ(query.ParamCount(), 1);
  EXPECT_EQ(query.GetParamName(0), QStringLiteral("NAME"));
  // An index past the end gives an empty name, just as an unknown name gives an invalid value
  // below.
  EXPECT_EQ(query.GetParamName(1), QString());
  EXPECT_EQ(query.GetParamValue(QStringLiteral("name")).toString(), QStringLiteral("O'Brien"));
  EXPECT_FALSE(query.GetParamValue(QStringLiteral("OTHER")).isValid());
  query.OpenQuery();
  ASSERT_FALSE(query.Eof());
  EXPECT_EQ(query.Fields().at(0).AsInteger(), 2);

  // A value that reads like SQL stays a value.
  query.SetParamValue(QStringLiteral("NAME"), QStringLiteral("x' OR '1'='1"));
  // Pasted into the text, this would make the condition NAME = 'x' OR '1'='1' and return all three
  // rows; bound, it matches none.
  query.OpenQuery();
  EXPECT_TRUE(query.Eof());

  const QString blob = m_dir.filePath(QStringLiteral("blob.bin"));
  // The length is given because the data starts with a zero byte, where a plain C string would
  // end.
  TestSupport::WriteBytes(blob, QByteArray("\x00\x01\x02zz", 5));
  query.ClearParams();
  EXPECT_EQ(query.ParamCount(), 0);
  *query.GetSQL() = QStringList{QStringLiteral("UPDATE ORDERS SET DATA = :DATA WHERE ID = 1")};
  query.LoadParamFromFile(QStringLiteral("DATA"), blob);
  query.ExecQuery();
  EXPECT_THROW(query.LoadParamFromFile(QStringLiteral("DATA"), m_dir.filePath(QStringLiteral("missing"))),
               EKORFileError);
  // OpenSQL runs on the same query object and clears the DATA parameter left from the update,
  // which the last check confirms.
  m_connection.OpenSQL(QStringLiteral("SELECT DATA FROM ORDERS WHERE ID = 1"));
  EXPECT_EQ(query.Fields().at(0).value.toByteArray(), QByteArray("\x00\x01\x02zz", 5));
  EXPECT_EQ(query.ParamCount(), 0);  // a statement of its own starts without parameters
}

TEST_F(DBConnectionTest, FailuresCarryTheDatabaseMessage) {
  try {
    m_connection.ExecSQL(QStringLiteral("CREATE TABLE ORDERS (X INTEGER)"));
    FAIL() << "the table exists";
  } catch (const EDatabaseError& error) {
    EXPECT_TRUE(error.Message().contains(QStringLiteral("already exists"))) << error.Message().toStdString();
    EXPECT_EQ(error.Detail(), QStringLiteral("CREATE TABLE ORDERS (X INTEGER)"));
  }
  m_connection.Disconnect();
  EXPECT_THROW(m_connection.OpenSQL(QStringLiteral("SELECT 1")), EDatabaseError);
  QStringList names;
  EXPECT_THROW(m_connection.GetTableNames(names), EDatabaseError);
  // Reconnecting opens the same file, so ORDERS is still there.
  m_connection.Connect();
  m_connection.ExecSQL(QStringLiteral("CREATE TABLE aaa (X INTEGER)"));
  m_connection.GetTableNames(names);
  // The names come sorted without regard to case: by character code, or by order of creation,
  // ORDERS would be first.
  EXPECT_EQ(names, (QStringList{"aaa", "ORDERS"}));
}

TEST(DBConnectionBaseTest, SetDBIDLoadsTheDefinitionOnce) {
  TestSupport::TFixtureTarget target;
  TDBConnection connection;
  int loads = 0;
  connection.DatabaseSettings().OnChange = [&loads](TKORDatabaseSettings&) { ++loads; };
  connection.SetDBID(QStringLiteral("testsql"));
  EXPECT_EQ(connection.DBID(), QStringLiteral("testsql"));
  EXPECT_EQ(connection.DatabaseSettings().dbmsname, QStringLiteral("Test SQL 1"));
  // Setting the id already in force must not load again, so the counter stays at 1.
  connection.SetDBID(QStringLiteral("testsql"));
  EXPECT_EQ(loads, 1);

  EXPECT_THROW(connection.SetDBID(QStringLiteral("missing")), EKORFileError);
  // An id with a path in it is refused as a name, a different error from that of a missing
  // definition. Neither failure changes the current id.
  EXPECT_THROW(connection.SetDBID(QStringLiteral("../testsql")), EKORNameError);
  EXPECT_EQ(connection.DBID(), QStringLiteral("testsql"));

  connection.SetDBID(QString());
  EXPECT_EQ(connection.DBID(), QString());
  EXPECT_EQ(connection.DatabaseSettings().dbmsname, QStringLiteral("Test SQL 1"));  // kept
}

TEST(DBConnectionBaseTest, ConnectionsWithoutAQueryRefuseSQL) {
  TSQLConnection connection;
  const QString noLive = QStringLiteral("This target has no live connection; generate a script instead.");
  // std::function gives the four lambdas one type, so a single loop can check that each throws the
  // same message.
  for (const auto& run : std::initializer_list<std::function<void()>>{
           [&] { connection.ExecSQL(QStringLiteral("DROP TABLE X")); },
           [&] { connection.OpenSQL(QStringLiteral("SELECT 1")); },
           [&] { connection.RecordCount(QStringLiteral("X")); },
           [&] { connection.EmptyTable(QStringLiteral("X")); },
       }) {
    try {
      run();
      ADD_FAILURE() << "no query, no SQL";
    } catch (const EDatabaseError& error) {
      EXPECT_EQ(error.Message(), noLive);
    }
  }
  EXPECT_EQ(connection.Query(), nullptr);
  EXPECT_EQ(connection.GetDatabaseName(), QString());
}

TEST(DBConnectionBaseTest, DoObjectAddedNeedsAnEventAndAnObject) {
  TDBConnection connection;
  TKORNamedObject object(nullptr);
  connection.DoObjectAdded(&object);  // no event: nothing happens
  QList<TKORNamedObject*> added;
  connection.SetOnObjectAdded([&added](TKORNamedObject* o) { added.append(o); });
  // A null object is dropped before the event is called; otherwise the list would hold two
  // entries.
  connection.DoObjectAdded(nullptr);
  connection.DoObjectAdded(&object);
  EXPECT_EQ(added, QList<TKORNamedObject*>{&object});
}

TEST(DBConnectionBaseTest, ConnectionClassesByDriverName) {
  struct Case {
    const char* driver;
    const char* qtDriver;  // none: not a Qt SQL connection
  };
  const Case cases[] = {{"mysql", "QMYSQL"}, {"interbase", "QIBASE"}, {"sql", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver);
    const std::unique_ptr<TDBConnection> connection = CreateConnection(QLatin1StringView(c.driver));
    ASSERT_NE(connection, nullptr);
    auto* sql = dynamic_cast<TDBSqlConnection*>(connection.get());
    // For "sql" the cast fails and qtDriver is null; both sides then become empty strings and
    // compare equal.
    EXPECT_EQ(sql ? sql->QtDriverName() : QString(), QLatin1StringView(c.qtDriver));
    EXPECT_TRUE(IsConnectionDriver(QLatin1StringView(c.driver)));
  }
  EXPECT_NE(dynamic_cast<TSQLConnection*>(CreateConnection(QStringLiteral("sql")).get()), nullptr);
  // Driver names are matched by case: "MYSQL" is refused although "mysql" is accepted above.
  for (const char* name : {"Oracle", "MYSQL", "", "nexusdb2.dll"}) {
    SCOPED_TRACE(name);
    try {
      CreateConnection(QLatin1StringView(name));
      ADD_FAILURE() << "unknown driver";
    } catch (const EKORError& error) {
      EXPECT_EQ(error.Message(), QStringLiteral("Invalid database driver. Database driver \"") +
                                     QLatin1StringView(name) + "\" not found.");
    }
    EXPECT_FALSE(IsConnectionDriver(QLatin1StringView(name)));
  }
}

// Captions are found whatever the capitals of the parameter name, and a name without a caption
// comes back unchanged.
TEST(DBConnectionBaseTest, ParameterCaptions) {
  EXPECT_EQ(ConnectionParamCaption(QStringLiteral("DatabaseName")), QStringLiteral("Database name"));
  EXPECT_EQ(ConnectionParamCaption(QStringLiteral("USENTLOGIN")), QStringLiteral("Windows authentication"));
  EXPECT_EQ(ConnectionParamCaption(QStringLiteral("sqlcreatefile")), QStringLiteral("SQL create file"));
  EXPECT_EQ(ConnectionParamCaption(QStringLiteral("Other")), QStringLiteral("Other"));
}

}  // namespace
