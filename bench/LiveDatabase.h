#pragma once

// The large live databases the import is timed on, made on the test servers
// the first time a size is needed and kept there (quintor_bench_live_v2_<tables>):
// a later run finds one complete by the mark the making writes last and
// starts at once. Shared by the live import benchmark and the tool that makes
// the databases for bench/compare.sh.

#include "scratchdatabase.h"

#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace BenchLive {

using TestSupport::TServerAccess;
using TestSupport::TServerKind;

// The name of the kept database of that many tables; the number after "v"
// changes with the schema below, so that a database of an older schema is
// never taken for one of this.
inline QString LiveDatabaseName(int tables) { return QStringLiteral("quintor_bench_live_v2_%1").arg(tables); }

// Every table refers to the one before it, every odd one also to the table
// at half its number, and the first to itself.
inline int ExpectedRelationships(int tables) { return tables + tables / 2; }

// The database's comment that the making writes after every table: a
// database without it was left unfinished, or made before there was a mark,
// and is made again.
inline QString CompleteMark(int tables) { return QStringLiteral("quintor bench live: %1 tables complete").arg(tables); }

// The schema of `tables` tables of fourteen columns of eleven types: a
// composite primary key, a unique code, an index on the name and on every
// even table one on two columns, a check on every fourth table, and the
// composite foreign keys of ExpectedRelationships, each declared with its
// table (a parent always exists by then). Firebird commits every fifty tables
// rather than after each statement, which makes the schema in minutes, not
// in hours. Both tools stop at the first failing statement, so the
// CompleteMark at the end is written only when all before it were.
inline QString SchemaScript(TServerKind kind, int tables) {
  const bool mysql = kind == TServerKind::MariaDB;
  QString script;
  script.reserve(tables * 1100);
  script +=
      mysql ? QStringLiteral("SET foreign_key_checks = 0;\n") : QStringLiteral("SET BAIL ON;\nSET AUTODDL OFF;\n");
  auto table = [](int i) { return QStringLiteral("T%1").arg(i, 5, 10, QLatin1Char('0')); };
  for (int i = 0; i < tables; ++i) {
    const QString name = table(i);
    QString parts = QStringLiteral(", CONSTRAINT UQ_%1_CODE UNIQUE (CODE)").arg(name);
    if (i % 4 == 0) parts += QStringLiteral(", CONSTRAINT CK_%1_AMOUNT CHECK (AMOUNT >= 0)").arg(name);
    parts += QStringLiteral(", CONSTRAINT FK_%1_PREV FOREIGN KEY (PREV_ID, PREV_SUB) REFERENCES %2 (ID, SUB)")
                 .arg(name, table(i == 0 ? 0 : i - 1));
    if (i % 2 == 1)
      parts += QStringLiteral(", CONSTRAINT FK_%1_HALF FOREIGN KEY (HALF_ID, HALF_SUB) REFERENCES %2 (ID, SUB)"
                              " ON DELETE CASCADE")
                   .arg(name, table(i / 2));
    // Each index as its name and its columns.
    QList<QPair<QString, QString>> indexes{{QStringLiteral("IX_%1_NAME").arg(name), QStringLiteral("NAME")}};
    if (i % 2 == 0) indexes.append({QStringLiteral("IX_%1_VALID").arg(name), QStringLiteral("VALID_FROM, AMOUNT")});
    if (mysql)
      for (const auto& [index, columns] : std::as_const(indexes))
        parts += QStringLiteral(", INDEX %1 (%2)").arg(index, columns);
    script += QStringLiteral("CREATE TABLE %1 (ID INTEGER NOT NULL, SUB INTEGER NOT NULL, CODE CHAR(10) NOT NULL,"
                             " NAME VARCHAR(40), AMOUNT DECIMAL(10,2) DEFAULT 0, QUANTITY BIGINT DEFAULT 1 NOT NULL,"
                             " RATE DOUBLE PRECISION, VALID_FROM DATE, CHANGED_AT %2, NOTE %3, PREV_ID INTEGER,"
                             " PREV_SUB INTEGER, HALF_ID INTEGER, HALF_SUB INTEGER, PRIMARY KEY (ID, SUB)%4)%5;\n")
                  .arg(name, mysql ? QStringLiteral("DATETIME") : QStringLiteral("TIMESTAMP"),
                       mysql ? QStringLiteral("TEXT") : QStringLiteral("BLOB SUB_TYPE TEXT"), parts,
                       mysql ? QStringLiteral(" ENGINE=InnoDB") : QString());
    if (!mysql)
      for (const auto& [index, columns] : std::as_const(indexes))
        script += QStringLiteral("CREATE INDEX %1 ON %2 (%3);\n").arg(index, name, columns);
    if (!mysql && i % 50 == 49) script += QStringLiteral("COMMIT;\n");
  }
  script += mysql ? QStringLiteral("ALTER DATABASE COMMENT = '%1';\n").arg(CompleteMark(tables))
                  : QStringLiteral("COMMIT;\nCOMMENT ON DATABASE IS '%1';\nCOMMIT;\n").arg(CompleteMark(tables));
  return script;
}

