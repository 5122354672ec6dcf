// The InterBase restructure: which tables it rebuilds, and how.

#include "fixturetarget.h"
#include "liveimport.h"
#include "zExceptions.h"
#include "zRestructure.h"
#include "zDataDictionary.h"
#include "zDatabaseSettings.h"
#include "zEntity.h"
#include "zInterBaseConnection.h"

#include <gtest/gtest.h>

namespace {

// The connection brings the InterBase restructure. A rename recreates the
// table; a change of case alone does so only where the target quotes its
// names, since the server folds unquoted names to upper case.
TEST(InterBaseRestructure, RecreatesOnlyTablesTheServerSeesRenamed) {
  TestSupport::TFixtureTarget target;
  TKORDataDictionary dictionary;
  dictionary.SetTargetDBMS(QLatin1StringView(TestSupport::TFixtureTarget::kId));
  auto* oldTable = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
  auto* newTable = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
  TInterBaseConnection connection;
  auto* restructure = dynamic_cast<TInterBaseRestructure*>(connection.Restructure());
  ASSERT_TRUE(restructure);
  TKORDatabaseSettings& settings = connection.DatabaseSettings();
  struct Case {
    const char* name;
    const char* oldName;
    const char* newName;
    const char* bracket;
    bool recreate;
  };
  const Case cases[] = {
      {"same name", "ORDERS", "ORDERS", "", false},
      {"renamed", "ORDERS", "ORDERS2", "", true},
      {"case only, unquoted", "ORDERS", "Orders", "", false},
      {"case only, quoted", "ORDERS", "Orders", "\"", true},
      {"renamed, quoted", "ORDERS", "SALES", "\"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.BRACKETBEGIN = settings.BRACKETEND = QLatin1StringView(c.bracket);
    oldTable->SetName(QLatin1StringView(c.oldName));
    newTable->SetName(QLatin1StringView(c.newName));
    EXPECT_EQ(restructure->NeedsRecreate(*newTable, *oldTable), c.recreate);
  }
}

}  // namespace

namespace {

using TestSupport::TServerKind;

// A renamed table is rebuilt under its new name with its rows; when the new
// table cannot be made, the old one keeps its rows.
class InterBaseRecreateTest : public ::testing::Test {
protected:
  void SetUp() override {
    const auto access = TestSupport::ServerAccess(TServerKind::Firebird);
    if (!access) GTEST_SKIP() << TestSupport::SkipHint(TServerKind::Firebird);
    m_scratch = std::make_unique<TestSupport::TScratchDatabase>(TServerKind::Firebird, *access);
    m_connection = TestSupport::ConnectTo(TServerKind::Firebird, m_scratch->Access(), QStringLiteral("interbase6"));
    TestSupport::RunStatements(*m_connection,
                               {"CREATE TABLE ORDERS (ID INTEGER NOT NULL, NAME VARCHAR(20), PRIMARY KEY (ID))",
                                "CREATE INDEX IX_ORDERS_NAME ON ORDERS (NAME)",
                                "INSERT INTO ORDERS (ID, NAME) VALUES (1, 'O''Brien')",
                                "INSERT INTO ORDERS (ID, NAME) VALUES (2, 'Größe')"});
    m_old.SetTargetDBMS(QStringLiteral("interbase6"));
    ASSERT_TRUE(TestSupport::ImportAll(*m_connection, m_old));
    m_new.CopyFrom(m_old);
  }

  // The rows of the table, "ID=NAME" by ID; empty when the table is missing.
  QStringList Rows(const QString& table) {
    QStringList rows;
    try {
      m_connection->OpenSQL(QStringLiteral("SELECT ID, NAME FROM ") +
                            m_connection->DatabaseSettings().BracketName(table) + QStringLiteral(" ORDER BY ID"));
      for (TDBQuery* query = m_connection->Query(); !query->Eof(); query->Next())
        rows.append(query->Fields().at(0).AsString() + u'=' + query->Fields().at(1).AsString());
      m_connection->Query()->Close();
    } catch (const EKORError&) {
    }
    return rows;
  }

  bool Recreate(const QString& newName) {
    TKOREntity* oldTable = m_old.FindEntity(QStringLiteral("ORDERS"));
    auto* newTable = dynamic_cast<TKOREntity*>(m_new.FindCorresponding(oldTable));
    newTable->SetName(newName);
    TDBRestructure& restructure = *m_connection->Restructure();
    restructure.SetNewDictionary(&m_new);
    restructure.SetOldDictionary(&m_old);
    restructure.TemplateFiller().SetOldDictionary(&m_old);
    EXPECT_TRUE(restructure.NeedsRecreate(*newTable, *oldTable));
    return restructure.RecreateTable(*newTable, *oldTable);
  }

