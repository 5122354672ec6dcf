#pragma once

#include "zObjectTypes.h"
#include "zSqlConnection.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>

class TKORDataDictionary;
class TKOREntity;
class TSLDatatypes;

// The query of the Oracle connection.
class TOracleQuery : public TDBSqlQuery {
public:
  using TDBSqlQuery::TDBSqlQuery;
};

// How an Oracle connection reaches its database.
enum class TOracleBackend : quint8 {
  // Qt's QOCI driver, which needs Oracle's own client libraries.
  OCI,
  // A SQLite file, named by DATABASENAME and opened read-only, that holds
  // tables named and shaped as the data-dictionary views the import reads: the
  // catalogue reading runs on it where no Oracle server is at hand.
  SQLite,
};

// A column type as Oracle's USER_TAB_COLUMNS describes it, in the model's
// terms: the list name of the data-type file, the length ("0" for none) and
// the precision.
struct TOracleColumnType {
  QString typeName;
  QString length;
  int precision = 0;
};

// The connection of the driver name "oracle": one schema, the connected
// user's, through Qt's QOCI driver. HOST, PORT (1521 when empty) and
// DATABASENAME (the SID) name the database; without a HOST, SERVERNAME is a
// TNS name from the client's configuration. USERNAME and PASSWORD log on.
//
// The import reads the user's data-dictionary views with one query per view
// for the whole run, whatever the number of tables, and binds the values it
// filters on. Oracle has no domains. Creation and alteration use the generic
// restructure engine.
class TOracleConnection : public TDBConnection {
public:
  explicit TOracleConnection(TOracleBackend backend = TOracleBackend::OCI);
  ~TOracleConnection() override;

  TOracleBackend Backend() const { return m_backend; }
  // The number of catalogue queries the import has run since Connect.
  int CatalogueQueryCount() const;

  // USERNAME "@" DATABASENAME " on " HOST ":" PORT ":" DATABASENAME; without a
  // host, USERNAME "@" SERVERNAME. Never the password.
  QString GetDatabaseName() override;
  std::unique_ptr<TDBQuery> CreateQuery() override;
  // Throws EDatabaseError "The Oracle client is missing: ..." when Qt has no
  // QOCI driver, and "Could not connect to database ..." when the database
  // refuses; the password appears in no message.
  void Connect() override;
  void Disconnect() override;
  // The user's tables in the order the catalogue lists them; the tables of the
  // recycle bin are left out.
  void GetTableNames(QStringList& names) override;

  void ImportTables(TKORDataDictionary& dictionary) override;
  void ImportRelationships(TKORDataDictionary& dictionary) override;
  void ImportSequences(TKORDataDictionary& dictionary) override;
  void ImportTriggers(TKORDataDictionary& dictionary) override;
  void ImportProcedures(TKORDataDictionary& dictionary) override;
  void ImportViews(TKORDataDictionary& dictionary) override;

  // CASCADE gives Cascade and SET NULL gives SetNull (any case); NO ACTION and
  // anything else None.
  static TKORReferentialAction DeleteRuleFromText(const QString& text);
  // DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE and CHAR_LENGTH of a
  // column (NULL as an empty text) as the model keeps them.
  static TOracleColumnType ReadColumnType(const QString& dataType, const QString& dataLength,
                                          const QString& dataPrecision, const QString& dataScale,
                                          const QString& charLength);

private:
  struct TCatalogue;

  TCatalogue& Catalogue();
  // Warns of a type the target's data types lack.
  void ImportColumns(TKOREntity& entity, const TSLDatatypes& types);
  void ImportIndexes(TKOREntity& entity);
  void ImportPrimaryKey(TKOREntity& entity);
  // The stored source of a trigger, procedure or function with CR LF line
  // ends; empty when there is none.
  QString GetSource(const QString& name, const QString& type);

  TOracleBackend m_backend;
  QString m_connectionName;
  QSqlDatabase m_database;
  std::unique_ptr<TCatalogue> m_catalogue;
};
