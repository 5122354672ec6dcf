#pragma once

#include "zDBConnection.h"
#include "zServerWatch.h"

#include <QSqlDatabase>
#include <QSqlQuery>

// The dataset of a Qt SQL query. Open runs the SQL (with the parameters bound
// when there are any) and stands on the first row; Exec runs it without a
// result. Errors of the driver become EDatabaseError with the driver's text
// and the statement as detail; a wait on the server that lasts too long, or
// is cancelled, EConnectionLost (the connection's TDBServerWatch).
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
  // Lets go of the query, which may end a transaction on the server.
  void ReleaseQuery();

  QSqlDatabase m_database;
  TDBServerWatch* m_watch;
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
//
// Every wait on the server, from the connect to the close, is bounded by the
// connection's watch (Watch): a server that stops answering ends the call
// within TDBServerWatch::LimitMs with EConnectionLost, and Interrupt ends it
// at once from any thread.
class TDBSqlConnection : public TDBConnection {
public:
  // How long a login, and one read or write of a query, may wait on a server
  // that does not answer, by the client library's own reckoning. The watch
  // ends a wait sooner.
  static constexpr int kLoginTimeoutSeconds = 8;
  static constexpr int kQueryTimeoutSeconds = 60;

  // Throws EDatabaseError when Qt has no such driver.
  explicit TDBSqlConnection(const QString& qtDriverName);
  ~TDBSqlConnection() override;

  const QSqlDatabase& Database() const { return m_database; }
  const QString& QtDriverName() const { return m_qtDriverName; }
  TDBServerWatch& Watch() { return m_watch; }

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
  void Interrupt() override;
  QString LostMessage() const override;

protected:
  // Driver options for the connection (QSqlDatabase::setConnectOptions).
  virtual QString ConnectOptions() const;
  // The port the driver uses when PORT gives none; 0 when not known.
  int DefaultPort() const;
  // The server as messages name it: HOST, and ":" PORT when one is given.
  QString ServerText() const;

private:
  QString m_qtDriverName;
  QString m_connectionName;
  // Before the database: its queries are bounded by it up to the close.
  TDBServerWatch m_watch;
  QSqlDatabase m_database;
};
