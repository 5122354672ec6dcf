// The shipped MySQL and InterBase targets on the real servers: a model with
// every object kind is created from the targets' own statements in a fresh
// database, the catalogue is checked, and the drop statements remove it again.

#include "scratchdatabase.h"
#include "zConnectionClasses.h"
#include "zDBConnection.h"
#include "zExceptions.h"
#include "zOptions.h"
#include "zShippedTargetsFixture.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

namespace {

using namespace ShippedTargets;
using TestSupport::TServerKind;

// Runs one parameterised test per shipped target against a real server, and skips it when no
// server access is set up. The test loads a target, builds a sample model and turns it into
// creation statements, which run on a scratch database through the program's own connection. A
// second, plain Qt connection then reads the system catalogue and the rows, so the results are not
// judged by the code under test. Last, the drop statements run and the catalogue must be empty of
// user objects. The steps share one database and depend on their order.
struct TLiveTarget {
  const char* id;
  TServerKind server;
};

// GoogleTest finds this by argument-dependent lookup, so a failing parameter is reported by its id
// instead of as raw bytes.
void PrintTo(const TLiveTarget& target, std::ostream* os) { *os << target.id; }

const TLiveTarget kLiveTargets[] = {{"mysql5", TServerKind::MariaDB}, {"interbase6", TServerKind::Firebird}};

// A plain Qt connection to the scratch database, for reading the catalogue.
class TCatalogue {
public:
  // The random connection name keeps this connection apart from others in Qt's global registry,
  // including the default one.
  TCatalogue(TServerKind kind, const TestSupport::TServerAccess& access)
      : m_name(QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    QSqlDatabase db = QSqlDatabase::addDatabase(
        kind == TServerKind::MariaDB ? QStringLiteral("QMYSQL") : QStringLiteral("QIBASE"), m_name);
    db.setHostName(access.host);
    db.setPort(access.port.toInt());
    db.setDatabaseName(access.database);
    db.setUserName(access.user);
    db.setPassword(access.password);
    if (!db.open()) throw std::runtime_error("catalogue: cannot open the scratch database");
  }
  ~TCatalogue() {
    // Only a temporary handle is used here, because Qt warns and leaves queries unusable if a
    // handle to the connection is still alive when removeDatabase runs.
    QSqlDatabase::database(m_name).close();
    QSqlDatabase::removeDatabase(m_name);
  }
  // The first column of every row, trimmed.
  QStringList Values(const QString& sql) const {
    QSqlQuery query(QSqlDatabase::database(m_name));
    QStringList result;
    // A failed query must throw: an empty list would look like a real answer, and the last check
    // of the test expects exactly that.
    if (!query.exec(sql)) throw std::runtime_error("catalogue: " + sql.toStdString());
    while (query.next()) result.append(query.value(0).toString().trimmed());
    return result;
  }

private:
  QString m_name;
};

class ShippedTargetsLiveTest : public ::testing::TestWithParam<TLiveTarget> {
protected:
  void SetUp() override {
    // The options outlive a single test, so they are reset both before and after it.
    Options().Reset();
    m_access = TestSupport::ServerAccess(GetParam().server);
    // Skipping in SetUp keeps the test body from running, which is why the body may dereference
    // m_access without a check.
    if (!m_access) GTEST_SKIP() << TestSupport::SkipHint(GetParam().server);
  }
  void TearDown() override { Options().Reset(); }

  // Runs every statement; the failures as "object: message" lines.
  static QStringList Run(TDBConnection& connection, const QList<TStatement>& statements) {
    QStringList failures;
    for (const TStatement& statement : statements) {
      // Each statement has its own try, so one failure doesn't hide those after it. Exceptions
      // other than EKORError still end the test.
      try {
        connection.ExecSQL(statement.text);
      } catch (const EKORError& error) {
        failures.append(statement.object + QStringLiteral(": ") + error.Message() + QStringLiteral("\n") +
                        statement.text);
      }
    }
    return failures;
  }