  std::unique_ptr<TestSupport::TScratchDatabase> m_scratch;
  std::unique_ptr<TDBConnection> m_connection;
  TKORDataDictionary m_old;
  TKORDataDictionary m_new;
};

TEST_F(InterBaseRecreateTest, RowsFollowTheRenamedTable) {
  const QStringList rows{QStringLiteral("1=O'Brien"), QStringLiteral("2=Größe")};
  ASSERT_EQ(Rows(QStringLiteral("ORDERS")), rows);
  // The target quotes its names: a change of case is a table of its own.
  EXPECT_TRUE(Recreate(QStringLiteral("Orders")));
  EXPECT_EQ(m_connection->Restructure()->ErrorCount(), 0)
      << m_connection->Restructure()->Lines().join(u'\n').toStdString();
  EXPECT_EQ(Rows(QStringLiteral("Orders")), rows);
  EXPECT_TRUE(Rows(QStringLiteral("ORDERS")).isEmpty());
  QStringList tables;
  m_connection->GetTableNames(tables);
  EXPECT_EQ(tables, QStringList{QStringLiteral("Orders")});
}

TEST_F(InterBaseRecreateTest, TheOldTableStaysWhenTheNewOneCannotBeMade) {
  TestSupport::RunStatements(*m_connection, {"CREATE TABLE SALES (X INTEGER)"});
  EXPECT_FALSE(Recreate(QStringLiteral("SALES")));
  EXPECT_GT(m_connection->Restructure()->ErrorCount(), 0);
  EXPECT_EQ(Rows(QStringLiteral("ORDERS")), (QStringList{QStringLiteral("1=O'Brien"), QStringLiteral("2=Größe")}));
}

}  // namespace

namespace {

using TestSupport::TServerKind;

// A definition the server checks only at the commit: a unique key over rows
// that are not unique. The refusal is an error with the server's text, and
// the transaction goes with it: nothing waits on its locks afterwards, the
// same statement succeeds once the rows allow it, and the connection closes.
TEST(InterBaseStatements, AStatementRefusedAtTheCommitLeavesNoTransactionBehind) {
  const auto access = TestSupport::ServerAccess(TServerKind::Firebird);
  if (!access) GTEST_SKIP() << TestSupport::SkipHint(TServerKind::Firebird);
  TestSupport::TScratchDatabase scratch(TServerKind::Firebird, *access);
  const QString unique = QStringLiteral("ALTER TABLE CUSTOMER ADD CONSTRAINT TU_NAME UNIQUE (NAME)");
  {
    const std::unique_ptr<TDBConnection> connection =
        TestSupport::ConnectTo(TServerKind::Firebird, scratch.Access(), QStringLiteral("interbase6"));
    TestSupport::RunStatements(*connection,
                               {"CREATE TABLE CUSTOMER (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))",
                                "INSERT INTO CUSTOMER (ID, NAME) VALUES (1, 'Ann')",
                                "INSERT INTO CUSTOMER (ID, NAME) VALUES (2, 'Ann')"});
    try {
      connection->ExecSQL(unique);
      ADD_FAILURE() << "the duplicate names were taken";
    } catch (const EKORError& error) {
      EXPECT_TRUE(error.Message().contains(u"TU_NAME")) << error.Message().toStdString();
    }
    connection->OpenSQL(QStringLiteral(
        "SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION AND "
        "MON$TRANSACTION_ID <> CURRENT_TRANSACTION"));
    EXPECT_EQ(connection->Query()->Fields().at(0).AsString(), u"0") << "the refused transaction is gone";
    connection->Query()->Close();
    connection->ExecSQL(QStringLiteral("DELETE FROM CUSTOMER WHERE ID = 2"));
    EXPECT_NO_THROW(connection->ExecSQL(unique));
    connection->Disconnect();
  }
  const std::unique_ptr<TDBConnection> other =
      TestSupport::ConnectTo(TServerKind::Firebird, scratch.Access(), QStringLiteral("interbase6"));
  other->OpenSQL(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0 AND "
                                "MON$ATTACHMENT_ID <> CURRENT_CONNECTION"));
  EXPECT_EQ(other->Query()->Fields().at(0).AsString(), u"0") << "the first connection closed";
  other->Query()->Close();
}

}  // namespace
