// The import of a large live database, side by side with the servers' own
// schema dumps (mysqldump --no-data, isql-fb -x) of the same database. The
// import reads the catalogue with a fixed number of set-based queries; the
// dump tools ask the server table by table. bench/live_import_compare.sh runs
// these and prints the ratio.

#include "engineering/liveimport.h"
#include "fixturetarget.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <optional>

namespace {

using TestSupport::TServerAccess;
using TestSupport::TServerKind;

constexpr int kTables = 2000;

// 2,000 tables of six columns; every table refers to the one before it, every
// odd one also to the table at half its number, and the first to itself:
// 3,000 foreign keys, composite keys among them.
QString SchemaScript(TServerKind kind) {
  const bool mysql = kind == TServerKind::MariaDB;
  QString script;
  script.reserve(kTables * 400);
  if (mysql) script += QStringLiteral("SET foreign_key_checks = 0;\n");
  auto table = [](int i) { return QStringLiteral("T%1").arg(i, 4, 10, QLatin1Char('0')); };
  QString constraints;
  for (int i = 0; i < kTables; ++i) {
    script += QStringLiteral("CREATE TABLE %1 (ID INTEGER NOT NULL, SUB INTEGER NOT NULL, NAME VARCHAR(40),"
                             " AMOUNT DECIMAL(10,2) DEFAULT 0, PREV_ID INTEGER, PREV_SUB INTEGER, HALF_ID INTEGER,"
                             " HALF_SUB INTEGER, PRIMARY KEY (ID, SUB))%2;\n")
                  .arg(table(i), mysql ? QStringLiteral(" ENGINE=InnoDB") : QString());
    const int previous = i == 0 ? 0 : i - 1;
    constraints += QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT FK_%1_PREV FOREIGN KEY (PREV_ID, PREV_SUB)"
                                  " REFERENCES %2 (ID, SUB);\n")
                       .arg(table(i), table(previous));
    if (i % 2 == 1)
      constraints += QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT FK_%1_HALF FOREIGN KEY (HALF_ID, HALF_SUB)"
                                    " REFERENCES %2 (ID, SUB) ON DELETE CASCADE;\n")
                         .arg(table(i), table(i / 2));
  }
  if (!mysql) script += QStringLiteral("COMMIT;\n");
  script += constraints;
  if (!mysql) script += QStringLiteral("COMMIT;\n");
  return script;
}

// The program with the server's password in its environment, never on its
// command line. Returns the seconds it ran, or none when it failed.
std::optional<double> RunTool(const QString& program, const TServerAccess& access, const QStringList& arguments,
                              const QString& input, QString* errors) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("MYSQL_PWD"), access.password);
  environment.insert(QStringLiteral("ISC_USER"), access.user);
  environment.insert(QStringLiteral("ISC_PASSWORD"), access.password);
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setStandardOutputFile(QProcess::nullDevice());
  QElapsedTimer timer;
  timer.start();
  process.start(program, arguments);
  if (!process.waitForStarted(10000)) return std::nullopt;
  process.write(input.toUtf8());
  process.closeWriteChannel();
  if (!process.waitForFinished(30 * 60 * 1000)) return std::nullopt;
  const double seconds = timer.nsecsElapsed() / 1e9;
  const QByteArray stderrText = process.readAllStandardError();
  if (errors) *errors = QString::fromUtf8(stderrText);
  if (process.exitCode() != 0 || !stderrText.trimmed().isEmpty()) return std::nullopt;
  return seconds;
}

QStringList MySQLArguments(const TServerAccess& access) {
  return {QStringLiteral("-h"), access.host, QStringLiteral("-P"), access.port, QStringLiteral("-u"), access.user};
}

QString FirebirdUrl(const TServerAccess& access) {
  return access.host + u'/' + access.port + u':' + access.database;
}

void BM_LiveImport(benchmark::State& state, TServerKind kind) {
  const std::optional<TServerAccess> server = TestSupport::ServerAccess(kind);
  if (!server) {
    state.SkipWithError(TestSupport::SkipHint(kind).c_str());
    return;
  }
  const bool mysql = kind == TServerKind::MariaDB;
  // QUINTOR_BENCH_MYSQL_SCHEMA (QUINTOR_BENCH_FB_SCHEMA) names a database an
  // earlier run made, to measure again without making it anew.
  const QString reuse = qEnvironmentVariable(mysql ? "QUINTOR_BENCH_MYSQL_SCHEMA" : "QUINTOR_BENCH_FB_SCHEMA");
  std::unique_ptr<TestSupport::TScratchDatabase> scratch;
  TServerAccess access = *server;
  if (reuse.isEmpty()) {
    scratch = std::make_unique<TestSupport::TScratchDatabase>(kind, *server);
    access = scratch->Access();
  } else {
    access.database = reuse;
  }
  QString errors;
  if (reuse.isEmpty()) {
    const std::optional<double> built =
        mysql ? RunTool(QStringLiteral("mysql"), access, MySQLArguments(access) << access.database,
                        SchemaScript(kind), &errors)
              : RunTool(QStringLiteral("isql-fb"), access, {QStringLiteral("-q"), FirebirdUrl(access)},
                        SchemaScript(kind), &errors);
    if (!built) {
      state.SkipWithError(("the schema could not be made: " + errors.toStdString()).c_str());
      return;
    }
  }

  TestSupport::TFixtureTarget target;
  double importSeconds = 0;
  int entities = 0;
  int relationships = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<TDBConnection> connection =
        TestSupport::ConnectTo(kind, access, QLatin1StringView(TestSupport::TFixtureTarget::kId));
    TKORDataDictionary dictionary;
    dictionary.SetTargetDBMS(QLatin1StringView(TestSupport::TFixtureTarget::kId));
    TestSupport::ImportAll(*connection, dictionary);
    const double seconds = timer.nsecsElapsed() / 1e9;
    state.SetIterationTime(seconds);
    importSeconds += seconds;
    QList<TKOREntity*> tables;
    dictionary.GetEntities(tables);
    entities = static_cast<int>(tables.size());
    relationships = dictionary.RelationshipCount();
  }
  if (entities != kTables || relationships != 3000) {
    state.SkipWithError(QStringLiteral("imported %1 tables and %2 relationships").arg(entities).arg(relationships)
                            .toStdString()
                            .c_str());
    return;
  }
  // The server's own schema dump of the same database, side by side.
  const std::optional<double> tool =
      mysql ? RunTool(QStringLiteral("mysqldump"), access,
                      MySQLArguments(access) << QStringLiteral("--no-data") << access.database, {}, &errors)
            : RunTool(QStringLiteral("isql-fb"), access, {QStringLiteral("-x"), FirebirdUrl(access)}, {}, &errors);
  if (!tool) {
    state.SkipWithError(("the dump tool failed: " + errors.toStdString()).c_str());
    return;
  }
  const double mean = importSeconds / static_cast<double>(state.iterations());
  state.counters["tables"] = entities;
  state.counters["relationships"] = relationships;
  state.counters["dump_s"] = *tool;
  state.counters["import_s"] = mean;
  state.counters["speedup"] = *tool / mean;
}
BENCHMARK_CAPTURE(BM_LiveImport, MariaDB, TServerKind::MariaDB)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LiveImport, Firebird, TServerKind::Firebird)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