  std::optional<TestSupport::TServerAccess> m_access;
};

TEST_P(ShippedTargetsLiveTest, EveryObjectKindIsCreatedAndDroppedAgain) {
  const bool mysql = GetParam().server == TServerKind::MariaDB;
  // Declared first and so destroyed last, after the connection that uses the database.
  TestSupport::TScratchDatabase scratch(GetParam().server, *m_access);
  TKORDataDictionary dictionary;
  dictionary.SetTargetDBMS(QLatin1String(GetParam().id));
  // Stops here if the target's definition loads with messages, since every later statement is
  // built from it.
  ASSERT_TRUE(dictionary.DatabaseSettings().LoadMessages().isEmpty())
      << dictionary.DatabaseSettings().LoadMessages().join(u'\n').toStdString();
  TSampleModel model(dictionary);

  // The target's own settings choose the driver, so a wrong driver name in them also fails the
  // test.
  std::unique_ptr<TDBConnection> connection = CreateConnection(dictionary.DatabaseSettings().drivername);
  connection->SetDBID(dictionary.GetTargetDBMS());
  const TestSupport::TServerAccess& access = scratch.Access();
  TKORSettingsList& params = connection->Params();
  params.StoreValue(QStringLiteral("HOST"), access.host);
  params.StoreValue(QStringLiteral("PORT"), access.port);
  params.StoreValue(QStringLiteral("DATABASENAME"), access.database);
  params.StoreValue(QStringLiteral("USERNAME"), access.user);
  params.StoreValue(QStringLiteral("PASSWORD"), access.password);
  connection->Connect();

  const QList<TStatement> creation = CreationStatements(dictionary);
  const QStringList failures = Run(*connection, creation);
  // EXPECT rather than ASSERT, so the catalogue checks and the drops still run after a failed
  // creation.
  EXPECT_TRUE(failures.isEmpty()) << failures.join(QStringLiteral("\n\n")).toStdString();

  {
    TCatalogue catalogue(GetParam().server, access);
    const QString tables = mysql ? QStringLiteral("SELECT UPPER(table_name) FROM information_schema.tables "
                                                  "WHERE table_schema = DATABASE() ORDER BY 1")
                                 : QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS "
                                                  "WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1");
    // Both catalogues list views beside tables, hence V_OPEN. UPPER evens out MySQL servers that
    // store table names in lower case.
    EXPECT_EQ(catalogue.Values(tables), QStringList({"CUSTOMER", "ORDERS", "V_OPEN"}));
    const QString foreignKeys =
        mysql ? QStringLiteral("SELECT constraint_name FROM information_schema.referential_constraints "
                               "WHERE constraint_schema = DATABASE()")
              : QStringLiteral("SELECT RDB$CONSTRAINT_NAME FROM RDB$REF_CONSTRAINTS");
    EXPECT_EQ(catalogue.Values(foreignKeys), QStringList({"FK_ORDERS_CUSTOMER"}));
    // The name filter leaves out constraints that don't begin with T, such as the names Firebird
    // generates itself.
    const QString checks =
        mysql ? QStringLiteral("SELECT constraint_name FROM information_schema.table_constraints "
                               "WHERE table_schema = DATABASE() AND constraint_type IN ('CHECK', 'UNIQUE') "
                               "AND constraint_name LIKE 'T%' ORDER BY 1")
              : QStringLiteral("SELECT RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS "
                               "WHERE RDB$CONSTRAINT_TYPE IN ('CHECK', 'UNIQUE') "
                               "AND RDB$CONSTRAINT_NAME STARTING WITH 'T' ORDER BY 1");
    EXPECT_EQ(catalogue.Values(checks), QStringList({"TC_QTY", "TU_NOTE"}));

    // A row takes the defaults: the quote and the backslash arrive as written.
    EXPECT_NO_THROW(connection->ExecSQL(QStringLiteral("INSERT INTO CUSTOMER (CUST_ID) VALUES (1)")));
    // NAME was left out of the insert. The row is read through the other connection, so it must be
    // visible outside the session that wrote it.
    EXPECT_EQ(catalogue.Values(QStringLiteral("SELECT NAME FROM CUSTOMER")), QStringList({kNameDefault}));
    EXPECT_NO_THROW(connection->ExecSQL(QStringLiteral("INSERT INTO ORDERS (QTY, NOTE, CUST_ID) VALUES (2, 'a', 1)")));
    EXPECT_EQ(catalogue.Values(QStringLiteral("SELECT ORDER_ID FROM ORDERS")), QStringList({"1"}))
        << "the order number comes from the target's autonumber";
    EXPECT_EQ(catalogue.Values(QStringLiteral("SELECT STATUS FROM ORDERS")), QStringList({"N"}));
    // The check constraints hold.
    EXPECT_THROW(connection->ExecSQL(QStringLiteral("INSERT INTO ORDERS (QTY, NOTE, CUST_ID) VALUES (-1, 'b', 1)")),
                 EKORError);
    // The quantities -1 and 2000 fail where 2 passed, so both ends of the range are tested. The
    // notes differ from 'a' and customer 1 exists, so neither the unique nor the foreign key
    // constraint can be the cause.
    EXPECT_THROW(connection->ExecSQL(QStringLiteral("INSERT INTO ORDERS (QTY, NOTE, CUST_ID) VALUES (2000, 'c', 1)")),
                 EKORError);
    // Orders go first because their CUST_ID refers to the customer row.
    connection->ExecSQL(QStringLiteral("DELETE FROM ORDERS"));
    connection->ExecSQL(QStringLiteral("DELETE FROM CUSTOMER"));
  }

  const QStringList dropFailures = Run(*connection, DropStatements(dictionary));
  EXPECT_TRUE(dropFailures.isEmpty()) << dropFailures.join(QStringLiteral("\n\n")).toStdString();
  {
    // The first catalogue went out of scope before the drops, so its session was closed by then;
    // this one reads the state after them.
    TCatalogue catalogue(GetParam().server, access);
    // Tables alone would not show leftovers: routines count too, and on Firebird also domains,
    // generators and procedures. Fields named RDB$ are skipped because Firebird creates those
    // itself for columns without a named domain.
    const QString objects =
        mysql ? QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = DATABASE() "
                               "UNION SELECT routine_name FROM information_schema.routines "
                               "WHERE routine_schema = DATABASE()")
              : QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 "
                               "UNION SELECT RDB$FIELD_NAME FROM RDB$FIELDS WHERE RDB$FIELD_NAME NOT STARTING WITH 'RDB$' "
                               "AND RDB$SYSTEM_FLAG = 0 "
                               "UNION SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE RDB$SYSTEM_FLAG = 0 "
                               "UNION SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES");
    EXPECT_EQ(catalogue.Values(objects), QStringList());
  }
  connection->Disconnect();
}

INSTANTIATE_TEST_SUITE_P(Servers, ShippedTargetsLiveTest, ::testing::ValuesIn(kLiveTargets));

}  // namespace
