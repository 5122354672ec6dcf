#pragma once

#include "zChildProcess.h"
#include "zLogger.h"
#include "zNamedObject.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <memory>

class TDBConnection;
class TDBRestructure;
class TKORDataDictionary;
class TKORDatabaseSettings;
class TKORSettingsList;

// The restructure engine is built above the connections, so the connection
// that owns one deletes it through this deleter, defined with the engine. It
// takes over from a plain unique_ptr of any engine class.
struct TDBRestructureDeleter {
  TDBRestructureDeleter() = default;
  template <class T> TDBRestructureDeleter(std::default_delete<T>) {}
  void operator()(TDBRestructure* restructure) const;
};
using TDBRestructurePtr = std::unique_ptr<TDBRestructure, TDBRestructureDeleter>;

// Keys of the connection parameters (compared without regard to case) and the
// captions the engineering dialogs show for them.
namespace KORConnectionParam {
inline constexpr char ServerName[] = "SERVERNAME";
inline constexpr char DatabaseName[] = "DATABASENAME";
inline constexpr char Host[] = "HOST";
inline constexpr char Port[] = "PORT";
inline constexpr char UseNTLogin[] = "USENTLOGIN";
inline constexpr char DatabaseDirectory[] = "DATABASEDIRECTORY";
inline constexpr char DatabaseFile[] = "DATABASEFILE";
inline constexpr char UserName[] = "USERNAME";
inline constexpr char Password[] = "PASSWORD";
inline constexpr char SQLCreateFile[] = "SQLCREATEFILE";
inline constexpr char SQLDropFile[] = "SQLDROPFILE";
inline constexpr char SQLModifyFile[] = "SQLMODIFYFILE";
}  // namespace KORConnectionParam

// "Server name" for SERVERNAME and so on; the key itself for a key of no caption.
QString ConnectionParamCaption(const QString& key);

// One field of a dataset's current row.
struct TDBField {
  QString name;
  QVariant value;

  bool IsNull() const { return value.isNull(); }
  QString AsString() const { return value.toString(); }
  // 0 for a null or non-numeric value.
  qint64 AsInteger() const { return value.toLongLong(); }
};

// What a query needs of a database-access layer's dataset: an SQL text list,
// open, close, moving over the rows and the fields of the current row.
// Subclasses fill the row through SetRow.
class TDBDataSet {
public:
  virtual ~TDBDataSet();

  // The statement as a list of entries joined by "\n"; none for a dataset that
  // takes no SQL.
  virtual QStringList* SQL() { return nullptr; }
  // Runs the statement and stands on its first row. Throws EDatabaseError.
  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual bool Active() const = 0;
  virtual void First() = 0;
  virtual void Next() = 0;
  // True when no row is current: an empty result, past the last row, closed.
  virtual bool Eof() const = 0;

  const QList<TDBField>& Fields() const { return m_fields; }
  // Index of the field of that name (any case); -1 when none.
  int FieldIndex(const QString& name) const;

protected:
  // Sets the fields' names (the result's columns) and forgets the row.
  void SetFieldNames(const QStringList& names);
  // The values of the current row, in field order.
  void SetRowValue(int index, const QVariant& value) { m_fields[index].value = value; }
  void ClearFields();

private:
  QList<TDBField> m_fields;
  QHash<QString, int> m_fieldIndex;  // key: FoldName(name)
};

// A dataset whose whole result is read into memory when it opens: the rows of
// a file-based engine. A subclass's Open reads them and calls SetResult.
class TDBRowsDataSet : public TDBDataSet {
public:
  void Close() override;
  bool Active() const override { return m_active; }
  void First() override;
  void Next() override;
  bool Eof() const override { return !m_active || m_row >= m_rows.size(); }

protected:
  // Names the fields, keeps the rows and stands on the first.
  void SetResult(const QStringList& fieldNames, QList<QVariantList> rows);

private:
  void ShowRow();

  QList<QVariantList> m_rows;
  qsizetype m_row = 0;
  bool m_active = false;
};

// A named query parameter.
struct TDBParam {
  QString name;
  QVariant value;
};

// The parameters of a query, in the order they were set; names compared
// without regard to case.
class TDBParams {
public:
  int Count() const { return static_cast<int>(m_items.size()); }
  const TDBParam& At(int index) const { return m_items.at(index); }
  TDBParam* Find(const QString& name);
  // Sets the value, adding the parameter when it is new.
  void SetValue(const QString& name, const QVariant& value);
  void Clear() { m_items.clear(); }

private:
  QList<TDBParam> m_items;
};

