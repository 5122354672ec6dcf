/*
 * Builds a SELECT from a query definition and runs it on a real database server, to show that the
 * quoting and clauses are accepted there. For each server the test loads the target's definition,
 * creates tables in a scratch database, and compares the rows that come back. A server without
 * configured access is skipped.
 */
#include "zQuerySelect.h"

#include "scratchdatabase.h"
#include "zDatabaseSettings.h"
#include "zTargetDatabases.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

using TestSupport::TServerKind;

namespace {

// One test case: the name used for the test, the server to connect to, and the id of the target
// definition whose quoting is applied.
struct Server {
  const char* name;
  TServerKind kind;
  const char* target;
};

class QuerySelectLiveTest : public ::testing::TestWithParam<Server> {};

// The statement runs as it stands on the real server, with names that only
// the target's quoting lets through. One server per test, so each runs in a
// process of its own, as the other live tests do.
TEST_P(QuerySelectLiveTest, TheStatementRunsOnTheServer) {
  const Server& server = GetParam();
  // Has to come before LoadFromFile below, which needs to know where the definitions are.
  SetDefinitionsFolders({QStringLiteral(QUINTOR_SOURCE_DIR "/definitions/")});
  // The folders are reset by a destructor because a skip or a failed ASSERT leaves the test early.
  struct TRestoreFolders {
    ~TRestoreFolders() { SetDefinitionsFolders({}); }
  } restoreFolders;
  {
    const std::optional<TestSupport::TServerAccess> access = TestSupport::ServerAccess(server.kind);
    if (!access) GTEST_SKIP() << TestSupport::SkipHint(server.kind);
    TKORDatabaseSettings settings;
    // The id selects which definition is loaded, so it is set first.
    settings.ID = QString::fromLatin1(server.target);
    settings.LoadFromFile();
    const auto q = [&settings](const QString& name) { return settings.BracketName(name); };
    // Contains both a double quote and a backtick, so whichever of them the target quotes with has
    // to be escaped inside the name.
    const QString customer = QStringLiteral("Cu\"s`t");
    const QString custId = QStringLiteral("Cust ID");

    TestSupport::TScratchDatabase scratch(server.kind, *access);
    // Declared after the scratch database, so the connection closes before that database is
    // cleaned up.
    TestSupport::TPlainConnection connection(server.kind, scratch.Access());
    QSqlQuery sql(connection.Database());
    // Names passed through q keep their exact spelling; ID, Total, Orders and Region are left
    // unquoted, so the server decides their case.
    const QStringList setup = {
        QStringLiteral("CREATE TABLE %1 (ID INTEGER, %2 VARCHAR(20))").arg(q(customer), q(QStringLiteral("Name"))),
        QStringLiteral("CREATE TABLE Orders (%1 INTEGER, Total INTEGER)").arg(q(custId)),
        QStringLiteral("CREATE TABLE Region (Code INTEGER)"),
        QStringLiteral("INSERT INTO %1 VALUES (1, 'Ann')").arg(q(customer)),
        QStringLiteral("INSERT INTO %1 VALUES (2, 'Bob')").arg(q(customer)),
        QStringLiteral("INSERT INTO Orders VALUES (1, 10)"),
        QStringLiteral("INSERT INTO Orders VALUES (1, 3)"),
        QStringLiteral("INSERT INTO Orders VALUES (2, 7)"),
        QStringLiteral("INSERT INTO Region VALUES (1)")};
    for (const QString& statement : setup) ASSERT_TRUE(sql.exec(statement)) << sql.lastError().text().toStdString();

    // Unquoted names fold to upper case on Firebird; the model holds them so.
    const bool upper = server.kind == TServerKind::Firebird;
    const auto folded = [upper](const char* name) {
      return upper ? QString::fromLatin1(name).toUpper() : QString::fromLatin1(name);
    };
    TQueryDefinition query;
    // Region takes part in no join, so it is listed beside the others. It holds one row and
    // therefore doesn't multiply the result.
    query.tables = {{1, {}, customer, QStringLiteral("C\"`")}, {2, {}, folded("Orders"), {}}, {3, {}, folded("Region"), {}}};
    query.joins = {{1, folded("ID"), 2, custId}};
    TQueryField name{1, QStringLiteral("Name"), QStringLiteral("Wh\"o`"), true, TQuerySort::None, {}};
    // The criterion drops the order of 3 and the descending sort puts 10 before 7.
    TQueryField total{2, folded("Total"), {}, true, TQuerySort::Descending, QStringLiteral("> 5")};
    query.fields = {name, total};
    const QString select = BuildSelectText(query, &settings);
    ASSERT_TRUE(sql.exec(select)) << select.toStdString() << '\n' << sql.lastError().text().toStdString();
    QStringList rows;
    while (sql.next()) rows.append(sql.value(0).toString() + u'|' + sql.value(1).toString());
    // Ann keeps only her order of 10, and Bob has his 7. The sort fixes the order, so the lists
    // can be compared directly.
    EXPECT_EQ(rows, QStringList({QStringLiteral("Ann|10"), QStringLiteral("Bob|7")}));
  }
}

// The server's name becomes the end of the test's name, so it may hold only letters, digits and
// underscores and must be unique.
INSTANTIATE_TEST_SUITE_P(Servers, QuerySelectLiveTest,
                         ::testing::Values(Server{"MariaDB", TServerKind::MariaDB, "mysql5"},
                                           Server{"Firebird", TServerKind::Firebird, "firebird3"}),
                         [](const ::testing::TestParamInfo<Server>& info) { return std::string(info.param.name); });

}  // namespace
