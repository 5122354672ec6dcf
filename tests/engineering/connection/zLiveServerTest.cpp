// Connections to the real MariaDB and Firebird servers that the test script
// starts (scripts/test-servers.sh prints their environment).

#include "scratchdatabase.h"
#include "testsupport.h"
#include "zConnectionClasses.h"
#include "zDatabaseSettings.h"
#include "zExceptions.h"
#include "zSettingsList.h"
#include "zSqlConnection.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <optional>

namespace {

// One row of the table that parameterizes the tests. The pointers refer to string literals, so
// copies made by the test framework stay valid for the whole run.
struct TServer {
  const char* name;
  const char* driverName;   // of the target's definition
  const char* environment;  // prefix of the variables
  const char* bracket;
};

// GoogleTest finds this overload through the argument's namespace and prints the server's name for
// a parameter; without it, it would fall back to a dump of the struct's bytes.
void PrintTo(const TServer& server, std::ostream* os) { *os << server.name; }

const TServer kServers[] = {
    {"MariaDB", "mysql", "QUINTOR_TEST_MYSQL_", "`"},
    {"Firebird", "interbase", "QUINTOR_TEST_FB_", "\""},
};

struct TServerAccess {
  QString host, port, user, password, database;
};

// Builds each variable name from prefix and suffix, for example QUINTOR_TEST_FB_ and HOST give
// QUINTOR_TEST_FB_HOST. An unset variable reads as an empty string, so unset and empty count the
// same. Host, user and database are required; port and password may be empty and are passed on as
// they are.
std::optional<TServerAccess> AccessFromEnvironment(const TServer& server) {
  auto value = [&server](const char* name) {
    // The temporary byte array lives until the end of the full expression, so the pointer stays
    // valid during the call.
    return qEnvironmentVariable(QByteArray(QByteArray(server.environment) + name).constData());
  };
  TServerAccess access{value("HOST"), value("PORT"), value("USER"), value("PASSWORD"), value("DATABASE")};
  if (access.host.isEmpty() || access.user.isEmpty() || access.database.isEmpty()) return std::nullopt;
  return access;
}

// Returns a connection that is set up but not yet connected. The caller calls Connect itself and
// may change parameters before that, as the test of refused connections does with port and
// password.
std::unique_ptr<TDBConnection> NewConnection(const TServer& server, const TServerAccess& access) {
  std::unique_ptr<TDBConnection> connection = CreateConnection(QLatin1StringView(server.driverName));
  TKORSettingsList& params = connection->Params();
  params.StoreValue(QStringLiteral("Host"), access.host);
  params.StoreValue(QStringLiteral("Port"), access.port);
  params.StoreValue(QStringLiteral("DatabaseName"), access.database);
  params.StoreValue(QStringLiteral("UserName"), access.user);
  params.StoreValue(QStringLiteral("Password"), access.password);
  // Both servers open and close a quoted identifier with the same character, so one string serves
  // for both ends.
  connection->DatabaseSettings().BRACKETBEGIN = QLatin1StringView(server.bracket);
  connection->DatabaseSettings().BRACKETEND = QLatin1StringView(server.bracket);
  return connection;
}

// Pads the random 32-bit number to eight hex digits, so 0x2A gives QENG_0000002A. The random part
// keeps runs that share one database from meeting each other's tables.
QString UniqueTableName() {
  return QStringLiteral("QENG_%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')).toUpper();
}

// Runs each test once per server. A skip in SetUp keeps the test body from running, so the bodies
// and the helpers below may dereference m_access without a check.
class LiveServerTest : public ::testing::TestWithParam<TServer> {
protected:
  void SetUp() override {
    m_access = AccessFromEnvironment(GetParam());
    if (!m_access)
      GTEST_SKIP() << GetParam().environment << "HOST, USER and DATABASE are not set: start the servers with "
                   << "eval \"$(bash scripts/test-servers.sh)\" (scripts/test.sh does)";
  }
  // Comparing with a Latin-1 view compares the text; two plain char pointers would compare
  // addresses.
  bool IsMySQL() const { return GetParam().driverName == QLatin1StringView("mysql"); }
  // The leading :: is needed because this member hides the free function of the same name.
  std::unique_ptr<TDBConnection> NewConnection() const { return ::NewConnection(GetParam(), *m_access); }
  const TServerAccess& Access() const { return *m_access; }

private:
  std::optional<TServerAccess> m_access;
};

TEST_P(LiveServerTest, RunsStatementsAndReadsResults) {
  std::unique_ptr<TDBConnection> connection = NewConnection();
  ASSERT_NO_THROW(connection->Connect());

  // A quote of the target's identifiers inside the name stays part of it.
  const QString table = UniqueTableName() + QLatin1StringView(GetParam().bracket) + QStringLiteral("X");
  // The bracketed form goes into SQL text written here, while the plain name goes to
  // GetTableNames, RecordCount and EmptyTable. On MariaDB the plain name looks like
  // QENG_0000002A`X, so a backtick left as it is would end the identifier early.
  const QString bracketed = connection->DatabaseSettings().BracketName(table);
  connection->ExecSQL(QStringLiteral("CREATE TABLE ") + bracketed +
                      QStringLiteral(" (ID INTEGER NOT NULL, NAME VARCHAR(40))"));
  // Drops the table when the test ends, also when a later statement throws. It is declared after
  // the connection and so is destroyed before it, while the connection can still run the
  // statement. The error is swallowed because an exception that leaves a destructor ends the
  // program.
  struct TDropTable {
    TDBConnection& connection;
    QString statement;
    ~TDropTable() {
      try {
        connection.ExecSQL(statement);
      } catch (const EKORError&) {
      }
    }
  } dropTable{*connection, QStringLiteral("DROP TABLE ") + bracketed};

  // The connection's own query: the inserts go through it, and after OpenSQL below the same
  // reference reads the rows.
  TDBQuery& query = *connection->Query();
  // The euro sign lies outside Latin-1 and shows a wrong character set on the way in or out. The
  // apostrophe would end a string literal if the value were pasted into the SQL instead of passed
  // as a parameter.
  for (const auto& [id, name] : {std::pair{1, QStringLiteral("Größe €")}, std::pair{2, QStringLiteral("O'Brien")}}) {
    *query.GetSQL() =
        QStringList{QStringLiteral("INSERT INTO ") + bracketed + QStringLiteral(" (ID, NAME) VALUES (:ID, :NAME)")};
    query.ClearParams();
    query.SetParamValue(QStringLiteral("ID"), id);
    query.SetParamValue(QStringLiteral("NAME"), name);
    query.ExecQuery();
  }

  // Without ORDER BY the server may return the rows in any order, and the list comparison below
  // depends on it.
  connection->OpenSQL(QStringLiteral("SELECT ID, NAME FROM ") + bracketed + QStringLiteral(" ORDER BY ID"));
  QStringList rows;
  for (; !query.Eof(); query.Next())
    rows.append(QString::number(query.FieldByName(QStringLiteral("ID"))->AsInteger()) + u'=' +
                query.FieldByName(QStringLiteral("NAME"))->AsString());
  EXPECT_EQ(rows, (QStringList{QStringLiteral("1=Größe €"), QStringLiteral("2=O'Brien")}));
  query.Close();

  QStringList tables;
  connection->GetTableNames(tables);
  EXPECT_TRUE(tables.contains(table)) << tables.join(u',').toStdString();
  EXPECT_EQ(connection->RecordCount(table), 2);
  // Removes the rows but keeps the table, since the count after it must still succeed and give 0.
  connection->EmptyTable(table);
  EXPECT_EQ(connection->RecordCount(table), 0);

  try {
    connection->ExecSQL(QStringLiteral("INSERT INTO ") + bracketed + QStringLiteral(" (NO_SUCH_COLUMN) VALUES (1)"));
    ADD_FAILURE() << "the column does not exist";
  } catch (const EDatabaseError& error) {
    // The message has to name the column, so the server's own explanation must get through. Case
    // is ignored because only the name matters.
    EXPECT_TRUE(error.Message().contains(QStringLiteral("NO_SUCH_COLUMN"), Qt::CaseInsensitive))
        << error.Message().toStdString();
  }
}

// Code bodies use ":name" for their own variables; a statement without
// parameters reaches the server as written.
TEST_P(LiveServerTest, CodeWithColonVariablesRunsAsWritten) {
  std::unique_ptr<TDBConnection> connection = NewConnection();
  connection->Connect();
  // Both variants compute 41 + 1 = 42 in X and return the literal text :V in Y. If the colon were
  // taken for a parameter marker, the MariaDB literal or the Firebird variable :V would be altered
  // before the server saw it. SUSPEND is what hands the block's row to the caller.
  connection->OpenSQL(IsMySQL() ? QStringLiteral("SELECT @v := 41, @v + 1 AS X, ':V' AS Y")
                                : QStringLiteral("EXECUTE BLOCK RETURNS (X INTEGER, Y VARCHAR(2)) AS\r\n"
                                                 "DECLARE V INTEGER;\r\n"
                                                 "BEGIN\r\n  V = 41;\r\n  X = :V + 1;\r\n  Y = ':V';\r\n"
                                                 "  SUSPEND;\r\nEND"));
  ASSERT_FALSE(connection->Query()->Eof());
  EXPECT_EQ(connection->Query()->FieldByName(QStringLiteral("X"))->AsInteger(), 42);
  EXPECT_EQ(connection->Query()->FieldByName(QStringLiteral("Y"))->AsString(), QStringLiteral(":V"));
}

// Connect failures are clear logged Errors, the log is still saved, and the
// password is in neither.
TEST_P(LiveServerTest, RefusedConnectionsAndWrongPasswordsAreLoggedErrors) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString secret = QStringLiteral("Wrong-Secret-4711");
  struct Case {
    const char* name;
    QString port;
    QString expected;  // a part of the server's answer
  };
  // Nothing is expected to listen on port 1, so that case fails before any login. Its expected
  // text is empty, which every line contains, so only the common checks apply to it.
  const Case cases[] = {
      {"wrong password", Access().port, IsMySQL() ? QStringLiteral("Access denied") : QStringLiteral("password")},
      {"refused", QStringLiteral("1"), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new connection for each case starts with an empty log, so the count of 1 and the first
    // line belong to this case.
    std::unique_ptr<TDBConnection> connection = NewConnection();
    // Both cases carry the secret, so the checks that it does not leak mean something for the
    // refused connection too.
    connection->Params().StoreValue(QStringLiteral("Password"), secret);
    connection->Params().StoreValue(QStringLiteral("Port"), c.port);
    try {
      connection->Connect();
      ADD_FAILURE() << "the connection must fail";
    } catch (const EKORError& error) {
      // The test logs the caught error itself. The count of exactly 1 below therefore also shows
      // that Connect did not log the same error a second time.
      connection->Log(MessageKind::Error, nullptr, error.Message());
    }
    ASSERT_EQ(connection->ErrorCount(), 1);
    const QString line = connection->Lines().value(0);
    EXPECT_TRUE(line.startsWith(QStringLiteral("Error : Could not connect to database ") + Access().database))
        << line.toStdString();
    EXPECT_TRUE(line.contains(c.expected, Qt::CaseInsensitive)) << line.toStdString();
    EXPECT_FALSE(line.contains(secret));
    // After a failed connect, a statement has to throw as well instead of working on a half-open
    // session.
    EXPECT_THROW(connection->ExecSQL(QStringLiteral("SELECT 1")), EDatabaseError);

    const QString path = connection->SaveLogToFile(dir.path(), QStringLiteral("CreateDBLog"));
    ASSERT_FALSE(path.isEmpty());
    const QByteArray log = TestSupport::ReadBytes(path);
    EXPECT_EQ(log, (line + u'\n').toUtf8());
    EXPECT_FALSE(log.contains(secret.toUtf8()));
  }
}

// The server ends the session while the connection is open: the next
// statement fails with the server's message, and nothing worse happens.
TEST_P(LiveServerTest, ASessionEndedByTheServerGivesAnError) {
  std::unique_ptr<TDBConnection> victim = NewConnection();
  std::unique_ptr<TDBConnection> killer = NewConnection();
  victim->Connect();
  killer->Connect();
  // The victim asks for its own session number, which the killer then needs to end exactly that
  // session.
  victim->OpenSQL(IsMySQL() ? QStringLiteral("SELECT CONNECTION_ID()")
                            : QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"));
  const qint64 session = victim->Query()->Fields().at(0).AsInteger();
  victim->Query()->Close();
  // MariaDB has a statement for this; Firebird ends an attachment when its row in the monitoring
  // table is deleted. For session 17 MariaDB gets KILL 17.
  killer->ExecSQL(IsMySQL() ? QStringLiteral("KILL %1").arg(session)
                            : QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = %1").arg(session));
  try {
    victim->OpenSQL(IsMySQL() ? QStringLiteral("SELECT 1") : QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    ADD_FAILURE() << "the session is gone";
  } catch (const EDatabaseError& error) {
    EXPECT_FALSE(error.Message().isEmpty());
  }
}

// Every live test that creates schema objects works in a database of its own.
TEST_P(LiveServerTest, ScratchDatabasesAreFreshAndPrivate) {
  const auto kind = IsMySQL() ? TestSupport::TServerKind::MariaDB : TestSupport::TServerKind::Firebird;
  // TestSupport has a TServerAccess of its own, so the values are copied field by field between
  // the two types, here and in the lambda below.
  const TestSupport::TServerAccess shared{Access().host, Access().port, Access().user, Access().password,
                                          Access().database};
  // Declared before the connections that use them, so those connections are destroyed first.
  TestSupport::TScratchDatabase first(kind, shared);
  TestSupport::TScratchDatabase second(kind, shared);
  ASSERT_NE(first.Access().database, second.Access().database);

  // Calls the free function with the scratch access; the member NewConnection would open the
  // shared database.
  auto connect = [this](const TestSupport::TServerAccess& access) {
    const TServerAccess mine{access.host, access.port, access.user, access.password, access.database};
    std::unique_ptr<TDBConnection> connection = ::NewConnection(GetParam(), mine);
    connection->Connect();
    return connection;
  };
  std::unique_ptr<TDBConnection> a = connect(first.Access());
  a->ExecSQL(QStringLiteral("CREATE TABLE SCRATCH_ONLY (ID INTEGER)"));
  QStringList tables;
  a->GetTableNames(tables);
  // The name was created without quotes, and its stored case depends on the server: Firebird turns
  // it into upper case.
  EXPECT_TRUE(tables.contains(QStringLiteral("SCRATCH_ONLY"), Qt::CaseInsensitive));

  std::unique_ptr<TDBConnection> b = connect(second.Access());
  // Emptied so that a name from the first database cannot be mistaken for one found in the second.
  tables.clear();
  b->GetTableNames(tables);
  EXPECT_FALSE(tables.contains(QStringLiteral("SCRATCH_ONLY"), Qt::CaseInsensitive)) << tables.join(u',').toStdString();
}

// Puts the server's name at the end of each test name, as in
// Servers/LiveServerTest.RunsStatementsAndReadsResults/MariaDB. GoogleTest accepts only letters,
// digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Servers, LiveServerTest, ::testing::ValuesIn(kServers),
                         [](const ::testing::TestParamInfo<TServer>& info) { return std::string(info.param.name); });

}  // namespace