// The query of a connection: a thin wrapper around one dataset of its
// database-access layer. Each database system derives its own; a subclass's
// constructor creates its dataset (CreateDataSet). Errors of the layer
// propagate as EDatabaseError.
class TDBQuery {
public:
  explicit TDBQuery(TDBConnection* connection);
  virtual ~TDBQuery();
  TDBQuery(const TDBQuery&) = delete;
  TDBQuery& operator=(const TDBQuery&) = delete;

  TDBConnection* Connection() const { return m_connection; }
  TDBDataSet* DataSet() const { return m_dataSet.get(); }
  // Table mode: OpenQuery reads every row of TableName.
  bool TableMode() const { return m_tableMode; }
  void SetTableMode(bool value) { m_tableMode = value; }
  const QString& TableName() const { return m_tableName; }

  virtual void CreateDataSet() {}
  // The dataset's SQL text list; none when it has none.
  virtual QStringList* GetSQL();
  virtual void SetTableName(const QString& name) { m_tableName = name; }
  // In table mode the SQL becomes "SELECT * FROM " + the bracketed table name;
  // then the dataset is opened.
  virtual void OpenQuery();
  // Runs the SQL without a result set; the base does nothing.
  virtual void ExecQuery() {}
  virtual TDBParam* FindParam(const QString& name);
  virtual QString GetParamName(int index);
  virtual QVariant GetParamValue(const QString& name);
  virtual void SetParamValue(const QString& name, const QVariant& value);
  virtual int ParamCount();
  virtual void LoadParamFromFile(const QString& name, const QString& fileName);
  virtual void ClearParams() {}
  virtual void PrepareParams() {}

  // The connection's target definition; none without a connection.
  TKORDatabaseSettings* GetSettings() const;
  // The field of the bracketed name, else of the name without brackets; none.
  const TDBField* FieldByName(const QString& name) const;
  void Close();
  void First();
  void Next();
  // True without a dataset.
  bool Eof() const;
  // Empty without a dataset.
  const QList<TDBField>& Fields() const;

protected:
  void SetDataSet(std::unique_ptr<TDBDataSet> dataSet) { m_dataSet = std::move(dataSet); }

private:
  TDBConnection* m_connection;
  std::unique_ptr<TDBDataSet> m_dataSet;
  bool m_tableMode = false;
  QString m_tableName;
};

// A query whose layer has a parameter collection. Parameters exist once they
// are set: the SQL text is not searched for placeholders, so code bodies that
// use ":name" for their own variables reach the server unchanged. The caller
// writes ":name" in the SQL for each parameter it sets.
class TDBParamsQuery : public TDBQuery {
public:
  using TDBQuery::TDBQuery;

  // The parameter collection; none in the base.
  virtual TDBParams* GetParams() { return nullptr; }

  // By the bracketed name, else the name without brackets; none.
  TDBParam* FindParam(const QString& name) override;
  // Empty for an index outside the collection.
  QString GetParamName(int index) override;
  // An invalid variant when there is no such parameter.
  QVariant GetParamValue(const QString& name) override;
  // Sets an existing parameter (found as FindParam finds it), else adds one.
  void SetParamValue(const QString& name, const QVariant& value) override;
  int ParamCount() override;
  // The file's bytes as the parameter's value (a blob). Throws EKORFileError
  // when the file cannot be read.
  void LoadParamFromFile(const QString& name, const QString& fileName) override;
  void ClearParams() override;
};

// A connection to one database of one target: its parameters, the tables to
// import, the target's definition, its working query and restructure engine,
// and the reverse engineering that fills a data dictionary from the database.
// It is also the log of its run. Each database system derives its own and
// overrides the operations it supports; the base does nothing in them.
class TDBConnection : public TKORLogger {
public:
  TDBConnection();
  ~TDBConnection() override;

