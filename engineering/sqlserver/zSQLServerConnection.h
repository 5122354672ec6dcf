#pragma once

#include "zObjectTypes.h"
#include "zRestructure.h"
#include "zSqlConnection.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>

class TKORDataDictionary;
class TKOREntity;
class TKORNamedObject;

// The query of the SQL Server connection.
class TSQLServerQuery : public TDBSqlQuery {
public:
  using TDBSqlQuery::TDBSqlQuery;
};

// How a SQL Server connection reaches its database.
enum class TSQLServerBackend : quint8 {
  // Qt's QODBC driver over unixODBC with FreeTDS's driver.
  ODBC,
  // A SQLite file, named by DATABASENAME and opened read-only, attached under
  // the schema name "sys" and holding tables named and shaped as the catalogue
  // views or the system tables the import reads, and "function_results" with
  // the answers of the metadata functions it calls (AnswerFunctionsFromRecording):
  // the catalogue reading runs on it where no SQL Server is at hand.
  SQLite,
};

// A column or user type as SQL Server's catalogue describes it, in the model's
// terms: the length ("max" for the large types, characters for the national
// ones) and the precision (the scale of an exact number).
struct TSQLServerColumnType {
  QString length;
  int precision = 0;
};

// Decides when the server cannot alter a table in place: SQL Server can
// neither move a column nor switch IDENTITY on or off, nor put a new column
// anywhere but last. The generic engine then recreates the table, keeping it
// whole when the rows cannot be copied.
class TSQLServerRestructure : public TDBRestructure {
public:
  using TDBRestructure::TDBRestructure;

  bool NeedsRecreate(TKOREntity& newEntity, TKOREntity& oldEntity) override;
  // The server refuses values for an IDENTITY column unless IDENTITY_INSERT
  // is on for the table: the copy switches it on and off around the rows.
  QString CopyDataStatement(TKOREntity& newEntity, const QString& statement) override;
  // sp_rename takes the new name as it is: a literal, not a bracketed name.
  bool RenameTable(TKOREntity& entity) override;
};

// The connection of the driver name "mssqlserver": one database of a SQL
// Server 2000 or later, through FreeTDS. SERVERNAME (host, "host\instance" or
// "host,port") and DATABASENAME name it; USENTLOGIN "1" logs on through
// Kerberos, anything else with USERNAME and PASSWORD. The login is encrypted
// where the server offers it.
//
// The import reads SQL Server 2000's system tables when the database has them
// (the first query, on sysproperties, fails from SQL Server 2005 on), else the
// catalogue views; either way with one query per table or view for the whole
// run, whatever the number of tables, and with the values it filters on bound.
// Modules (triggers, procedures, functions, views) are read whole: from
// sys.sql_modules, or joined from their syscomments pieces in order.
class TSQLServerConnection : public TDBConnection {
public:
  explicit TSQLServerConnection(TSQLServerBackend backend = TSQLServerBackend::ODBC);
  ~TSQLServerConnection() override;

  TSQLServerBackend Backend() const { return m_backend; }
  // The number of catalogue queries the import has run since Connect.
  int CatalogueQueryCount() const;

  // DATABASENAME " on " SERVERNAME.
  QString GetDatabaseName() override;
  std::unique_ptr<TDBQuery> CreateQuery() override;
  // Throws EDatabaseError "The SQL Server driver is missing: ..." when Qt has
  // no QODBC driver, and "Could not connect to database ..." when the server
  // refuses; the password appears in no message.
  void Connect() override;
  void Disconnect() override;
  // The user tables, by name.
  void GetTableNames(QStringList& names) override;

  void ImportTables(TKORDataDictionary& dictionary) override;
  void ImportRelationships(TKORDataDictionary& dictionary) override;
  void ImportDomains(TKORDataDictionary& dictionary) override;
  void ImportTriggers(TKORDataDictionary& dictionary) override;
  void ImportProcedures(TKORDataDictionary& dictionary) override;
  void ImportViews(TKORDataDictionary& dictionary) override;

  // The ODBC connection text for these parameters, without user and password
  // (the driver manager gets them apart).
  static QString ConnectionText(const QString& server, const QString& database, bool windowsLogin);
  // True only for UseNTLogIn "1".
  static bool UsesWindowsLogin(const QString& value);
  // A referential action as sys.foreign_keys writes it ("NO_ACTION",
  // "CASCADE", "SET_NULL", "SET_DEFAULT").
  static TKORReferentialAction RuleFromText(const QString& text);
  // The type name (its base type for a user type), max_length, precision and
  // scale of a column or user type as the model keeps them.
  static TSQLServerColumnType ReadColumnType(const QString& baseType, qint64 maxLength, int precision, int scale);
  // The value of a default or rule: "((0))" gives "(0)", "(getdate())" gives
  // "getdate()", and a default or rule object ("CREATE DEFAULT d AS 0") its
  // expression.
  static QString ReadDefinitionValue(const QString& definition);

private:
  struct TCatalogue;

  TCatalogue& Catalogue();
  void ImportColumns(TKORDataDictionary& dictionary, TKOREntity& entity, qint64 objectID);
  void ImportKeysAndIndexes(TKOREntity& entity, qint64 objectID);
  void ImportChecks(TKOREntity& entity, qint64 objectID);
  // Procedures and functions, or views (`views`).
  void ImportModules(TKORDataDictionary& dictionary, bool views);
  // A Warning that the module `object` ("view \"v\"") was left out.
  void LogEncrypted(TKORNamedObject* owner, const QString& object);

  TSQLServerBackend m_backend;
  QString m_connectionName;
  QSqlDatabase m_database;
  std::unique_ptr<TCatalogue> m_catalogue;
};
