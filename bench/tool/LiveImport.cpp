// Reverse-engineers every table of a live database and writes the creation
// script of the imported model, from process start to file written, for the
// side-by-side run with the server's own schema dump in bench/compare.sh:
//
//   QUINTOR_DB_PASSWORD=... quintor_liveimport DRIVER TARGET HOST PORT DATABASE USER SCRIPT.sql
//
// DRIVER is a connection class ("mysql", "interbase"), TARGET the target the
// model is made for ("mysql5", "firebird3"). The password comes from the
// environment, never from the command line, where other users see it.
// Prints the number of tables and relationships imported.

#include "CreationScript.h"
#include "ToolMain.h"
#include "zDataDictionary.h"
#include "zEntity.h"
#include "zSettingsList.h"

#include <cstdio>

namespace {

int ImportDatabase(const QStringList& arguments) {
  std::unique_ptr<TDBConnection> connection = CreateConnection(arguments[0]);
  TKORSettingsList& params = connection->Params();
  params.StoreValue(QStringLiteral("Host"), arguments[2]);
  params.StoreValue(QStringLiteral("Port"), arguments[3]);
  params.StoreValue(QStringLiteral("DatabaseName"), arguments[4]);
  params.StoreValue(QStringLiteral("UserName"), arguments[5]);
  params.StoreValue(QStringLiteral("Password"), qEnvironmentVariable("QUINTOR_DB_PASSWORD"));
  connection->SetDBID(arguments[1]);
  connection->Connect();
  TKORDataDictionary dictionary;
  dictionary.SetTargetDBMS(arguments[1]);
  connection->GetTableNames(connection->SelectedTables());
  connection->ReverseEngineer(&dictionary, nullptr);
  if (connection->ErrorCount() > 0) {
    for (const QString& line : connection->Lines())
      if (line.startsWith(QLatin1StringView("Error : "))) std::fprintf(stderr, "%s\n", qPrintable(line));
    throw EKORError(QStringLiteral("the import logged errors"));
  }
  connection.reset();
  WriteCreationScript(dictionary, arguments[6]);
  QList<TKOREntity*> entities;
  dictionary.GetEntities(entities);
  std::printf("%lld tables, %d relationships\n", static_cast<long long>(entities.size()),
              dictionary.RelationshipCount());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  BenchTool::PrepareProcess();
  QCoreApplication app(argc, argv);
  return BenchTool::Run("DRIVER TARGET HOST PORT DATABASE USER SCRIPT.sql", 7, ImportDatabase);
}
