#pragma once

#include "zDBConnection.h"

#include <QSqlDatabase>
#include <QSqlQuery>

// The dataset of a Qt SQL query. Open runs the SQL (with the parameters bound
// when there are any) and stands on the first row; Exec runs it without a
// result. Errors of the driver become EDatabaseError with the driver's text
// and the statement as detail.
class TDBSqlDataSet : public TDBDataSet {
public:
  explicit TDBSqlDataSet(const QSqlDatabase& database);

  QStringList* SQL() override { return &m_sql; }
  void Open() override;
  void Close() override;
  bool Active() const override { return m_active; }
  void First() override;
  void Next() override;
  bool Eof() const override { return m_eof; }

  // Runs the SQL without keeping a result; every result a multi-statement text
  // returns is read, so an error in a later statement is not lost.
  void Exec();
  TDBParams& Params() { return m_params; }
  // The statement as it is sent: the SQL entries joined by "\n".
  QString StatementText() const;

private:
  void Run();
  void ReadRow();

  QSqlDatabase m_database;
  QSqlQuery m_query;
  QStringList m_sql;
  TDBParams m_params;
  bool m_active = false;
  bool m_eof = true;
};

// The query of the connections built on Qt SQL.
class TDBSqlQuery : public TDBParamsQuery {
public:
  TDBSqlQuery(TDBConnection* connection, const QSqlDatabase& database);

  void CreateDataSet() override;
  TDBParams* GetParams() override;
  void ExecQuery() override;

  TDBSqlDataSet& SqlDataSet() const { return static_cast<TDBSqlDataSet&>(*DataSet()); }

private:
  QSqlDatabase m_database;
};

// A connection through a Qt SQL driver ("QMYSQL", "QIBASE", ...): HOST, PORT,
// DATABASENAME, USERNAME and PASSWORD of Params open it. The base of the
// connections of the database systems that Qt SQL reaches; as it stands it
// runs SQL and lists tables but imports nothing.
class TDBSqlConnection : public TDBConnection {
public:
  // How long a login, and one read or write of a query, may wait on a server
  // that does not answer.
  static constexpr int kLoginTimeoutSeconds = 8;
  static constexpr int kQueryTimeoutSeconds = 60;

  // Throws EDatabaseError when Qt has no such driver.
  explicit TDBSqlConnection(const QString& qtDriverName);
  ~TDBSqlConnection() override;

  const QSqlDatabase& Database() const { return m_database; }
  const QString& QtDriverName() const { return m_qtDriverName; }

  // DATABASENAME, and " on " HOST when a host is given.
  QString GetDatabaseName() override;
  std::unique_ptr<TDBQuery> CreateQuery() override;
  // Throws EDatabaseError "Could not connect to database <name>: <driver's
  // text>" when the database cannot be opened; the password appears in no
  // message.
  void Connect() override;
  void Disconnect() override;
  // The user tables (no views, no system tables) sorted by name.
  void GetTableNames(QStringList& names) override;

protected:
  // Driver options for the connection (QSqlDatabase::setConnectOptions).
  virtual QString ConnectOptions() const;

private:
  QString m_qtDriverName;
  QString m_connectionName;
  QSqlDatabase m_database;
};