  const QString& DBID() const { return m_dbid; }
  // Loads the target's definition for a new id; the current id changes
  // nothing. An empty id clears DBID and keeps the definition. Throws
  // EKORNameError for an id that is no plain name and EKORFileError for a
  // missing definition file (DBID then keeps its former value).
  void SetDBID(const QString& id);
  // Connection parameters (KORConnectionParam). They hold the password in
  // memory only: nothing here writes them anywhere.
  TKORSettingsList& Params() { return *m_params; }
  const TKORSettingsList& Params() const { return *m_params; }
  QStringList& SelectedTables() { return m_selectedTables; }
  const QStringList& SelectedTables() const { return m_selectedTables; }
  TKORDatabaseSettings& DatabaseSettings() { return *m_databaseSettings; }
  const TKORDatabaseSettings& DatabaseSettings() const { return *m_databaseSettings; }
  // The working query; none for a connection that cannot run SQL.
  TDBQuery* Query() const { return m_query.get(); }
  // The restructure engine of the connection; none for a connection that
  // cannot create databases. Made by the constructor of each connection class
  // that can.
  TDBRestructure* Restructure() const { return m_restructure.get(); }
  const TKORNotifyEvent& OnObjectAdded() const { return m_onObjectAdded; }
  void SetOnObjectAdded(TKORNotifyEvent event) { m_onObjectAdded = std::move(event); }
  // Asked while the connection waits on a file reader in its own process;
  // false stops the reading with an error.
  const TKORWaitEvent& OnWait() const { return m_onWait; }
  void SetOnWait(TKORWaitEvent event) { m_onWait = std::move(event); }

  // A text naming the database for display; empty in the base.
  virtual QString GetDatabaseName();
  virtual void ImportTables(TKORDataDictionary& dictionary) {}
  virtual void ImportRelationships(TKORDataDictionary& dictionary) {}
  virtual void ImportDomains(TKORDataDictionary& dictionary) {}
  virtual void ImportSequences(TKORDataDictionary& dictionary) {}
  virtual void ImportTriggers(TKORDataDictionary& dictionary) {}
  virtual void ImportProcedures(TKORDataDictionary& dictionary) {}
  virtual void ImportViews(TKORDataDictionary& dictionary) {}
  // A new query of the connection's own class; none in the base.
  virtual std::unique_ptr<TDBQuery> CreateQuery();
  // Opens the connection from Params; failures propagate.
  virtual void Connect() {}
  virtual void Disconnect() {}
  // Fills the list with the database's table names.
  virtual void GetTableNames(QStringList& names) {}
  // The target an import from the connected server should use, given the one
  // the user chose: the chosen one, unless the server is of a later version of
  // the family that has a definition of its own.
  virtual QString ServerTargetID(const QString& chosen) { return chosen; }
  // Ends the connection's wait on its server at once, from any thread: the
  // call that waits, and every later one, fails with EConnectionLost. The
  // base, which waits on no server, only marks the connection cancelled.
  virtual void Interrupt() { m_interrupted.store(true); }
  // The message of EConnectionLost once a wait on the server ran out or was
  // interrupted; empty while the connection is sound.
  virtual QString LostMessage() const;
  // "SELECT COUNT(*) FROM <table>": the first field of the first row.
  virtual qint64 RecordCount(const QString& tableName);
  // "DELETE FROM <table>".
  virtual void EmptyTable(const QString& tableName);

  // OnObjectAdded(object) when both are given.
  void DoObjectAdded(TKORNamedObject* object);
  // The statement through Query, as its only SQL and without parameters: run
  // without a result, or opened. Throws EDatabaseError for a connection without
  // a query and for every failure of the database.
  void ExecSQL(const QString& statement);
  void OpenSQL(const QString& statement);

  // Fills the (empty) dictionary from the database in the fixed order:
  // sequences, domains, tables, triggers, procedures, views, relationships.
  // The options "RevEngSequences", "RevEngTriggers", "RevEngProcedures",
  // "RevEngViews" and "RevEngRelationships" skip their step when exactly "0".
  // A step that fails is logged as an Error ("Error while importing ..." and
  // the message) and the import goes on with the next. Then the types are
  // mapped to the target and lengths, precisions and quoted defaults are
  // tidied. A lost connection (LostMessage) ends the import: its step's Error
  // is logged and EConnectionLost thrown. Returns false without a dictionary; throws EKORError "Please set
  // DBID first before calling this procedure." without a DBID.
  bool ReverseEngineer(TKORDataDictionary* dictionary, const TKORSettingsList* options);

protected:
  void SetQuery(std::unique_ptr<TDBQuery> query) { m_query = std::move(query); }
  void SetRestructure(TDBRestructurePtr restructure);
  // The query, made by CreateQuery or its own; throws EDatabaseError when the
  // connection has none.
  TDBQuery& RequireQuery(TDBQuery* query) const;

private:
  QString m_dbid;
  std::unique_ptr<TKORSettingsList> m_params;
  QStringList m_selectedTables;
  std::unique_ptr<TKORDatabaseSettings> m_databaseSettings;
  std::unique_ptr<TDBQuery> m_query;
  // Last: it refers to the connection, so it goes first.
  TDBRestructurePtr m_restructure;
  TKORNotifyEvent m_onObjectAdded;
  TKORWaitEvent m_onWait;
  std::atomic<bool> m_interrupted{false};
};
