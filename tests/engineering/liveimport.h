#pragma once

// What the import tests of the live connections share: a connection to a
// scratch database, a schema made by plain SQL, and the import of it into a
// new dictionary.

#include "scratchdatabase.h"
#include "zConnectionClasses.h"
#include "zDBConnection.h"
#include "zDataDictionary.h"
#include "zEntity.h"
#include "zImporter.h"
#include "zSettingsList.h"

#include <memory>

namespace TestSupport {

inline std::unique_ptr<TDBConnection> ConnectTo(TServerKind kind, const TServerAccess& access, const QString& dbid) {
  std::unique_ptr<TDBConnection> connection = CreateConnection(ServerDriverName(kind));
  TKORSettingsList& params = connection->Params();
  params.StoreValue(QStringLiteral("Host"), access.host);
  params.StoreValue(QStringLiteral("Port"), access.port);
  params.StoreValue(QStringLiteral("DatabaseName"), access.database);
  params.StoreValue(QStringLiteral("UserName"), access.user);
  params.StoreValue(QStringLiteral("Password"), access.password);
  if (!dbid.isEmpty()) connection->SetDBID(dbid);
  connection->Connect();
  return connection;
}

// Runs each statement as it stands; the first failure ends the test's setup.
inline void RunStatements(TDBConnection& connection, const QStringList& statements) {
  for (const QString& statement : statements) connection.ExecSQL(statement);
}

// Imports every table of the database (or the selected ones) into the
// dictionary, whose target must be set; ReverseEngineer's answer.
inline bool ImportAll(TDBConnection& connection, TKORDataDictionary& dictionary, const QStringList& selected = {}) {
  if (selected.isEmpty())
    connection.GetTableNames(connection.SelectedTables());
  else
    connection.SelectedTables() = selected;
  return connection.ReverseEngineer(&dictionary, nullptr);
}

// Every table of the database imported through the import entry point, as
// a user runs it, on the chosen target; the log's lines.
inline QStringList ImportLive(TServerKind kind, const TServerAccess& access, TKORDataDictionary& dictionary,
                              const QString& chosenTarget) {
  std::unique_ptr<TDBConnection> lister = ConnectTo(kind, access, chosenTarget);
  TKORImporter importer;
  lister->GetTableNames(importer.SelectedTables());
  importer.SetDBID(chosenTarget);
  TKORSettingsList& params = importer.Params();
  params.StoreValue(QStringLiteral("Host"), access.host);
  params.StoreValue(QStringLiteral("Port"), access.port);
  params.StoreValue(QStringLiteral("DatabaseName"), access.database);
  params.StoreValue(QStringLiteral("UserName"), access.user);
  params.StoreValue(QStringLiteral("Password"), access.password);
  importer.Import(dictionary);
  return importer.Log();
}

// The log's lines joined for a failure message.
inline std::string LogText(const TDBConnection& connection) { return connection.Lines().join(u'\n').toStdString(); }

}  // namespace TestSupport
