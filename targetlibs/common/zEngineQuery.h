#pragma once

#include "zDBConnection.h"
#include "zEngine.h"
#include "zEngineSql.h"
#include "zRestructure.h"

#include <QList>
#include <QStringList>
#include <QVariant>

// The dataset of a query on the engine: its SQL runs through TEngineSql on
// the database the query's connection names.
class TEngineDataSet : public TDBRowsDataSet {
public:
  explicit TEngineDataSet(std::function<TEngineDatabase()> database) : m_database(std::move(database)) {}

  QStringList* SQL() override { return &m_sql; }
  void Open() override { Run(nullptr); }
  // Runs the statement with the parameters; a SELECT leaves its rows open.
  void Run(const TDBParams* params);

private:
  std::function<TEngineDatabase()> m_database;
  QStringList m_sql;
};

// A query with parameters on the engine.
class TEngineQuery : public TDBParamsQuery {
public:
  TEngineQuery(TDBConnection* connection, std::function<TEngineDatabase()> database);

  TDBParams* GetParams() override { return &m_params; }
  void OpenQuery() override;
  void ExecQuery() override;

private:
  TEngineDataSet& DataSetOf();

  std::function<TEngineDatabase()> m_database;
  TDBParams m_params;
};

// The DatabaseDirectory parameter of a connection (any case).
QString DatabaseDirectory(const TDBConnection& connection);

// A connection to a database folder of the engine, named by the parameter
// DatabaseDirectory (with or without a trailing separator). Nothing stays
// open: every operation opens the table files it needs.
class TEngineConnection : public TDBConnection {
public:
  TEngineDatabase Database() const { return TEngineDatabase(DatabaseDirectory(*this), m_dialect); }

  QString GetDatabaseName() override { return DatabaseDirectory(*this); }
  // Throws EDatabaseError when the folder does not exist: a folder that is not
  // there is a failed import, never an empty model.
  void Connect() override;
  void Disconnect() override {}
  // The table files of the folder, without folder and extension.
  void GetTableNames(QStringList& names) override { names = Database().TableNames(); }

protected:
  explicit TEngineConnection(const TEngineDialect& dialect) : m_dialect(dialect) {}

private:
  const TEngineDialect& m_dialect;
};

// The restructure engine of the engine's connections: creating the database
// makes its folder, and a table's description goes into the table's own data
// dictionary, where the import reads it back.
class TEngineRestructure : public TDBRestructure {
public:
  using TDBRestructure::TDBRestructure;

  // Throws EDatabaseError without a folder or when it cannot be made.
  bool CreateDatabase() override;
  // Live only: a script has no statement for it (false).
  bool ModifyTableComment(TKOREntity& entity) override;
};
