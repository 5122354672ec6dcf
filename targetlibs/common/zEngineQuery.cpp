/*
 * Binds the query, connection and restructure classes to the file engine. A query holds a function
 * that yields the database, and each run calls it again, so a changed folder counts from the next
 * run; the statement then executes and its rows, if it has result fields, go into the dataset.
 * Table comments bypass SQL and are written straight into the table's dictionary.
 */
#include "zEngineQuery.h"

#include "zEntity.h"
#include "zExceptions.h"
#include "zSettingsList.h"

#include <QCoreApplication>
#include <QDir>

void TEngineDataSet::Run(const TDBParams* params) {
  Close();
  TEngineDatabase database = m_database();
  TEngineSql sql(database);
  if (params)
    for (int i = 0; i < params->Count(); ++i) sql.SetParam(params->At(i).name, params->At(i).value);
  sql.Execute(m_sql.join(u'\n'));
  // A statement without result fields leaves the dataset as Close left it, with no rows of an
  // earlier run.
  if (!sql.ResultFields().isEmpty()) SetResult(sql.ResultFields(), sql.ResultRows());
}

TEngineQuery::TEngineQuery(TDBConnection* connection, std::function<TEngineDatabase()> database)
    : TDBParamsQuery(connection), m_database(std::move(database)) {
  // Passes the member, since the parameter was moved from. The cast in DataSetOf relies on this
  // class being set here.
  SetDataSet(std::make_unique<TEngineDataSet>(m_database));
}

TEngineDataSet& TEngineQuery::DataSetOf() { return static_cast<TEngineDataSet&>(*DataSet()); }

void TEngineQuery::OpenQuery() {
  if (TableMode()) {
    TDBParamsQuery::OpenQuery();
    return;
  }
  DataSetOf().Run(&m_params);
}

void TEngineQuery::ExecQuery() { DataSetOf().Run(&m_params); }

QString DatabaseDirectory(const TDBConnection& connection) {
  return connection.Params().GetValue(QStringLiteral("DatabaseDirectory"));
}

bool TEngineRestructure::CreateDatabase() {
  if (ScriptOnly() || !Connection()) return true;
  const QString folder = DatabaseDirectory(*Connection());
  if (folder.trimmed().isEmpty())
    throw EDatabaseError(QCoreApplication::translate("Engine", "No database folder is given."));
  if (!QDir().mkpath(folder))
    throw EDatabaseError(
        QCoreApplication::translate("Engine", "Unable to create directory \"%1\".").arg(QDir::toNativeSeparators(folder)));
  return true;
}

bool TEngineRestructure::ModifyTableComment(TKOREntity& entity) {
  const auto* connection = dynamic_cast<const TEngineConnection*>(Connection());
  if (ScriptOnly() || !connection) return false;
  TEngineDatabase database = connection->Database();
  TEngineTable table = database.ReadTable(entity.GetName());
  table.description = entity.Description();
  // Writes the whole definition back with one value changed; the rows of the table are not
  // touched.
  database.WriteTable(table);
  return true;
}

void TEngineConnection::Connect() {
  if (!Database().Exists())
    throw EDatabaseError(QCoreApplication::translate("Engine", "The database folder \"%1\" does not exist.")
                             .arg(QDir::toNativeSeparators(DatabaseDirectory(*this))));
}
