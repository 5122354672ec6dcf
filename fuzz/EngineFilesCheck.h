#pragma once

// The check of the NexusDB and DBISAM imports on the embedded engine's files
// (shared with the test that replays the kept corpus). The first byte of the
// input says what the rest becomes in a database folder of its own:
//   bits 0-1  0 a table file whole, 1 the catalogue file whole, 2 the stored
//             value of a row of a sound table, 3 the stored value of a
//             trigger row of a sound catalogue
//   bit 2     the folder is read as DBISAM 4 instead of NexusDB V2
// The folder is imported as a user imports it, then every table and system
// table is read through the engine's SQL. Any input may be refused; none may
// crash the program, keep it waiting, or end without a word.

#include "zDBISAMConnection.h"
#include "zDataDictionary.h"
#include "zEngine.h"
#include "zEngineSql.h"
#include "zExceptions.h"
#include "zNexusDBConnection.h"
#include "zSettingsList.h"

#include "FuzzFiles.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <memory>

namespace FuzzChecks {

// Beyond this an import kept its user waiting: a finding.
inline constexpr qint64 kMaxEngineImportMs = 10000;

// Replaces the stored value of every row of `table` ("engine_rows" of a table
// file, "system_rows" of the catalogue) with the bytes, as a damaged file
// would hold them. False when the file cannot be written.
inline bool PlantStoredValue(const QString& file, const char* table, QByteArrayView bytes) {
  sqlite3* db = nullptr;
  bool done = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
  sqlite3_stmt* statement = nullptr;
  const QByteArray sql = QByteArray("UPDATE ") + table + " SET data = ?";
  done = done && sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK &&
         sqlite3_bind_blob(statement, 1, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
         sqlite3_step(statement) == SQLITE_DONE;
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return done;
}

// Empty when the import and the reads ended in time, with the model or with an
// error; else what went wrong.
inline QString CheckEngineFiles(QByteArrayView input) {
  if (input.isEmpty()) return {};
  QTemporaryDir dir;
  if (!dir.isValid()) return {};
  const int mode = static_cast<quint8>(input.front()) & 3;
  const bool dbisam = (static_cast<quint8>(input.front()) & 4) != 0;
  const QByteArrayView rest = input.sliced(1);
  const TEngineDialect& dialect = dbisam ? DBISAM4Dialect() : NexusDB2Dialect();
  const QString tableFile = dir.filePath(QStringLiteral("T") + dialect.tableExtension);
  const QString catalogue = dir.filePath(QStringLiteral("engine.catalogue"));
  try {
    TEngineDatabase database(dir.path(), dialect);
    if (mode == 0 && !WriteFileBytes(tableFile, rest)) return {};
    if (mode == 1 && !WriteFileBytes(catalogue, rest)) return {};
    if (mode == 2) {
      TEngineSql sql(database);
      sql.Execute(QStringLiteral("CREATE TABLE T (ID INTEGER, N VARCHAR(10))"));
      sql.Execute(QStringLiteral("INSERT INTO T VALUES (1, 'a')"));
      if (!PlantStoredValue(tableFile, "engine_rows", rest)) return {};
    }
    if (mode == 3) {
      TEngineSql sql(database);
      sql.Execute(QStringLiteral("CREATE TABLE T (ID INTEGER)"));
      // The engine writes its catalogue only where it has one.
      if (!dialect.systemTables) return {};
      database.AddSystemRow(QStringLiteral("#triggers"), {{QStringLiteral("TRIGGER_NAME"), QStringLiteral("TR")},
                                                          {QStringLiteral("TRIGGER_TARGET"), QStringLiteral("T")}});
      if (!PlantStoredValue(catalogue, "system_rows", rest)) return {};
    }
  } catch (const EKORError& error) {
    return QStringLiteral("the fixture could not be made: ") + error.Message();
  }

  QElapsedTimer timer;
  timer.start();
  std::unique_ptr<TEngineConnection> connection;
  if (dbisam)
    connection = std::make_unique<TDBISAM4Connection>();
  else
    connection = std::make_unique<TNexusDB2Connection>();
  const QString target = dbisam ? QStringLiteral("dbisam4") : QStringLiteral("nexusdb2");
  try {
    connection->Params().StoreValue(QStringLiteral("DatabaseDirectory"), dir.path());
    connection->SetDBID(target);
    connection->SelectedTables() = QStringList{QStringLiteral("T")};
    TKORDataDictionary dictionary;
    dictionary.SetTargetDBMS(target);
    connection->Connect();
    connection->ReverseEngineer(&dictionary, nullptr);
  } catch (const EKORError& error) {
    if (error.Message().isEmpty()) return QStringLiteral("an import error without a message");
  }
  TEngineDatabase database(dir.path(), dialect);
  QStringList tables = database.TableNames();
  if (dialect.systemTables) tables << QStringLiteral("#triggers") << QStringLiteral("#views");
  for (const QString& table : std::as_const(tables)) {
    try {
      TEngineSql sql(database);
      sql.Execute(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
    } catch (const EKORError& error) {
      if (error.Message().isEmpty()) return QStringLiteral("a read of \"%1\" failed without a message").arg(table);
    }
  }
  if (timer.elapsed() > kMaxEngineImportMs) return QStringLiteral("the import took %1 ms").arg(timer.elapsed());
  return {};
}

}  // namespace FuzzChecks
