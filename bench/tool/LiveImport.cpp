// Reverse-engineers every table of a live database and writes the creation
// script of the imported model, from process start to file written, for the
// side-by-side run with the server's own schema dump in bench/compare.sh:
//
//   QUINTOR_DB_PASSWORD=... quintor_liveimport DRIVER TARGET HOST PORT DATABASE USER SCRIPT.sql
//
// DRIVER is a connection class ("mysql", "interbase"), TARGET the target the
// model is made for ("mysql5", "firebird3"). The password comes from the
// environment, never from the command line, where other users see it.
// Prints the number of tables and relationships imported. With
// QUINTOR_BENCH_CATALOGUE=FILE it also writes the catalogue statements the
// import ran, their values in place, as a script for the server's own client:
// the floor that compare.sh runs beside it.

#include "CreationScript.h"
#include "ToolMain.h"
#include "zCatalogueImport.h"
#include "zDataDictionary.h"
#include "zEntity.h"
#include "zSettingsList.h"

#include <QFile>
#include <QMutex>

#include <cstdio>

namespace {

// The statements in the order they ran; an import may read on more than one thread.
QMutex recordedStatementsLock;
QStringList recordedStatements;

// A bound value as a literal of the statement.
QString Literal(const QVariant& value) {
  if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong) return value.toString();
  QString text = value.toString();
  text.replace(u'\\', QStringLiteral("\\\\"));
  text.replace(u'\'', QStringLiteral("''"));
  return u'\'' + text + u'\'';
}

void RecordStatement(const QString& statement, const QVariantList& values) {
  QString text;
  qsizetype next = 0;
  for (const QChar c : statement) {
    if (c == u'?' && next < values.size())
      text += Literal(values.at(next++));
    else
      text += c;
  }
  const QMutexLocker lock(&recordedStatementsLock);
  recordedStatements.append(text);
}

// The statements recorded, one to a line, ended by ";". isql lists the rows
// field by field, where its table form pads every text to its column's width.
void WriteStatements(const QString& driver, const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw EKORError(QStringLiteral("cannot write %1").arg(path));
  QString script;
  if (driver == u"interbase") script = QStringLiteral("SET LIST ON;\nSET BLOB ALL;\n");
  for (const QString& statement : recordedStatements) script += statement + QStringLiteral(";\n");
  if (file.write(script.toUtf8()) < 0 || !file.flush()) throw EKORError(QStringLiteral("cannot write %1").arg(path));
}

int ImportDatabase(const QStringList& arguments) {
  std::unique_ptr<TDBConnection> connection = CreateConnection(arguments[0]);
  TKORSettingsList& params = connection->Params();
  params.StoreValue(QStringLiteral("Host"), arguments[2]);
  params.StoreValue(QStringLiteral("Port"), arguments[3]);
  params.StoreValue(QStringLiteral("DatabaseName"), arguments[4]);
  params.StoreValue(QStringLiteral("UserName"), arguments[5]);
  params.StoreValue(QStringLiteral("Password"), qEnvironmentVariable("QUINTOR_DB_PASSWORD"));
  connection->SetDBID(arguments[1]);
  const QString statementsFile = qEnvironmentVariable("QUINTOR_BENCH_CATALOGUE");
  if (!statementsFile.isEmpty()) SetCatalogueStatementObserver(RecordStatement);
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
  if (!statementsFile.isEmpty()) WriteStatements(arguments[0], statementsFile);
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