// The program with the server's password in its environment, never on its
// command line; `output` takes what it printed. Returns the seconds it ran,
// or none when it failed or printed an error.
inline std::optional<double> RunTool(const QString& program, const TServerAccess& access, const QStringList& arguments,
                              const QString& input, QString* errors, QString* output = nullptr) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("MYSQL_PWD"), access.password);
  environment.insert(QStringLiteral("ISC_USER"), access.user);
  environment.insert(QStringLiteral("ISC_PASSWORD"), access.password);
  QProcess process;
  process.setProcessEnvironment(environment);
  if (!output) process.setStandardOutputFile(QProcess::nullDevice());
  QElapsedTimer timer;
  timer.start();
  process.start(program, arguments);
  if (!process.waitForStarted(10000)) {
    if (errors) *errors = program + QStringLiteral(" did not start");
    return std::nullopt;
  }
  process.write(input.toUtf8());
  process.closeWriteChannel();
  // mysqldump of the largest database takes over twenty minutes.
  if (!process.waitForFinished(3 * 60 * 60 * 1000)) return std::nullopt;
  const double seconds = timer.nsecsElapsed() / 1e9;
  const QByteArray stderrText = process.readAllStandardError();
  if (errors) *errors = QString::fromUtf8(stderrText);
  if (output) *output = QString::fromUtf8(process.readAllStandardOutput());
  if (process.exitCode() != 0 || !stderrText.trimmed().isEmpty()) return std::nullopt;
  return seconds;
}

inline QStringList MySQLArguments(const TServerAccess& access) {
  return {QStringLiteral("-h"), access.host, QStringLiteral("-P"), access.port, QStringLiteral("-u"), access.user};
}

inline QString FirebirdUrl(const TServerAccess& access) {
  return access.host + u'/' + access.port + u':' + access.database;
}

// The one value the query gives, as the tool prints it; none when it cannot
// be asked (a Firebird database that does not exist).
inline std::optional<QString> AskValue(TServerKind kind, const TServerAccess& access, const QString& query) {
  QString output;
  const std::optional<double> ran =
      kind == TServerKind::MariaDB
          ? RunTool(QStringLiteral("mysql"), access, MySQLArguments(access) << QStringLiteral("-N"), query + u'\n',
                    nullptr, &output)
          : RunTool(QStringLiteral("isql-fb"), access, {QStringLiteral("-q"), FirebirdUrl(access)},
                    QStringLiteral("SET HEADING OFF;\n") + query + u'\n', nullptr, &output);
  if (!ran) return std::nullopt;
  return output.trimmed();
}

// Whether the database holds the whole schema of that many tables: its
// CompleteMark first, then the count of its tables.
inline bool IsComplete(TServerKind kind, const TServerAccess& access, int tables) {
  const bool mysql = kind == TServerKind::MariaDB;
  const std::optional<QString> mark =
      AskValue(kind, access,
               mysql ? QStringLiteral("SELECT SCHEMA_COMMENT FROM information_schema.SCHEMATA"
                                      " WHERE SCHEMA_NAME = '%1';")
                           .arg(access.database)
                     : QStringLiteral("SELECT CAST(RDB$DESCRIPTION AS VARCHAR(100)) FROM RDB$DATABASE;"));
  if (mark != CompleteMark(tables)) return false;
  const std::optional<QString> count =
      AskValue(kind, access,
               mysql ? QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1';")
                           .arg(access.database)
                     : QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NULL"
                                      " AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0;"));
  return count == QString::number(tables);
}

// Drops what is left of an incomplete database (nothing when there is none)
// and makes the database anew, empty. Returns false with the tool's errors.
inline bool RecreateDatabase(TServerKind kind, const TServerAccess& access, QString* errors) {
  if (kind == TServerKind::MariaDB) {
    return RunTool(QStringLiteral("mysql"), access, MySQLArguments(access),
                   QStringLiteral("DROP DATABASE IF EXISTS `%1`;\nCREATE DATABASE `%1` CHARACTER SET utf8mb4;\n")
                       .arg(access.database),
                   errors)
        .has_value();
  }
  // There is no "drop if exists": a failing drop means there was nothing.
  RunTool(QStringLiteral("isql-fb"), access, {QStringLiteral("-q"), FirebirdUrl(access)},
          QStringLiteral("DROP DATABASE;\n"), nullptr);
  return RunTool(QStringLiteral("isql-fb"), access, {QStringLiteral("-q")},
                 QStringLiteral("CREATE DATABASE '%1' USER '%2' PASSWORD '%3' DEFAULT CHARACTER SET UTF8;\n")
                     .arg(FirebirdUrl(access), access.user, access.password),
                 errors)
      .has_value();
}

// The database of that many tables, made unless the server holds it
// complete already. Returns its access data, or none with the reason in
// `errors`.
inline std::optional<TServerAccess> LiveDatabase(TServerKind kind, const TServerAccess& server, int tables,
                                          QString* errors) {
  TServerAccess access = server;
  if (kind == TServerKind::MariaDB) {
    access.database = LiveDatabaseName(tables);
  } else {
    // Beside the shared test database, in the folder the server may write.
    const QString folder = server.database.left(server.database.lastIndexOf(u'/') + 1);
    access.database = folder + LiveDatabaseName(tables) + QStringLiteral(".fdb");
  }
  if (IsComplete(kind, access, tables)) return access;
  std::fprintf(stderr, "Making %s with %d tables on %s (once; it is kept for later runs)...\n",
               qPrintable(access.database), tables, kind == TServerKind::MariaDB ? "MariaDB" : "Firebird");
  if (!RecreateDatabase(kind, access, errors)) return std::nullopt;
  const std::optional<double> built =
      kind == TServerKind::MariaDB
          ? RunTool(QStringLiteral("mysql"), access, MySQLArguments(access) << access.database,
                    SchemaScript(kind, tables), errors)
          : RunTool(QStringLiteral("isql-fb"), access, {QStringLiteral("-q"), FirebirdUrl(access)},
                    SchemaScript(kind, tables), errors);
  if (!built) return std::nullopt;
  std::fprintf(stderr, "Made %s in %.0f s.\n", qPrintable(access.database), *built);
  return access;
}

}  // namespace BenchLive
