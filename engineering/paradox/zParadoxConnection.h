#pragma once

#include "zDBConnection.h"
#include "zParadoxStore.h"
#include "zRestructure.h"

#include <QList>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class TKORAttribute;
class TKORConstraint;
class TKOREntity;
class TKORIndex;

// The local SQL of a folder of Paradox tables, as far as the connection needs
// it: CREATE TABLE in the form GetParadoxCreateTableSQL writes (with an
// optional PRIMARY KEY over the leading columns), DROP TABLE, SELECT COUNT(*)
// FROM, DELETE FROM and SELECT * FROM. A table is named by its file name, with
// or without ".db", in double quotes or bare; it must be a plain file name of
// the folder. Anything else raises EDatabaseError "... is not supported".
class TParadoxDataSet : public TDBRowsDataSet {
public:
  explicit TParadoxDataSet(TDBConnection* connection) : m_connection(connection) {}

  QStringList* SQL() override { return &m_sql; }
  void Open() override;
  // Runs a statement that gives no rows.
  void Exec();

private:
  QString Folder() const;

  TDBConnection* m_connection;
  QStringList m_sql;
};

class TParadoxQuery : public TDBParamsQuery {
public:
  explicit TParadoxQuery(TDBConnection* connection);

  void CreateDataSet() override;
  TDBParams* GetParams() override { return &m_params; }
  void ExecQuery() override;

private:
  TDBParams m_params;
};

// The connection of the driver name "paradox": a folder of Paradox tables,
// named by DATABASEDIRECTORY. Nothing is connected; every operation opens the
// files it needs. The import reads the tables' columns, primary keys,
// secondary indexes, validity checks (not null, defaults, minimum and maximum)
// and referential integrity; creation makes the tables in the folder.
class TParadoxConnection : public TDBConnection {
public:
  TParadoxConnection();
  ~TParadoxConnection() override;

  const QString TableQuote = QStringLiteral("\"");
  const QString ColumnQuote;
  const QString TableExtension = QStringLiteral(".db");

  // The folder, ending with "/"; empty when none is set.
  QString Folder() const;
  QString GetDatabaseName() override;
  std::unique_ptr<TDBQuery> CreateQuery() override;
  // Appends the names of the folder's tables, without ".db". Throws
  // EDatabaseError when the folder does not exist.
  void GetTableNames(QStringList& names) override;
  void ImportTables(TKORDataDictionary& dictionary) override;
  void ImportRelationships(TKORDataDictionary& dictionary) override;
  virtual void ImportValidityChecks(TKOREntity& entity);

private:
  // The table file of the entity; throws EDatabaseError when there is none.
  QString TablePath(const QString& tableName) const;
  void ImportColumns(TKOREntity& entity);
  void ImportIndexes(TKOREntity& entity);
  void ImportPrimaryKey(TKOREntity& entity);
  void ImportTableRelationships(TKORDataDictionary& dictionary, TKOREntity& entity);
  // The header of a table file, read once in an import: a damaged file costs
  // its time limit once, not at every step. Throws the read's EKORError again.
  TPxTable TableHeader(const QString& path);

  QHash<QString, TPxTable> m_headers;
  QHash<QString, QString> m_headerErrors;
};

// Creates Paradox tables: the CREATE TABLE statement, then, on the table file,
// the not-null and default values as validity checks and the referential
// integrity. A script holds the statements only; what it cannot carry is
// named in a Warning, and generating it touches no file of the folder.
class TParadoxRestructure : public TDBRestructure {
public:
  explicit TParadoxRestructure(TDBConnection* connection) : TDBRestructure(connection) {}

  bool CreateTable(TKOREntity& entity) override;
  bool CreateIndex(TKORIndex& index) override;
  bool AddPKConstraint(TKORConstraint& constraint) override;
  bool AddFKConstraint(TKORConstraint& constraint) override;
  // The child's index over exactly the foreign key's columns, in order; none.
  TKORIndex* FindForeignKeyIndex(TKORConstraint& constraint);

private:
  QString Folder() const;
};

// The model's type name of a Paradox field type.
QString ParadoxFieldTypeName(int pxType);
// The CREATE TABLE statement of the entity, lines joined by CR LF. The key
// columns, when the entity has a key, close it as PRIMARY KEY (...). A quote
// inside a quoted name is doubled.
QString GetParadoxCreateTableSQL(const TKOREntity& entity, const QString& tableQuote, const QString& columnQuote,
                                 const QString& extension);
